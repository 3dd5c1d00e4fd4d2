#include "platform/fichier_texte.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>
#include <utility>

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
    case ENAMETOOLONG:
      return "Nom de fichier trop long";
    case ELOOP:
      return "Trop de liens symboliques";
    case ENOMEM:
      return "Mémoire insuffisante";
    case EFBIG:
      return "Fichier trop grand";
    default:
      return "Erreur E/S " + std::to_string(numero_erreur);
  }
}

namespace {
std::string dossier_de(const std::string& nom) {
  auto pos = nom.find_last_of('/');
  if (pos == std::string::npos) return ".";
  if (pos == 0) return "/";
  return nom.substr(0, pos);
}

std::string base_de(const std::string& nom) {
  auto pos = nom.find_last_of('/');
  return pos == std::string::npos ? nom : nom.substr(pos + 1);
}

std::string dans(const std::string& dossier, const std::string& nom) {
  return dossier.back() == '/' ? dossier + nom : dossier + "/" + nom;
}

// A stable hash of the document's name (FNV-1a): the same on every run, so that the
// next save finds the temporaries of an earlier one.
std::uint64_t empreinte(std::string_view s) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

constexpr std::size_t LONGUEUR_NOM_TEMPORAIRE = 40;  // of the document's name in it
constexpr std::size_t LONGUEUR_ALEA = 6;             // the XXXXXX of mkostemp
constexpr std::time_t AGE_TEMPORAIRE_ABANDONNE = 60;

// Removes the temporaries of this document that a save left behind when its process
// was killed: over a minute old (a save under way writes into its own) and locked by
// no process (a live save holds its lock until the end).
void nettoyer_temporaires(const std::string& dossier, const std::string& prefixe) {
  DIR* d = ::opendir(dossier.c_str());
  if (!d) return;
  const int dfd = ::dirfd(d);
  const std::time_t maintenant = std::time(nullptr);
  while (const dirent* e = ::readdir(d)) {
    const std::string_view n = e->d_name;
    if (n.size() != prefixe.size() + LONGUEUR_ALEA || n.compare(0, prefixe.size(), prefixe) != 0) continue;
    // Nothing but a regular file is even opened: opening a device may act on it.
    struct stat avant {};
    if (::fstatat(dfd, e->d_name, &avant, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(avant.st_mode)) continue;
    const int fd = ::openat(dfd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 &&
        maintenant - st.st_mtime > AGE_TEMPORAIRE_ABANDONNE && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      // Still the very file we looked at, not one renamed there meanwhile.
      struct stat encore {};
      if (::fstatat(dfd, e->d_name, &encore, AT_SYMLINK_NOFOLLOW) == 0 && encore.st_ino == st.st_ino &&
          encore.st_dev == st.st_dev)
        ::unlinkat(dfd, e->d_name, 0);
    }
    ::close(fd);
  }
  ::closedir(d);
}
}  // namespace

std::string prefixe_temporaire(std::string_view nom_de_base) {
  std::string_view court = nom_de_base.substr(0, LONGUEUR_NOM_TEMPORAIRE);
  // not cut inside a UTF-8 character
  if (court.size() < nom_de_base.size())
    while (!court.empty() && (static_cast<unsigned char>(nom_de_base[court.size()]) & 0xC0) == 0x80)
      court.remove_suffix(1);
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(empreinte(nom_de_base)));
  return "." + std::string(court) + ".corvane-" + hex + "-";
}

FichierEcriture::FichierEcriture(const std::string& nom) : nom_donne_(nom), nom_(nom) {
  if (nom.empty() || nom.back() == '/') echec(ENOENT);
  // Through a symbolic link the document is the file it points to: the rename must
  // replace that file, not the link. A link that leads nowhere is left as it is.
  struct stat lien {};
  if (::lstat(nom.c_str(), &lien) != 0) {
    if (errno != ENOENT) echec(errno);
  } else if (S_ISLNK(lien.st_mode)) {
    char* reel = ::realpath(nom.c_str(), nullptr);
    if (!reel) {
      if (errno == ENOENT) throw ErreurES(TEXTE_LIEN_SANS_CIBLE, nom_donne_);
      echec(errno);
    }
    nom_ = reel;
    std::free(reel);
  }
  struct stat existant {};
  const bool existe = ::stat(nom_.c_str(), &existant) == 0;
  if (!existe && errno != ENOENT) echec(errno);
  if (existe) {
    if (S_ISDIR(existant.st_mode)) echec(EISDIR);
    // The rename would put a regular file in place of a device or a pipe.
    if (!S_ISREG(existant.st_mode)) throw ErreurES(TEXTE_PAS_UN_FICHIER, nom_donne_);
    // and would give the other names of the file the old content
    if (existant.st_nlink > 1) throw ErreurES(TEXTE_LIENS_MULTIPLES, nom_donne_);
    // The rename would replace a file that may not be written: refuse as opening it would.
    if (::access(nom_.c_str(), W_OK) != 0) echec(errno);
  }
  const std::string dossier = dossier_de(nom_);
  const std::string prefixe = prefixe_temporaire(base_de(nom_));
  nettoyer_temporaires(dossier, prefixe);
  std::string modele = dans(dossier, prefixe + std::string(LONGUEUR_ALEA, 'X'));
  fd_ = ::mkostemp(modele.data(), O_CLOEXEC);
  if (fd_ < 0) echec(errno);
  nom_temporaire_ = modele;
  // Held until the end of the save: the next save never takes this one for stale.
  ::flock(fd_, LOCK_EX);
  // mkstemp makes the file private and ours; give it the owner and the mode of the
  // file it replaces (the owner only where we may), or the mode of a new file.
  mode_t mode;
  if (existe) {
    struct stat temporaire {};
    if (::fstat(fd_, &temporaire) == 0 &&
        (temporaire.st_uid != existant.st_uid || temporaire.st_gid != existant.st_gid)) {
      if (::fchown(fd_, existant.st_uid, existant.st_gid) != 0) {
        // The owner is not ours to give: the group alone, where we belong to it.
        [[maybe_unused]] const int r = ::fchown(fd_, static_cast<uid_t>(-1), existant.st_gid);
      }
    }
    mode = existant.st_mode & 07777;
  } else {
    mode_t masque = ::umask(0);
    ::umask(masque);
    mode = 0666 & ~masque;
  }
  // after fchown, which clears the set-id bits
  ::fchmod(fd_, mode);
}

FichierEcriture::~FichierEcriture() { abandonner(); }

void FichierEcriture::abandonner() noexcept {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!nom_temporaire_.empty()) {
    ::unlink(nom_temporaire_.c_str());
    nom_temporaire_.clear();
  }
}

void FichierEcriture::echec(int numero) {
  abandonner();
  throw ErreurES(texte_erreur_es(numero), nom_donne_);
}

void FichierEcriture::ecrire(std::string_view octets) {
  if (fd_ < 0) echec(EBADF);
  try {
    tampon_.append(octets);
  } catch (const std::bad_alloc&) {
    echec(ENOMEM);
  }
  if (tampon_.size() >= (1u << 16)) vider_tampon();
}

void FichierEcriture::vider_tampon() {
  std::size_t fait = 0;
  while (fait < tampon_.size()) {
    ssize_t n = ::write(fd_, tampon_.data() + fait, tampon_.size() - fait);
    if (n < 0) {
      if (errno == EINTR) continue;
      echec(errno);
    }
    fait += static_cast<std::size_t>(n);
  }
  tampon_.clear();
}

void FichierEcriture::valider() {
  if (fd_ < 0) echec(EBADF);
  vider_tampon();
  if (::fsync(fd_) != 0 && errno != EINVAL) echec(errno);
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) echec(errno);
  if (::rename(nom_temporaire_.c_str(), nom_.c_str()) != 0) echec(errno);
  nom_temporaire_.clear();
}

void FichierTexteEcriture::ecrire_ligne(std::string_view octets) {
  ecrire(octets);
  ecrire("\r\n");
}

void ecrire_fichier(const std::string& nom, std::string_view octets) {
  FichierEcriture f(nom);
  f.ecrire(octets);
  f.valider();
}

FichierTexteLecture::FichierTexteLecture(const std::string& nom, std::size_t taille_max) {
  auto echec = [&nom](int numero) { throw ErreurES(texte_erreur_es(numero), nom); };
  auto pas_un_fichier = [&nom] { throw ErreurES(TEXTE_PAS_UN_FICHIER, nom); };
  auto trop_grand = [&nom] { throw ErreurFichierTropGrand(texte_erreur_es(EFBIG), nom); };
  // A pipe would block the opening until a writer comes, a device would be read
  // without end: only a regular file is opened, and only read once it proved one.
  struct stat st {};
  if (::stat(nom.c_str(), &st) != 0) echec(errno);
  if (S_ISDIR(st.st_mode)) echec(EISDIR);
  if (!S_ISREG(st.st_mode)) pas_un_fichier();
  const int fd = ::open(nom.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) echec(errno);
  struct Fermeture {
    int fd;
    ~Fermeture() { ::close(fd); }
  } fermeture{fd};
  if (::fstat(fd, &st) != 0) echec(errno);
  if (S_ISDIR(st.st_mode)) echec(EISDIR);
  if (!S_ISREG(st.st_mode)) pas_un_fichier();
  if (st.st_size < 0 || static_cast<std::uintmax_t>(st.st_size) > taille_max) trop_grand();
  try {
    // Read straight into the text, sized from the file; a file that grows meanwhile
    // (or one of /proc, whose size is 0) is read on in blocks, counted.
    std::size_t lu = 0;
    contenu_.resize(static_cast<std::size_t>(st.st_size));
    char bloc[4096];
    for (;;) {
      const bool plein = lu == contenu_.size();
      ssize_t n = plein ? ::read(fd, bloc, sizeof bloc) : ::read(fd, contenu_.data() + lu, contenu_.size() - lu);
      if (n < 0) {
        if (errno == EINTR) continue;
        echec(errno);
      }
      if (n == 0) break;
      if (plein) {
        if (lu + static_cast<std::size_t>(n) > taille_max) trop_grand();
        contenu_.append(bloc, static_cast<std::size_t>(n));
      }
      lu += static_cast<std::size_t>(n);
    }
    contenu_.resize(lu);
  } catch (const std::bad_alloc&) {
    contenu_ = std::string();
    echec(ENOMEM);
  }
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
