#include "platform/fichier_texte.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/erreurs.h"

std::string texte_erreur_es(int numero_erreur) {
  switch (numero_erreur) {
    case ENOENT:
    case ENOTDIR:
      return "Fichier introuvable";
    case EACCES:
    case EPERM:
    case EROFS:
      return "Accès au fichier refusé";
    case ENOSPC:
    case EDQUOT:
      return "Disque plein";
    case EISDIR:
      return "Accès au fichier refusé";
    default:
      return "Erreur E/S " + std::to_string(numero_erreur);
  }
}

namespace {
[[noreturn]] void echec(int numero) { throw ErreurES(texte_erreur_es(numero)); }

std::string dossier_de(const std::string& nom) {
  auto pos = nom.find_last_of('/');
  if (pos == std::string::npos) return ".";
  if (pos == 0) return "/";
  return nom.substr(0, pos);
}
}  // namespace

FichierTexteEcriture::FichierTexteEcriture(const std::string& nom_donne) : nom_(nom_donne) {
  if (nom_donne.empty() || nom_donne.back() == '/') echec(ENOENT);
  // Through a symbolic link the document is the file it points to: the rename must
  // replace that file, not the link.
  struct stat lien {};
  if (::lstat(nom_donne.c_str(), &lien) == 0 && S_ISLNK(lien.st_mode)) {
    if (char* reel = ::realpath(nom_donne.c_str(), nullptr)) {
      nom_ = reel;
      std::free(reel);
    }
  }
  const std::string& nom = nom_;
  struct stat existant {};
  if (::stat(nom.c_str(), &existant) == 0) {
    if (S_ISDIR(existant.st_mode)) echec(EISDIR);
    // The rename would replace a file that may not be written: refuse as opening it would.
    if (::access(nom.c_str(), W_OK) != 0) echec(errno);
  }
  // A short name of its own, so that a target name near the length limit still saves.
  std::string modele = dossier_de(nom) + "/.corvane-XXXXXX";
  fd_ = ::mkostemp(modele.data(), O_CLOEXEC);
  if (fd_ < 0) echec(errno);
  nom_temporaire_ = modele;
  // mkstemp makes the file private; give it the mode the target has, or the
  // mode a newly created file would get.
  mode_t mode;
  if (::stat(nom.c_str(), &existant) == 0) {
    mode = existant.st_mode & 07777;
  } else {
    mode_t masque = ::umask(0);
    ::umask(masque);
    mode = 0666 & ~masque;
  }
  ::fchmod(fd_, mode);
}

FichierTexteEcriture::~FichierTexteEcriture() { abandonner(); }

void FichierTexteEcriture::abandonner() noexcept {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!nom_temporaire_.empty()) {
    ::unlink(nom_temporaire_.c_str());
    nom_temporaire_.clear();
  }
}

void FichierTexteEcriture::ecrire_ligne(std::string_view octets) {
  if (fd_ < 0) echec(EBADF);
  tampon_.append(octets);
  tampon_.append("\r\n");
  if (tampon_.size() >= (1u << 16)) vider_tampon();
}

void FichierTexteEcriture::ecrire_octets(std::string_view octets) {
  if (fd_ < 0) echec(EBADF);
  tampon_.append(octets);
  if (tampon_.size() >= (1u << 16)) vider_tampon();
}

void FichierTexteEcriture::vider_tampon() {
  std::size_t fait = 0;
  while (fait < tampon_.size()) {
    ssize_t n = ::write(fd_, tampon_.data() + fait, tampon_.size() - fait);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      abandonner();
      echec(e);
    }
    fait += static_cast<std::size_t>(n);
  }
  tampon_.clear();
}

void FichierTexteEcriture::valider() {
  if (fd_ < 0) echec(EBADF);
  vider_tampon();
  if (::fsync(fd_) != 0 && errno != EINVAL) {
    int e = errno;
    abandonner();
    echec(e);
  }
  if (::close(fd_) != 0) {
    int e = errno;
    fd_ = -1;
    abandonner();
    echec(e);
  }
  fd_ = -1;
  if (::rename(nom_temporaire_.c_str(), nom_.c_str()) != 0) {
    int e = errno;
    abandonner();
    echec(e);
  }
  nom_temporaire_.clear();
}

FichierTexteLecture::FichierTexteLecture(const std::string& nom) {
  int fd = ::open(nom.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) echec(errno);
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    echec(EISDIR);
  }
  // Read straight into the text, sized from the file; a file that grows meanwhile
  // (or a pipe, whose size is 0) is read on in blocks.
  std::size_t lu = 0;
  contenu_.resize(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0);
  char bloc[4096];
  for (;;) {
    const bool plein = lu == contenu_.size();
    ssize_t n = plein ? ::read(fd, bloc, sizeof bloc) : ::read(fd, contenu_.data() + lu, contenu_.size() - lu);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      ::close(fd);
      echec(e);
    }
    if (n == 0) break;
    if (plein) contenu_.append(bloc, static_cast<std::size_t>(n));
    lu += static_cast<std::size_t>(n);
  }
  contenu_.resize(lu);
  ::close(fd);
}

std::string FichierTexteLecture::lire_ligne() {
  std::string ligne;
  lire_ligne(ligne);
  return ligne;
}

void FichierTexteLecture::lire_ligne(std::string& ligne) { ligne.assign(lire_ligne_vue()); }

std::string_view FichierTexteLecture::lire_ligne_vue() {
  if (fin()) return {};
  std::size_t lf = contenu_.find('\n', position_);
  std::size_t fin_ligne = lf == std::string::npos ? contenu_.size() : lf;
  std::size_t longueur = fin_ligne - position_;
  if (longueur > 0 && contenu_[fin_ligne - 1] == '\r') --longueur;
  std::string_view ligne(contenu_.data() + position_, longueur);
  position_ = lf == std::string::npos ? contenu_.size() : lf + 1;
  return ligne;
}
