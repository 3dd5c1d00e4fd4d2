// What a path may hold when the program reads or writes it: pipes, devices, sockets,
// links that lead nowhere or to something that is no file, several hard links,
// names too long, files without end, and the temporaries of a save that never ended.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "platform/erreurs.h"
#include "platform/fichier_texte.h"
#include "support/dossier_temporaire.h"
#include "support/processus.h"

namespace fs = std::filesystem;

namespace {
const std::string ANCIEN = "ancien\r\n";

// What a call throws, as "text|file named" (empty when it throws nothing).
std::string erreur_de(const std::function<void()>& f) {
  try {
    f();
  } catch (const ErreurES& e) {
    return std::string(e.what()) + "|" + e.fichier();
  }
  return "";
}

bool creer_prise(const std::string& nom) {
  const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  if (s < 0 || nom.size() >= sizeof a.sun_path) return false;
  nom.copy(a.sun_path, nom.size());
  const bool fait = ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(s);
  return fait;
}

// A character device of our own (the null device's numbers), for root only: never
// the machine's /dev/null, which a faulty save would replace.
bool creer_peripherique(const std::string& nom) { return ::mknod(nom.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0; }

// The kind of what lies at the name, links not followed, and the content of a
// regular file: a target refused must be left exactly as it was.
std::string etat_de(const std::string& nom) {
  struct stat st {};
  if (::lstat(nom.c_str(), &st) != 0) return "absent";
  if (S_ISLNK(st.st_mode)) return "lien vers " + fs::read_symlink(nom).string();
  if (S_ISFIFO(st.st_mode)) return "tube";
  if (S_ISCHR(st.st_mode)) return "périphérique";
  if (S_ISSOCK(st.st_mode)) return "prise";
  if (S_ISDIR(st.st_mode)) return "dossier";
  return "fichier " + std::to_string(st.st_nlink) + " " + lire_octets(nom);
}

std::vector<std::string> temporaires(const fs::path& dossier) {
  std::vector<std::string> noms;
  for (const auto& e : fs::directory_iterator(dossier)) {
    const std::string n = e.path().filename().string();
    if (n.find(".corvane-") != std::string::npos) noms.push_back(n);
  }
  return noms;
}

struct Cible {
  const char* quoi;
  // makes the target in the folder and gives its name; empty to skip the case here
  std::function<std::string(const DossierTemporaire&)> preparer;
  std::string texte;
};

std::vector<Cible> cibles_hostiles() {
  return {
      {"a pipe",
       [](const DossierTemporaire& d) {
         const std::string n = d.fichier("tube.cvn");
         return ::mkfifo(n.c_str(), 0666) == 0 ? n : "";
       },
       TEXTE_PAS_UN_FICHIER},
      {"a device",
       [](const DossierTemporaire& d) {
         const std::string n = d.fichier("nul.cvn");
         return creer_peripherique(n) ? n : "";
       },
       TEXTE_PAS_UN_FICHIER},
      {"a socket",
       [](const DossierTemporaire& d) {
         const std::string n = d.fichier("prise.cvn");
         return creer_prise(n) ? n : "";
       },
       TEXTE_PAS_UN_FICHIER},
      {"a link to a pipe",
       [](const DossierTemporaire& d) {
         ::mkfifo(d.fichier("tube").c_str(), 0666);
         fs::create_symlink("tube", d.fichier("lien.cvn"));
         return d.fichier("lien.cvn");
       },
       TEXTE_PAS_UN_FICHIER},
      {"a link to a device",
       [](const DossierTemporaire& d) {
         if (!creer_peripherique(d.fichier("nul"))) return std::string();
         fs::create_symlink("nul", d.fichier("lien.cvn"));
         return d.fichier("lien.cvn");
       },
       TEXTE_PAS_UN_FICHIER},
      {"a link that leads nowhere",
       [](const DossierTemporaire& d) {
         fs::create_symlink("disparu.cvn", d.fichier("lien.cvn"));
         return d.fichier("lien.cvn");
       },
       TEXTE_LIEN_SANS_CIBLE},
      {"a file of two hard links",
       [](const DossierTemporaire& d) {
         d.ecrire("premier.cvn", ANCIEN);
         fs::create_hard_link(d.fichier("premier.cvn"), d.fichier("second.cvn"));
         return d.fichier("second.cvn");
       },
       TEXTE_LIENS_MULTIPLES},
      {"a directory",
       [](const DossierTemporaire& d) {
         fs::create_directory(d.chemin() / "dossier.cvn");
         return d.fichier("dossier.cvn");
       },
       "Accès au fichier refusé"},
      {"a name too long", [](const DossierTemporaire& d) { return d.fichier(std::string(300, 'n') + ".cvn"); },
       "Nom de fichier trop long"},
      {"a path too long",
       [](const DossierTemporaire& d) {
         std::string n = d.chemin().string();
         while (n.size() < 5000) n += "/" + std::string(200, 'd');
         return n + "/t.cvn";
       },
       "Nom de fichier trop long"},
  };
}

// Each save or export runs in a child bounded in time: a target that blocks fails.
TEST(CibleHostile, SaveRefusesWhatIsNoRegularFileAndLeavesItAsItWas) {
  for (const Cible& c : cibles_hostiles()) {
    SCOPED_TRACE(c.quoi);
    DossierTemporaire d;
    const std::string nom = c.preparer(d);
    if (nom.empty()) {
      std::printf("skipped here (needs root): %s\n", c.quoi);
      continue;
    }
    std::vector<std::string> avant;
    for (const auto& e : fs::directory_iterator(d.chemin())) avant.push_back(etat_de(e.path().string()));
    for (bool en_une_fois : {false, true}) {
      ResultatFils r = dans_un_fils([&] {
        return erreur_de([&] {
          if (en_une_fois) {
            ecrire_fichier(nom, "nouveau");
          } else {
            FichierTexteEcriture f(nom);
            f.ecrire_ligne("nouveau");
            f.valider();
          }
        });
      });
      ASSERT_TRUE(r.texte) << "signal " << r.signal;
      EXPECT_EQ(*r.texte, c.texte + "|" + nom);
    }
    std::vector<std::string> apres;
    for (const auto& e : fs::directory_iterator(d.chemin())) apres.push_back(etat_de(e.path().string()));
    EXPECT_EQ(apres, avant);
    EXPECT_EQ(temporaires(d.chemin()), std::vector<std::string>{});
  }
}

TEST(CibleHostile, ReadingRefusesPipesAndDevicesWithoutBlocking) {
  struct Cas {
    const char* quoi;
    std::function<std::string(const DossierTemporaire&)> preparer;
    std::string texte;
  };
  const Cas cas[] = {
      {"a pipe without writer",
       [](const DossierTemporaire& d) {
         ::mkfifo(d.fichier("tube.cvn").c_str(), 0666);
         return d.fichier("tube.cvn");
       },
       TEXTE_PAS_UN_FICHIER},
      {"the zero device, without end", [](const DossierTemporaire&) { return std::string("/dev/zero"); },
       TEXTE_PAS_UN_FICHIER},
      {"a .cvn link to the zero device",
       [](const DossierTemporaire& d) {
         fs::create_symlink("/dev/zero", d.fichier("zero.cvn"));
         return d.fichier("zero.cvn");
       },
       TEXTE_PAS_UN_FICHIER},
      {"a socket",
       [](const DossierTemporaire& d) { return creer_prise(d.fichier("prise.cvn")) ? d.fichier("prise.cvn") : ""; },
       TEXTE_PAS_UN_FICHIER},
      {"a name too long", [](const DossierTemporaire& d) { return d.fichier(std::string(300, 'n')); },
       "Nom de fichier trop long"},
      {"a link that leads nowhere",
       [](const DossierTemporaire& d) {
         fs::create_symlink("disparu.cvn", d.fichier("lien.cvn"));
         return d.fichier("lien.cvn");
       },
       "Fichier introuvable"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    DossierTemporaire d;
    const std::string nom = c.preparer(d);
    if (nom.empty()) continue;
    ResultatFils r = dans_un_fils([&] { return erreur_de([&] { FichierTexteLecture f(nom); }); }, 5);
    ASSERT_TRUE(r.texte) << "signal " << r.signal << (r.signal == SIGALRM ? " (blocked)" : "");
    EXPECT_EQ(*r.texte, c.texte + "|" + nom);
  }
}

TEST(CibleHostile, ReadingStopsAtItsBoundWhateverTheFileSays) {
  DossierTemporaire d;
  // A sparse file over the bound: refused from its size, before a byte is read.
  const std::string gros = d.fichier("gros.cvn");
  {
    const int fd = ::open(gros.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(TAILLE_LECTURE_MAX) + 1), 0);
    ::close(fd);
  }
  // A file of /proc tells a size of 0 and holds more: counted as it is read.
  for (const auto& [nom, borne] :
       {std::pair{gros, TAILLE_LECTURE_MAX}, std::pair{std::string("/proc/self/maps"), 64ul}}) {
    SCOPED_TRACE(nom);
    try {
      FichierTexteLecture f(nom, borne);
      ADD_FAILURE() << "read whole";
    } catch (const ErreurFichierTropGrand& e) {
      EXPECT_EQ(e.fichier(), nom);
    }
  }
  // At the bound itself the file is read.
  d.ecrire("juste.cvn", std::string(64, 'a'));
  FichierTexteLecture f(d.fichier("juste.cvn"), 64);
  EXPECT_EQ(f.lire_ligne(), std::string(64, 'a'));
}

TEST(CibleHostile, ASaveKeepsTheOwnerAndTheModeOfTheFileItReplaces) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  DossierTemporaire d;
  const std::string nom = d.ecrire("autre.cvn", ANCIEN);
  ASSERT_EQ(::chown(nom.c_str(), UID_SANS_DROITS, UID_SANS_DROITS), 0);
  ASSERT_EQ(::chmod(nom.c_str(), 0604), 0);
  ecrire_fichier(nom, "nouveau");
  struct stat st {};
  ASSERT_EQ(::stat(nom.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, UID_SANS_DROITS);
  EXPECT_EQ(st.st_gid, UID_SANS_DROITS);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
  EXPECT_EQ(lire_octets(nom), "nouveau");
}

// Root may replace anything: these hold for a user.
TEST(CibleHostile, AsAUserAFileOfAnotherInASharedFolderIsLeftWhole) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to set up another user's file";
  DossierTemporaire d;
  fs::permissions(d.chemin(), fs::perms(0755));
  const fs::path commun = d.chemin() / "commun";
  fs::create_directory(commun);
  fs::permissions(commun, fs::perms(01777));  // as /tmp: anyone writes, each keeps his own
  const std::string nom = (commun / "a_root.cvn").string();
  std::ofstream(nom) << ANCIEN;
  fs::permissions(nom, fs::perms(0666));
  ResultatFils r = dans_un_fils([&] { return erreur_de([&] { ecrire_fichier(nom, "nouveau"); }); }, 10, true);
  ASSERT_TRUE(r.texte);
  EXPECT_EQ(*r.texte, "Accès au fichier refusé|" + nom);
  EXPECT_EQ(lire_octets(nom), ANCIEN);
  EXPECT_EQ(temporaires(commun), std::vector<std::string>{});
}

// A save killed with SIGKILL leaves its temporary; the next save into that folder
// removes the document's stale ones, and nothing else.
class TemporairesAbandonnes : public ::testing::Test {
 protected:
  void TearDown() override {
    for (pid_t p : vivants_) {
      ::kill(p, SIGKILL);
      ::waitpid(p, nullptr, 0);
    }
  }

  // A child that starts saving nom and stops there; killed at once unless garder.
  // Gives the temporary it made.
  std::string sauvegarde_interrompue(const std::string& nom, bool garder = false) {
    int tube[2];
    if (::pipe(tube) != 0) return "";
    const auto avant = temporaires(dossier.chemin());
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::alarm(30);
      FichierTexteEcriture f(nom);
      f.ecrire_ligne("moitié");
      [[maybe_unused]] const ssize_t e = ::write(tube[1], "x", 1);
      for (;;) ::pause();
    }
    char c;
    [[maybe_unused]] const ssize_t l = ::read(tube[0], &c, 1);
    ::close(tube[0]);
    ::close(tube[1]);
    if (garder) {
      vivants_.push_back(pid);
    } else {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    for (const auto& t : temporaires(dossier.chemin()))
      if (std::find(avant.begin(), avant.end(), t) == avant.end()) return t;
    return "";
  }

  void vieillir(const std::string& nom_dans_dossier, int secondes) {
    const auto t = fs::last_write_time(dossier.chemin() / nom_dans_dossier);
    fs::last_write_time(dossier.chemin() / nom_dans_dossier, t - std::chrono::seconds(secondes));
  }

  DossierTemporaire dossier;
  std::vector<pid_t> vivants_;
};

TEST_F(TemporairesAbandonnes, TheNextSaveRemovesTheDocumentsStaleOnesOnly) {
  const std::string tab = dossier.ecrire("tab.cvn", ANCIEN);
  const std::string autre = dossier.ecrire("autre.cvn", ANCIEN);

  const std::string tue = sauvegarde_interrompue(tab);
  const std::string recent = sauvegarde_interrompue(tab);
  const std::string en_cours = sauvegarde_interrompue(tab, true);
  const std::string d_un_autre = sauvegarde_interrompue(autre);
  // recognisable: the document's name, then the editor's
  for (const auto& t : {tue, recent, en_cours}) EXPECT_EQ(t.rfind(".tab.cvn.corvane-", 0), 0u) << t;
  EXPECT_EQ(d_un_autre.rfind(".autre.cvn.corvane-", 0), 0u);
  // files of the user's, however alike, and a name the editor never makes
  dossier.ecrire(".corvane-AbCdEf", "x");
  dossier.ecrire("tab.cvn~", "x");
  const std::string notes = tue.substr(0, tue.size() - 6) + "notes.txt";
  dossier.ecrire(notes, "x");
  // a pipe under a temporary's name: never opened, never removed
  const std::string tube = tue.substr(0, tue.size() - 6) + "tube00";
  ASSERT_EQ(::mkfifo(dossier.fichier(tube).c_str(), 0600), 0);
  for (const auto& n :
       {tue, en_cours, d_un_autre, std::string(".corvane-AbCdEf"), std::string("tab.cvn~"), notes, tube})
    vieillir(n, 120);
  vieillir(recent, 30);

  ecrire_fichier(tab, "nouveau");

  EXPECT_EQ(lire_octets(tab), "nouveau");
  std::vector<std::string> attendu = {recent, en_cours, d_un_autre,  ".corvane-AbCdEf", "tab.cvn~",
                                      notes,  tube,     "autre.cvn", "tab.cvn"};
  std::vector<std::string> reste;
  for (const auto& e : fs::directory_iterator(dossier.chemin())) reste.push_back(e.path().filename().string());
  std::sort(attendu.begin(), attendu.end());
  std::sort(reste.begin(), reste.end());
  EXPECT_EQ(reste, attendu);
}

TEST_F(TemporairesAbandonnes, ALongNameStillGivesAShortTemporary) {
  const std::string nom = dossier.fichier(std::string(251, 'a') + ".cvn");
  const std::string t = sauvegarde_interrompue(nom);
  EXPECT_LE(t.size(), 80u);
  EXPECT_EQ(t.rfind("." + std::string(40, 'a') + ".corvane-", 0), 0u) << t;
  vieillir(t, 120);
  ecrire_fichier(nom, "x");
  EXPECT_EQ(dossier.contenu(), std::string(251, 'a') + ".cvn;");
}
}  // namespace
