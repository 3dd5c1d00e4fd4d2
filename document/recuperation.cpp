/*
 * Keeps two kinds of files in one state folder: copies of the document being edited, and versions
 * holding what a file contained before. Both start with header lines, written by ecrire_copie and
 * garder_version and read back by lire_entete. Names carry what is needed without opening a file:
 * process and document for a copy, path hash and time for a version. lister combines names and
 * headers into a list, and recuperer loads one entry, taking over a copy that was read without
 * messages. garder_version_precedente and recuperer use the single installed MagasinRecuperation,
 * which may be absent.
 */
#include "document/recuperation.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>

#include "document/commandes_fichier.h"
#include "document/etat.h"
#include "document/historique.h"
#include "platform/erreurs.h"
#include "platform/fichier_texte.h"
#include "platform/message.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view ENTETE = "CORVANE RECUPERATION 1";
constexpr std::string_view PREFIXE_COPIE = "copie-";
constexpr std::string_view PREFIXE_VERSION = "version-";
constexpr std::string_view EXTENSION = ".cvn";
// The lines that say what a kept file is fit in its first few kilobytes.
constexpr std::size_t OCTETS_ENTETE = 4096;

std::unique_ptr<MagasinRecuperation>& magasin_installe() {
  static std::unique_ptr<MagasinRecuperation> m;
  return m;
}

// A pid can be given to a later process; paired with its start time it tells the two apart.
// Nothing comes back when the process is gone or /proc is not there.
std::optional<unsigned long long> debut_processus(long pid) {
  const std::string chemin = "/proc/" + std::to_string(pid) + "/stat";
  const int fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  char tampon[1024];
  const ssize_t n = ::read(fd, tampon, sizeof tampon - 1);
  ::close(fd);
  if (n <= 0) return std::nullopt;
  const std::string_view stat(tampon, static_cast<std::size_t>(n));
  // The command name, in brackets, may hold spaces and brackets: the fields that
  // follow start after the last one. The start time is field 22, the 20th after it.
  const auto parenthese = stat.rfind(')');
  if (parenthese == std::string_view::npos) return std::nullopt;
  std::string_view reste = stat.substr(parenthese + 1);
  // Field 3 is the first after the bracket. For "42 (a b) S 1 ..." the first turn drops S, the
  // second drops 1, and the turn for field 22 parses its text instead of dropping it.
  for (int champ = 3; champ <= 22; ++champ) {
    const auto debut = reste.find_first_not_of(' ');
    if (debut == std::string_view::npos) return std::nullopt;
    reste.remove_prefix(debut);
    const auto fin = std::min(reste.find(' '), reste.size());
    if (champ == 22) {
      unsigned long long v = 0;
      for (char c : reste.substr(0, fin)) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<unsigned>(c - '0');
      }
      return v;
    }
    reste.remove_prefix(fin);
  }
  return std::nullopt;
}

// Bytes of a path on one line: '%', CR, LF and the other control characters as %XX.
std::string echapper(const std::string& texte) {
  static const char* const HEX = "0123456789ABCDEF";
  std::string r;
  // Read as unsigned, bytes from 0x80 up are not taken for control characters, so UTF-8 names pass
  // unchanged. '%' itself becomes "%25", which keeps the decoding unambiguous.
  for (unsigned char c : texte) {
    if (c < 0x20 || c == '%' || c == 0x7F) {
      r += '%';
      r += HEX[c >> 4];
      r += HEX[c & 15];
    } else {
      r += static_cast<char>(c);
    }
  }
  return r;
}

int valeur_hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<std::string> desechapper(std::string_view texte) {
  std::string r;
  for (std::size_t i = 0; i < texte.size(); ++i) {
    if (texte[i] != '%') {
      r += texte[i];
      continue;
    }
    // Two characters must follow the sign: "%4" stops here because 0 + 2 >= 2, while "%41" goes on
    // and gives 'A'.
    if (i + 2 >= texte.size()) return std::nullopt;
    const int h = valeur_hex(texte[i + 1]);
    const int l = valeur_hex(texte[i + 2]);
    if (h < 0 || l < 0) return std::nullopt;
    r += static_cast<char>(h * 16 + l);
    i += 2;
  }
  return r;
}

// Takes digits only, without sign or space, so a result is never negative. Overflow is refused
// before multiplying: after 922337203685477580 a 7 gives INT64_MAX, and an 8 is refused.
std::optional<std::int64_t> entier(std::string_view t) {
  if (t.empty()) return std::nullopt;
  std::int64_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9' || v > (INT64_MAX - (c - '0')) / 10) return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

// Symbolic links are not resolved; "." and ".." are folded, so /a/b/../c.cvn gives /a/c.cvn. An
// empty name stays empty.
std::string chemin_absolu(const std::string& nom) {
  if (nom.empty()) return nom;
  std::error_code ec;
  fs::path p = fs::absolute(nom, ec);
  return ec ? nom : p.lexically_normal().string();
}

// Gives a path of any length 16 hexadecimal digits. They hold no slash or dash, which matters
// because versions_du_dossier cuts the file name at its dashes.
std::string empreinte_chemin(const std::string& chemin) {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : chemin) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char texte[17];
  std::snprintf(texte, sizeof texte, "%016llx", static_cast<unsigned long long>(h));
  return texte;
}

std::int64_t maintenant() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The directories up to the state folder, private to the user as the state folder is.
void creer_dossier(const std::string& dossier) {
  std::error_code ec;
  if (fs::is_directory(dossier, ec)) return;
  const fs::path p(dossier);
  // Parents are made first, by recursion; the comparison with p stops it at the root, whose parent
  // is itself.
  if (p.has_parent_path() && p.parent_path() != p) creer_dossier(p.parent_path().string());
  // EEXIST is accepted because another process may make the folder between the test above and this
  // call.
  if (::mkdir(dossier.c_str(), 0700) != 0 && errno != EEXIST) throw ErreurES(texte_erreur_es(errno));
}

std::optional<std::string> lire_tout(const std::string& chemin) {
  const int fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string contenu;
  char bloc[65536];
  for (;;) {
    const ssize_t n = ::read(fd, bloc, sizeof bloc);
    // A signal can interrupt the read before any byte came, so it is tried again; another error
    // gives up the partial contents.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    contenu.append(bloc, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return contenu;
}

struct Entete {
  std::string sorte;
  std::optional<std::string> fichier;
  std::optional<std::int64_t> date;
  std::optional<std::int64_t> mesures;
  std::optional<std::int64_t> taille;
};

// The lines before the document; nothing when the file does not start as a kept file.
std::optional<Entete> lire_entete(std::string_view debut) {
  // Cuts the next line off debut, without its CR. A line with no LF does not count, so one cut by
  // the OCTETS_ENTETE limit is never half read.
  auto ligne_suivante = [&](std::string_view& ligne) {
    const auto lf = debut.find('\n');
    if (lf == std::string_view::npos) return false;
    ligne = debut.substr(0, lf);
    if (!ligne.empty() && ligne.back() == '\r') ligne.remove_suffix(1);
    debut.remove_prefix(lf + 1);
    return true;
  };
  std::string_view ligne;
  if (!ligne_suivante(ligne) || ligne != ENTETE) return std::nullopt;
  Entete e;
  // Unknown keys are passed over. In a copy the loop ends at a line without '=', which already
  // belongs to the document; in a version it must stop at taille, since the bytes after it could
  // look like header lines.
  while (ligne_suivante(ligne)) {
    const auto egal = ligne.find('=');
    if (egal == std::string_view::npos) break;
    const std::string_view cle = ligne.substr(0, egal);
    const std::string_view valeur = ligne.substr(egal + 1);
    if (cle == "sorte") e.sorte = valeur;
    if (cle == "fichier") e.fichier = desechapper(valeur);
    if (cle == "date") e.date = entier(valeur);
    if (cle == "mesures") e.mesures = entier(valeur);
    if (cle == "taille") e.taille = entier(valeur);
    if (cle == "taille") break;  // the version's bytes follow
  }
  if ((e.sorte != "copie" && e.sorte != "version") || !e.fichier || !e.date) return std::nullopt;
  if (e.sorte == "copie" && !e.mesures) return std::nullopt;
  if (e.sorte == "version" && !e.taille) return std::nullopt;
  return e;
}

std::optional<std::string> debut_fichier(const std::string& chemin) {
  const int fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string t(OCTETS_ENTETE, '\0');
  const ssize_t n = ::read(fd, t.data(), t.size());
  ::close(fd);
  if (n < 0) return std::nullopt;
  t.resize(static_cast<std::size_t>(n));
  return t;
}

// The bytes a version keeps: the file ends with them and the CR LF of their line.
std::optional<std::string> contenu_version(const std::string& chemin) {
  auto tout = lire_tout(chemin);
  if (!tout) return std::nullopt;
  auto e = lire_entete(std::string_view(*tout).substr(0, OCTETS_ENTETE));
  if (!e || e->sorte != "version") return std::nullopt;
  const auto taille = static_cast<std::size_t>(*e->taille);
  if (tout->size() < taille + 2) return std::nullopt;
  // Counted back from the end, so the header's length need not be known: in a file of 500 bytes
  // with taille=300, the content is bytes 198 to 497.
  return tout->substr(tout->size() - 2 - taille, taille);
}

// copie-PID-START-DOCUMENT.cvn
bool lire_nom_copie(std::string_view nom, IdentiteProcessus& id, int& document) {
  if (!nom.starts_with(PREFIXE_COPIE) || !nom.ends_with(EXTENSION)) return false;
  nom.remove_prefix(PREFIXE_COPIE.size());
  nom.remove_suffix(EXTENSION.size());
  std::optional<std::int64_t> champs[3];
  // "812-4551-2" gives 812, 4551 and 2. The last part runs to the end of the name, so a further
  // dash falls inside it and entier refuses the name.
  for (int i = 0; i < 3; ++i) {
    const auto tiret = i < 2 ? nom.find('-') : nom.size();
    if (tiret == std::string_view::npos) return false;
    champs[i] = entier(nom.substr(0, tiret));
    if (!champs[i]) return false;
    // After the last part tiret + 1 is past the end, and remove_prefix must not be given more than
    // the size.
    nom.remove_prefix(std::min(tiret + 1, nom.size()));
  }
  id.pid = static_cast<long>(*champs[0]);
  id.debut = static_cast<unsigned long long>(*champs[1]);
  document = static_cast<int>(*champs[2]);
  return true;
}

struct VersionTrouvee {
  std::string chemin;
  std::int64_t faite = 0;  // when the version was made, in nanoseconds
  std::uintmax_t taille = 0;
  std::string empreinte;
};

// version-HASH-MADE-PID-N.cvn
std::vector<VersionTrouvee> versions_du_dossier(const std::string& dossier) {
  std::vector<VersionTrouvee> v;
  std::error_code ec;
  // An error ends the walk without an exception, so a folder that does not exist yet gives an
  // empty list.
  for (fs::directory_iterator it(dossier, ec), fin; !ec && it != fin; it.increment(ec)) {
    const std::string nom = it->path().filename().string();
    if (!nom.starts_with(PREFIXE_VERSION) || !nom.ends_with(EXTENSION)) continue;
    VersionTrouvee t;
    t.chemin = it->path().string();
    std::string_view reste = std::string_view(nom).substr(PREFIXE_VERSION.size());
    const auto tiret = reste.find('-');
    if (tiret == std::string_view::npos) continue;
    t.empreinte = reste.substr(0, tiret);
    reste.remove_prefix(tiret + 1);
    // A time that cannot be read becomes 0 and sorts as the oldest.
    t.faite = entier(reste.substr(0, reste.find('-'))).value_or(0);
    std::error_code e2;
    t.taille = it->file_size(e2);
    v.push_back(std::move(t));
  }
  std::sort(v.begin(), v.end(), [](const VersionTrouvee& a, const VersionTrouvee& b) {
    return a.faite != b.faite ? a.faite > b.faite : a.chemin > b.chemin;  // newest first
  });
  return v;
}

}  // namespace

IdentiteProcessus identite_processus() {
  IdentiteProcessus id;
  id.pid = static_cast<long>(::getpid());
  id.debut = debut_processus(id.pid).value_or(0);
  return id;
}

bool processus_vivant(const IdentiteProcessus& id) {
  // kill treats 0 and negative values as process groups, so they must not reach it.
  if (id.pid <= 0) return false;
  // A process that has since received the same pid has another start time, so the one asked about
  // counts as gone.
  if (auto debut = debut_processus(id.pid)) return *debut == id.debut;
  std::error_code ec;
  if (fs::is_directory("/proc/self", ec)) return false;  // /proc works: no such process
  // Without /proc all there is to ask is whether some process has that id.
  return ::kill(static_cast<pid_t>(id.pid), 0) == 0 || errno == EPERM;
}

std::string dossier_etat_corvane() {
  const char* etat = std::getenv("XDG_STATE_HOME");
  // A relative path is ignored: it would make the folder depend on the current directory.
  if (etat && etat[0] == '/') return std::string(etat) + "/corvane";
  const char* home = std::getenv("HOME");
  std::string base = home && home[0] ? home : "";
  // The user database is asked only when HOME is unset or empty, and /tmp is the last resort.
  if (base.empty()) {
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) base = pw->pw_dir;
  }
  if (base.empty()) base = "/tmp";
  return base + "/.local/state/corvane";
}

MagasinRecuperation::MagasinRecuperation(std::string dossier, IdentiteProcessus identite,
                                         std::uintmax_t octets_versions)
    : dossier_(std::move(dossier)), identite_(identite), octets_versions_(octets_versions) {}

// The name is the same for one document throughout this process, so ecrire_copie writes to one
// path each time and supprimer_copie finds it again. lire_nom_copie takes the parts apart in this
// order.
std::string MagasinRecuperation::chemin_copie(int document) const {
  return dossier_ + "/" + std::string(PREFIXE_COPIE) + std::to_string(identite_.pid) + "-" +
         std::to_string(identite_.debut) + "-" + std::to_string(document) + std::string(EXTENSION);
}

void MagasinRecuperation::ecrire_copie(int document) {
  if (!piste_1) return;
  creer_dossier(dossier_);
  FichierTexteEcriture f(chemin_copie(document));
  f.ecrire_ligne(ENTETE);
  f.ecrire_ligne("sorte=copie");
  f.ecrire_ligne("fichier=" + echapper(chemin_absolu(nom_fichier)));
  f.ecrire_ligne("date=" + std::to_string(maintenant()));
  f.ecrire_ligne("mesures=" + std::to_string(piste_1->Get_NbrMesure()));
  piste_1->ecrire(f);  // the document as Save writes it
  f.valider();
}

void MagasinRecuperation::supprimer_copie(int document) { ::unlink(chemin_copie(document).c_str()); }

void MagasinRecuperation::garder_version(const std::string& fichier) {
  struct stat st {};
  // With no file there yet, as on a first save, there is no earlier content to keep.
  if (::stat(fichier.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  auto contenu = lire_tout(fichier);
  if (!contenu) throw ErreurES(texte_erreur_es(errno ? errno : EIO));
  const std::string chemin = chemin_absolu(fichier);
  const std::string empreinte = empreinte_chemin(chemin);
  // Saving the same content again keeps no second copy of it: the older versions
  // stay.
  for (const VersionTrouvee& v : versions_du_dossier(dossier_)) {
    // The list is newest first, so only the latest version of this file is compared: contents A,
    // B, then A again make three versions. A damaged latest version yields nothing, which differs
    // from contenu, so a new one is made.
    if (v.empreinte != empreinte) continue;
    if (contenu_version(v.chemin) == contenu) return;
    break;
  }
  creer_dossier(dossier_);
  // Named by when it is made, to the nanosecond: the names sort as the versions came.
  char quand[24];
  // Padded with zeros to 20 digits because names are compared as text, where an unpadded 9 would
  // come after 10.
  std::snprintf(quand, sizeof quand, "%020lld",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                           std::chrono::system_clock::now().time_since_epoch())
                                           .count()));
  // The pid and the counter tell apart versions of one file made at the same instant.
  const std::string nom = dossier_ + "/" + std::string(PREFIXE_VERSION) + empreinte + "-" + quand + "-" +
                          std::to_string(identite_.pid) + "-" + std::to_string(compteur_versions_++) +
                          std::string(EXTENSION);
  FichierTexteEcriture f(nom);
  f.ecrire_ligne(ENTETE);
  f.ecrire_ligne("sorte=version");
  f.ecrire_ligne("fichier=" + echapper(chemin));
  // The date is the file's last modification, that of the content, not the moment it is kept here.
  f.ecrire_ligne("date=" + std::to_string(static_cast<std::int64_t>(st.st_mtime)));
  // lire_entete stops at this line, so it must be the last one before the content.
  f.ecrire_ligne("taille=" + std::to_string(contenu->size()));
  f.ecrire_ligne(*contenu);  // byte for byte, the CR LF of this line after it
  f.valider();
  elaguer_versions(empreinte);
}

void MagasinRecuperation::elaguer_versions(const std::string& empreinte) const {
  std::vector<VersionTrouvee> versions = versions_du_dossier(dossier_);
  // The version just made (the newest of this file) always stays.
  std::uintmax_t total = 0;
  const VersionTrouvee* gardee = nullptr;
  int du_fichier = 0;
  std::vector<const VersionTrouvee*> autres;
  for (const VersionTrouvee& v : versions) {
    // du_fichier counts this file's versions from the newest, so those past VERSIONS_PAR_FICHIER
    // are its oldest.
    if (v.empreinte == empreinte && ++du_fichier > VERSIONS_PAR_FICHIER) {
      ::unlink(v.chemin.c_str());
    } else if (v.empreinte == empreinte && !gardee) {
      // Counted before the others, whatever its size, and left out of autres so that the bound on
      // the total cannot delete it.
      gardee = &v;
      total += v.taille;
    } else {
      autres.push_back(&v);
    }
  }
  // Newest first: past the bound in total, the older ones go.
  for (const VersionTrouvee* v : autres) {
    // With a bound of 100 and 40 used, sizes 50, 20 and 10 give 90, then 110, which deletes the
    // 20, then 100, which keeps the 10: a small old version can outlast a larger, newer one.
    if (total + v->taille > octets_versions_) {
      ::unlink(v->chemin.c_str());
    } else {
      total += v->taille;
    }
  }
}

std::vector<CopieGardee> MagasinRecuperation::lister(int document_courant) const {
  std::vector<CopieGardee> liste;
  std::error_code ec;
  for (fs::directory_iterator it(dossier_, ec), fin; !ec && it != fin; it.increment(ec)) {
    const std::string nom = it->path().filename().string();
    const bool copie = nom.starts_with(PREFIXE_COPIE);
    if (!copie && !nom.starts_with(PREFIXE_VERSION)) continue;
    IdentiteProcessus id;
    int document = 0;
    // A copy whose name cannot be taken apart has no known owner, so it is listed, as are this
    // process's copies of other documents.
    if (copie && lire_nom_copie(nom, id, document)) {
      // A running program's copies are its own to list; this one's current copy is the
      // document being edited.
      if (id == identite_ ? document == document_courant : processus_vivant(id)) continue;
    }
    CopieGardee c;
    c.chemin = it->path().string();
    struct stat st {};
    // The file's own date serves until a readable header replaces it, so a damaged file still has
    // its place in the order.
    if (::stat(c.chemin.c_str(), &st) == 0) c.date = static_cast<std::int64_t>(st.st_mtime);
    auto debut = debut_fichier(c.chemin);
    auto entete = debut ? lire_entete(*debut) : std::nullopt;
    // A header that contradicts the prefix of the name is left unused, like one that cannot be
    // read.
    if (entete && (entete->sorte == "copie") == copie) {
      c.sorte = copie ? SorteCopie::copie : SorteCopie::version;
      c.fichier = *entete->fichier;
      c.date = *entete->date;
      if (entete->mesures) c.mesures = static_cast<int>(*entete->mesures);
    }
    liste.push_back(std::move(c));
  }
  std::stable_sort(liste.begin(), liste.end(), [](const CopieGardee& a, const CopieGardee& b) {
    // The copies of unsaved work first, then the damaged ones, then the versions.
    auto rang = [](SorteCopie s) { return s == SorteCopie::copie ? 0 : s == SorteCopie::endommagee ? 1 : 2; };
    if (rang(a.sorte) != rang(b.sorte)) return rang(a.sorte) < rang(b.sorte);
    // versions of one second: their names sort as they were made
    return a.date != b.date ? a.date > b.date : a.chemin > b.chemin;
  });
  return liste;
}

void MagasinRecuperation::effacer(const CopieGardee& copie) { ::unlink(copie.chemin.c_str()); }

MagasinRecuperation* magasin_recuperation() { return magasin_installe().get(); }

// The store installed before is destroyed here, so pointers obtained earlier from
// magasin_recuperation end with it. A null argument leaves no store.
void installer_magasin_recuperation(std::unique_ptr<MagasinRecuperation> magasin) {
  magasin_installe() = std::move(magasin);
}

void garder_version_precedente(const std::string& fichier) {
  MagasinRecuperation* m = magasin_recuperation();
  if (!m) return;
  try {
    m->garder_version(fichier);
  } catch (const std::exception& e) {
    // The failure stops here: the caller goes on even though no version was kept.
    std::fprintf(stderr, "Corvane : version précédente de %s non gardée : %s\n", fichier.c_str(), e.what());
  }
}

void recuperer(const CopieGardee& copie) {
  const int document = historique_document_remplace("la récupération du document", true);
  // Counts what the reading has to say: a copy read without a word is whole.
  int messages = 0;
  // Declared before the installation because the lambda refers to it: each message is counted and
  // then passed on to the handler that was there before.
  GestionnaireMessage precedent;
  precedent = installer_gestionnaire_message([&](const std::string& texte) {
    ++messages;
    if (precedent) {
      precedent(texte);
    } else {
      std::fprintf(stderr, "%s\n", texte.c_str());
    }
  });
  // Declared after precedent and so destroyed before it: the old handler still exists when it is
  // given back, on an exception too.
  struct Remettre {
    GestionnaireMessage& g;
    ~Remettre() { installer_gestionnaire_message(std::move(g)); }
  } remettre{precedent};
  nom_fichier = copie.fichier;
  commande_nouveau();
  ouvrir_document(copie.chemin);
  MagasinRecuperation* m = magasin_recuperation();
  // A version, or a copy whose reading gave messages, stays under its own name, so what could not
  // be read remains on disk.
  if (messages == 0 && copie.sorte == SorteCopie::copie && m) {
    // It is this document's copy from now on, kept up to date and removed on Save.
    ::rename(copie.chemin.c_str(), m->chemin_copie(document).c_str());
  }
}
