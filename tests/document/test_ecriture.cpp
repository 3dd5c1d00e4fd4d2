/*
 * Saves tracks with enregistrer and judges the result by the bytes on disk, by what lire_document
 * makes of them, and by what is left in the folder when a save is refused. The track line comes
 * from the track itself while the tempo line comes from the shared tempo, so both count as input
 * to a save. The fixture rebuilds that shared state before each test, which is why piste_1 and
 * paquet_courant can be used straight away. The permission test saves in a child process, because
 * permission bits do not hold root back.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "document/lecture.h"
#include "document_test.h"
#include "model/duree.h"
#include "platform/erreurs.h"
#include "platform/fichier_texte.h"

namespace {
// The start-up document with fret 5 on string 3. The track line "6 1 27" holds strings, measures
// and instrument, "6 N" the packet's number of notes and its duration, and a note without text is
// written as VIDE.
const std::string kExemple = lignes({"[ENTETE] TABLATURE",
                                     "",
                                     "[TAB]",
                                     "1 120",
                                     "",
                                     "[PISTE]",
                                     "6 1 27",
                                     "",
                                     "[MESURE]",
                                     "1 Signature",
                                     "",
                                     "[PAQUET]",
                                     "6 N",
                                     "",
                                     "[NOTE]",
                                     "1 VIDE",
                                     "2 VIDE",
                                     "3 5",
                                     "4 VIDE",
                                     "5 VIDE",
                                     "6 VIDE"});

TEST_F(DocumentTest, WritesTheExampleByteForByte) {
  paquet_courant->Get_Note(3)->Set_Texte("5");
  std::string nom = dossier.fichier("tab.cvn");
  piste_1->enregistrer(nom);
  EXPECT_EQ(lire_octets(nom), kExemple);
  EXPECT_EQ(std::count(kExemple.begin(), kExemple.end(), '\n'), 21);
  EXPECT_EQ(paquet_courant->Get_Note(1)->Get_Texte(), "");  // writing leaves the track as it was
  // A single entry shows that the save leaves no temporary or backup file beside the document.
  EXPECT_EQ(dossier.contenu(), "tab.cvn;");
}

TEST_F(DocumentTest, ATrackWithoutMeasuresEndsWithTheEmptyLineAfterTheTrackLine) {
  Cpiste p(4);
  p.instrument = 0;
  // The 7 reaches the file from this global, not from p, hence the tempo line "1 7" below.
  tempo = 7;
  p.enregistrer(dossier.fichier("v.cvn"));
  EXPECT_EQ(lire_octets(dossier.fichier("v.cvn")),
            lignes({"[ENTETE] TABLATURE", "", "[TAB]", "1 7", "", "[PISTE]", "4 0 0", ""}));
}

// Every code, dead notes, empty notes and frets 0 to 29 on six strings, then
// measures of one code each and an empty measure.
std::shared_ptr<Cpiste> piste_complete() {
  auto p = std::make_shared<Cpiste>(6);
  p->instrument = 104;
  Cmesure* m = p->ajouterMesure();
  // Strings 1, 3, 5 and 6 of each packet take the next fret, so it takes at least eight duration
  // codes to go through 0 to 29 once.
  int frette = 0;
  for (auto code : CODES_DUREE) {
    CPaquet* paquet = m->ajouterPaquet(std::string(code));
    for (int s = 1; s <= 6; ++s) {
      std::string texte;
      if (s == 2)
        texte = "X";
      else if (s != 4)
        texte = std::to_string(frette++ % 30);
      paquet->ajouterNote(s, texte);
    }
  }
  p->ajouterMesure();
  Cmesure* m3 = p->ajouterMesure();
  m3->ajouterPaquet("R")->ajouterNote(9, "abc");  // a string the editor never makes
  m3->ajouterPaquet("B.");                        // a packet without notes
  return p;
}

TEST_F(DocumentFenetreTest, WriteThenReadGivesTheSameDocument) {
  auto ecrite = piste_complete();
  fenetre.set_position_tempo(97);
  const std::string nom = dossier.fichier("complet.cvn");
  ecrite->enregistrer(nom);
  const std::string octets = lire_octets(nom);

  // Puts tempo back to 120 and piste_1 back to a new track, so that the 97 and the notes checked
  // below can come from the file alone; ecrite keeps the written track alive for the comparison.
  etat_de_depart();
  messages.vider();
  lire_document(nom);
  EXPECT_TRUE(messages.messages.empty());
  EXPECT_EQ(tempo, 97);
  EXPECT_EQ(fenetre.intervalle_timer(), 39);
  ASSERT_NE(piste_1, ecrite);
  EXPECT_EQ(piste_1->Get_NbrCorde(), 6);
  EXPECT_EQ(piste_1->instrument, 104);
  ASSERT_EQ(piste_1->Get_NbrMesure(), ecrite->Get_NbrMesure());
  std::set<std::string> frettes;
  for (int i = 1; i <= ecrite->Get_NbrMesure(); ++i) {
    Cmesure* a = ecrite->Get_Mesure(i);
    Cmesure* b = piste_1->Get_Mesure(i);
    // The measure line is written with the bare word Signature, which is not taken as a value: the
    // measure reads back as 4/4.
    EXPECT_EQ(b->Get_Signature(), "4/4");
    ASSERT_EQ(b->Get_NbrPaquet(), a->Get_NbrPaquet());
    for (int j = 1; j <= a->Get_NbrPaquet(); ++j) {
      CPaquet* pa = a->Get_Paquet(j);
      CPaquet* pb = b->Get_Paquet(j);
      EXPECT_EQ(pb->Get_Duree(), pa->Get_Duree());
      ASSERT_EQ(pb->Get_NbrNote(), pa->Get_NbrNote());
      for (int k = 1; k <= pa->Get_NbrNote(); ++k) {
        Cnote* na = pa->Get_Note(k);
        Cnote* nb = pb->Get_Note(k);
        EXPECT_EQ(nb->Get_Corde(), na->Get_Corde());
        EXPECT_EQ(nb->Get_Texte(), na->Get_Texte());
        EXPECT_EQ(nb->Get_Hauteur(), na->Get_Hauteur());
        EXPECT_FALSE(nb->Get_Selection());
        // Gathers the texts met, so that the count after the loops proves the whole range was
        // compared and not just a few frets.
        frettes.insert(nb->Get_Texte());
      }
    }
  }
  EXPECT_EQ(frettes.size(), 30u + 3u);  // 0..29, "X", "", "abc"
  // the selection is the caller's business
  EXPECT_NE(piste_courante, piste_1);
  // and the document written again is the same file
  piste_1->enregistrer(dossier.fichier("encore.cvn"));
  EXPECT_EQ(lire_octets(dossier.fichier("encore.cvn")), octets);
}

TEST_F(DocumentTest, ASaveIntoAMissingFolderFailsAndLeavesNothing) {
  try {
    piste_1->enregistrer(dossier.fichier("absent/tab.cvn"));
    FAIL() << "no error";
  } catch (const ErreurES& e) {
    EXPECT_STREQ(e.what(), "Fichier introuvable");
  }
  EXPECT_EQ(dossier.contenu(), "");
}

// Runs the save in a child process as an unprivileged user when we are root, so that
// the permission bits hold. The child's exit status: 0 saved, 1 refused with the
// expected text, 2 another error, 77 could not drop privileges.
int enregistrer_sans_privilege(const std::string& nom, std::string attendu) {
  pid_t pid = ::fork();
  if (pid == 0) {
    // The group goes first, since a process that has given up root may no longer change it. _exit
    // then ends the child on the spot: it neither goes on with the test as a second process nor
    // runs the exit handlers copied from the parent.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(77);
    try {
      piste_1->enregistrer(nom);
      ::_exit(0);
    } catch (const ErreurES& e) {
      ::_exit(e.what() == attendu ? 1 : 2);
    } catch (...) {
      ::_exit(2);
    }
  }
  int statut = 0;
  ::waitpid(pid, &statut, 0);
  // A child ended by a signal gives -1, which is none of the documented outcomes, so the caller's
  // check fails.
  return WIFEXITED(statut) ? WEXITSTATUS(statut) : -1;
}

TEST_F(DocumentTest, ASaveThatMayNotWriteLeavesTheOldFileWhole) {
  namespace fs = std::filesystem;
  // Longer than a save of the start-up track and with a 5 on string 3, so a partial as well as a
  // complete overwrite would show.
  const std::string ancien = kExemple + "ancien contenu\r\n";
  // the folder must be reachable by the unprivileged user
  fs::permissions(dossier.chemin(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
  struct Cas {
    const char* quoi;
    fs::perms dossier;
    fs::perms fichier;
  };
  const fs::perms rx = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                       fs::perms::others_read | fs::perms::others_exec;
  const fs::perms r = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  const fs::perms rw = r | fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  // Each case closes one way of saving and leaves another open: the read-only folder would still
  // allow writing into the file in place, the writable folder would still allow renaming a new
  // file over the read-only one. Both saves must be refused.
  const Cas cas[] = {
      {"read-only folder", rx, rw},
      {"read-only file in a writable folder", rx | fs::perms::all, r},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.quoi);
    fs::path d = dossier.chemin() / "d";
    fs::create_directory(d);
    const std::string nom = (d / "tab.cvn").string();
    { std::ofstream(nom, std::ios::binary) << ancien; }
    // The file is created first and the folder closed last; in a read-only folder an ordinary user
    // could not create it.
    fs::permissions(nom, c.fichier);
    fs::permissions(d, c.dossier);
    int resultat = enregistrer_sans_privilege(nom, "Accès au fichier refusé");
    // Reopened before anything can leave the loop, the skip included, so that the folder can be
    // emptied again.
    fs::permissions(d, fs::perms::owner_all);
    if (resultat == 77) GTEST_SKIP() << "cannot drop root privileges to test permissions";
    EXPECT_EQ(resultat, 1);
    EXPECT_EQ(lire_octets(nom), ancien);
    std::vector<std::string> restes;
    for (const auto& e : fs::directory_iterator(d)) restes.push_back(e.path().filename().string());
    EXPECT_EQ(restes, std::vector<std::string>{"tab.cvn"});
    fs::remove_all(d);
  }
}
}  // namespace
