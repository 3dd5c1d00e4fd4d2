// Batch mode on hostile inputs and targets, through the built program, bounded in
// time and memory: nothing may block, read without end, flood standard error, or
// replace what is no regular file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <functional>

#include "document/commandes.h"
#include "document/etat.h"
#include "platform/fichier_texte.h"
#include "support/programme.h"

namespace fs = std::filesystem;

namespace {
// Gives the built program inputs and targets that could block it, never end or be damaged by a
// replacement, and checks the exact message and status under a time limit. The first test goes
// through --check with a memory limit as well; the second goes through the text and XHTML exports,
// taking the state of the target with etat_de() before and after the run. Targets are made just
// before use and removed afterwards, since the same cases are played for both options.
const std::string INVALIDE = "Erreur à l'ouverture : ce n'est pas un fichier valable\n";
const std::string ILLISIBLE = " : document illisible, rien n'a été fait.\n";

// A single N does not fill the measure, so a document that can be read gives status 1 under
// --check and one that is refused gives 3. The note line is the part the tests vary.
std::string document(const std::string& note) {
  return "[ENTETE] TABLATURE\r\n\r\n[TAB]\r\n1 120\r\n\r\n[PISTE]\r\n6 1 27\r\n\r\n[MESURE]\r\n1 Signature\r\n\r\n"
         "[PAQUET]\r\n1 N\r\n\r\n[NOTE]\r\n" +
         note + "\r\n";
}

class LotHostile : public ::testing::Test {
 protected:
  void SetUp() override {
    // the unprivileged runs must reach the folder
    fs::permissions(dossier.chemin(), fs::perms(0755));
  }
  DossierTemporaire dossier;
};

TEST_F(LotHostile, CheckRefusesHostileInputsAtOnceWithAShortMessage) {
  const std::string tube = dossier.fichier("tube.cvn");
  // Opening a pipe for reading normally waits for a writer, and none ever comes here: the program
  // has to find out what the name is without blocking.
  ASSERT_EQ(::mkfifo(tube.c_str(), 0644), 0);
  // The name ends like a document's, so the extension says nothing about the endless device behind
  // it.
  fs::create_symlink("/dev/zero", dossier.fichier("zero.cvn"));
  const std::string enorme = dossier.ecrire("enorme.cvn", document("1 5"));
  // truncate lengthens the file to one byte over the limit without writing the data, so the test
  // is quick and takes little disk. Its beginning is still a valid document.
  ASSERT_EQ(::truncate(enorme.c_str(), static_cast<off_t>(TAILLE_LECTURE_MAX) + 1), 0);
  const std::string mega(1 << 20, 'a');
  // The lone byte E9 is not valid UTF-8 but is allowed in a Linux file name, and the document must
  // still be found under it.
  const std::string non_utf8 = dossier.ecrire("tab\xE9.cvn", document("1 5"));
  fs::create_directory(dossier.chemin() / "dossier.cvn");
  struct Cas {
    const char* quoi;
    std::string entree;
    int statut;
    std::string erreurs;
  };
  // Rows with status 1 are odd but readable documents. The megabyte fret is quoted by its first 32
  // characters and an ellipsis, which keeps the message short. The string number 2147483647 is the
  // largest 32-bit signed integer, where adding one would overflow.
  const Cas cas[] = {
      {"a pipe without writer", tube, 3, tube + " : Ce n'est pas un fichier\n"},
      {"the zero device", "/dev/zero", 3, "/dev/zero : Ce n'est pas un fichier\n"},
      {"a .cvn link to the zero device", dossier.fichier("zero.cvn"), 3,
       dossier.fichier("zero.cvn") + " : Ce n'est pas un fichier\n"},
      {"a file beyond 64 MB", enorme, 3, INVALIDE + enorme + ILLISIBLE},
      {"a directory", dossier.fichier("dossier.cvn"), 3,
       dossier.fichier("dossier.cvn") + " : Accès au fichier refusé\n"},
      {"a name too long", dossier.fichier(std::string(300, 'n') + ".cvn"), 3,
       dossier.fichier(std::string(300, 'n') + ".cvn") + " : Nom de fichier trop long\n"},
      {"a fret of a megabyte", dossier.ecrire("frette.cvn", document("2 " + mega)), 3,
       dossier.fichier("frette.cvn") + " : '" + std::string(32, 'a') + "…' n'est pas une valeur entière correcte\n"},
      {"a text of a megabyte on a string without pitch", dossier.ecrire("texte.cvn", document("9 " + mega)), 1, ""},
      {"the largest string number", dossier.ecrire("corde.cvn", document("2147483647 5")), 1, ""},
      {"a name that is not UTF-8", non_utf8, 1, ""},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    // Ten seconds and 768 MiB turn a blocked or endless read into a failed case instead of a test
    // run that hangs.
    SortieProgramme r = lancer_programme({"--check", c.entree}, dossier, {.secondes = 10, .memoire = 768u << 20});
    EXPECT_EQ(r.statut, c.statut) << r.erreurs.substr(0, 300);
    EXPECT_EQ(r.erreurs, c.erreurs);
    EXPECT_EQ(r.sortie, c.statut == 1 ? "La Mesure 1 n'est pas correcte.\n" : "");
  }
}

// What lies at a name, links not followed, with a regular file's content.
std::string etat_de(const std::string& nom) {
  struct stat st {};
  if (::lstat(nom.c_str(), &st) != 0) return "absent";
  if (S_ISLNK(st.st_mode)) return "lien";
  // Returned before any reading: lire_octets on a pipe without writer could wait for ever.
  if (S_ISFIFO(st.st_mode)) return "tube";
  if (S_ISCHR(st.st_mode)) return "périphérique";
  // Link count, owner, mode, then content. The mode is printed in decimal, so 0640 appears as 416.
  return std::to_string(st.st_nlink) + " " + std::to_string(st.st_uid) + " " + std::to_string(st.st_mode & 07777) +
         " " + lire_octets(nom);
}

TEST_F(LotHostile, ExportsReplaceOnlyARegularFile) {
  const std::string entree = dossier.ecrire("entree.cvn", document("1 5"));
  fs::permissions(entree, fs::perms(0644));
  const bool root = ::geteuid() == 0;
  struct Cas {
    const char* quoi;
    // A function rather than a name, because the target is built anew for each option, just before
    // its run.
    std::function<std::string()> preparer;  // the target's name; empty to skip here
    bool sans_droits;
    int statut;
    std::string texte;  // what follows "NAME : "
  };
  const Cas cas[] = {
      {"a pipe",
       [&] {
         ::mkfifo(dossier.fichier("tube.txt").c_str(), 0666);
         return dossier.fichier("tube.txt");
       },
       false, 4, "Ce n'est pas un fichier"},
      {"a link to a device",
       [&] {
         // Creating a device needs root; where it fails, the empty name makes the loop skip the
         // case.
         if (::mknod(dossier.fichier("nul").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0) return std::string();
         fs::create_symlink("nul", dossier.fichier("nul.txt"));
         return dossier.fichier("nul.txt");
       },
       false, 4, "Ce n'est pas un fichier"},
      {"a link that leads nowhere",
       [&] {
         fs::create_symlink("disparu.txt", dossier.fichier("lien.txt"));
         return dossier.fichier("lien.txt");
       },
       false, 4, TEXTE_LIEN_SANS_CIBLE},
      {"a file of two hard links",
       [&] {
         // Putting a new file under one of the two names would split them, leaving un.txt with the
         // old content.
         dossier.ecrire("un.txt", "ancien");
         fs::create_hard_link(dossier.fichier("un.txt"), dossier.fichier("deux.txt"));
         return dossier.fichier("deux.txt");
       },
       false, 4, TEXTE_LIENS_MULTIPLES},
      {"a read-only file, for a user",
       [&] {
         dossier.ecrire("lecture_seule.txt", "ancien");
         fs::permissions(dossier.fichier("lecture_seule.txt"), fs::perms(0444));
         fs::create_directory(dossier.chemin() / "a_lui");
         // The folder is open to all, so a replacement by renaming would succeed there: the
         // refusal has to come from the file's own mode, 0444.
         fs::permissions(dossier.chemin() / "a_lui", fs::perms(0777));
         fs::rename(dossier.fichier("lecture_seule.txt"), dossier.fichier("a_lui/lecture_seule.txt"));
         return dossier.fichier("a_lui/lecture_seule.txt");
       },
       true, 4, "Accès au fichier refusé"},
      {"a name too long", [&] { return dossier.fichier(std::string(300, 'n') + ".txt"); }, false, 4,
       "Nom de fichier trop long"},
      {"another user's file, by root",
       [&] {
         // Giving a file to another user takes root, so the case is skipped for anyone else.
         if (!root) return std::string();
         const std::string n = dossier.ecrire("autre.txt", "ancien");
         fs::permissions(n, fs::perms(0640));
         return ::chown(n.c_str(), 65534, 65534) == 0 ? n : std::string();
       },
       false, 0, ""},
  };
  for (const char* option : {"--export-ascii", "--export-xhtml"}) {
    for (const Cas& c : cas) {
      SCOPED_TRACE(std::string(option) + " to " + c.quoi);
      const std::string cible = c.preparer();
      if (cible.empty()) continue;
      // Taken after preparation and before the run, to be compared whole when the export is
      // refused.
      const std::string avant = etat_de(cible);
      SortieProgramme r =
          lancer_programme({option, entree, cible}, dossier, {.secondes = 10, .sans_droits = c.sans_droits});
      EXPECT_EQ(r.statut, c.statut);
      EXPECT_EQ(r.erreurs, c.statut ? cible + " : " + c.texte + "\n" : "");
      if (c.statut) {
        EXPECT_EQ(etat_de(cible), avant);
      } else {
        // replaced, its owner and mode kept
        EXPECT_EQ(etat_de(cible).substr(0, 12), "1 65534 416 ");
        // "Instrument" comes from the export, so the old content "ancien" has really been
        // replaced.
        EXPECT_NE(lire_octets(cible).find("Instrument"), std::string::npos);
      }
      // With an error code, removing a name that does not exist raises nothing. The names must be
      // free again for the second option, or creating the links would fail.
      std::error_code ec;
      fs::remove(cible, ec);
      fs::remove(dossier.chemin() / "nul", ec);
      fs::remove_all(dossier.chemin() / "a_lui", ec);
    }
  }
  // After all the runs, refused or not, no name containing ".corvane-" may be left in the folder.
  for (const auto& e : fs::directory_iterator(dossier.chemin()))
    EXPECT_EQ(e.path().filename().string().find(".corvane-"), std::string::npos) << e.path();
}
}  // namespace
