/*
 * Checks the text file writer, the reader and the message handler. The writer ends lines with CR
 * LF and puts them in the target's place only at valider; destroyed before that, it leaves the old
 * file. The reader takes LF or CR LF and gives empty lines past the end. The temporary folder's
 * list of names also shows that no temporary is left.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/erreurs.h"
#include "platform/fichier_texte.h"
#include "platform/message.h"
#include "support/dossier_temporaire.h"

namespace {
// Only ErreurES is caught, so another exception fails the test. The text for no error differs from
// the ones expected, so a call that wrongly succeeds fails the comparison.
std::string message_de(const std::function<void()>& f) {
  try {
    f();
  } catch (const ErreurES& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(FichierTexteEcriture, WritesCrLfLinesOnlyWhenComplete) {
  DossierTemporaire d;
  std::string nom = d.ecrire("doc.cvn", "ancien");
  {
    FichierTexteEcriture f(nom);
    f.ecrire_ligne("[TAB]");
    f.ecrire_ligne("");
    f.ecrire_ligne("1 \xE9");
    EXPECT_EQ(lire_octets(nom), "ancien");  // not yet in place
    f.valider();
  }
  EXPECT_EQ(lire_octets(nom), "[TAB]\r\n\r\n1 \xE9\r\n");
  EXPECT_EQ(d.contenu(), "doc.cvn;");
}

TEST(FichierTexteEcriture, AnAbandonedWriteLeavesTheOldFileAndNoTemporary) {
  DossierTemporaire d;
  std::string nom = d.ecrire("doc.cvn", "ancien\r\n");
  {
    FichierTexteEcriture f(nom);
    // About 4 MB (41 bytes a line), so that data leaves the buffer before the write is abandoned.
    for (int i = 0; i < 100000; ++i) f.ecrire_ligne("ligne assez longue pour vider le tampon");
  }
  EXPECT_EQ(lire_octets(nom), "ancien\r\n");
  EXPECT_EQ(d.contenu(), "doc.cvn;");
}

TEST(FichierTexteEcriture, ErrorsCarryThePlatformText) {
  DossierTemporaire d;
  EXPECT_EQ(message_de([&] { FichierTexteEcriture f(d.fichier("absent/doc.cvn")); }), "Fichier introuvable");
  EXPECT_EQ(message_de([&] { FichierTexteEcriture f(d.chemin().string()); }), "Accès au fichier refusé");
  EXPECT_EQ(message_de([&] { FichierTexteLecture f(d.fichier("absent.cvn")); }), "Fichier introuvable");
  EXPECT_EQ(message_de([&] { FichierTexteLecture f(d.chemin().string()); }), "Accès au fichier refusé");
  // An error number without a text of its own is given as a number.
  EXPECT_EQ(texte_erreur_es(EIO), "Erreur E/S " + std::to_string(EIO));
  EXPECT_EQ(d.contenu(), "");
}

TEST(FichierTexteEcriture, ASaveThroughASymbolicLinkUpdatesTheFileItPointsTo) {
  DossierTemporaire d;
  std::string reel = d.ecrire("reel.cvn", "ancien");
  std::string lien = d.fichier("lien.cvn");
  // The link holds a relative name, resolved from the folder of the link, not from the current
  // one.
  std::filesystem::create_symlink("reel.cvn", lien);
  FichierTexteEcriture f(lien);
  f.ecrire_ligne("nouveau");
  f.valider();
  EXPECT_TRUE(std::filesystem::is_symlink(lien));
  EXPECT_EQ(lire_octets(reel), "nouveau\r\n");
  EXPECT_EQ(d.contenu(), "lien.cvn;reel.cvn;");
}

TEST(FichierTexteEcriture, ANameNearTheLengthLimitStillSaves) {
  DossierTemporaire d;
  // A temporary named by adding to this name would be over the limit and could not be created.
  std::string nom = d.fichier(std::string(251, 'a') + ".cvn");  // 255 bytes, the longest name
  FichierTexteEcriture f(nom);
  f.ecrire_ligne("x");
  f.valider();
  EXPECT_EQ(lire_octets(nom), "x\r\n");
}

TEST(FichierTexteEcriture, KeepsTheModeOfTheFileItReplaces) {
  DossierTemporaire d;
  std::string nom = d.ecrire("doc.cvn", "x");
  ::chmod(nom.c_str(), 0640);
  FichierTexteEcriture f(nom);
  f.ecrire_ligne("y");
  f.valider();
  struct stat st {};
  ASSERT_EQ(::stat(nom.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(FichierTexteLecture, ReadsLfAndCrLfLinesAndEmptyLinesPastTheEnd) {
  DossierTemporaire d;
  for (const std::string octets : {"a b\nc\r\n\nfin", "a b\r\nc\r\n\r\nfin\r\n"}) {
    SCOPED_TRACE(octets);
    FichierTexteLecture f(d.ecrire("t.txt", octets));
    EXPECT_EQ(f.lire_ligne(), "a b");
    EXPECT_EQ(f.lire_ligne(), "c");
    EXPECT_EQ(f.lire_ligne(), "");
    // One line is left. It ends the file with or without a line end: a final CR LF opens no
    // further empty line.
    EXPECT_FALSE(f.fin());
    EXPECT_EQ(f.lire_ligne(), "fin");
    EXPECT_TRUE(f.fin());
    EXPECT_EQ(f.lire_ligne(), "");
  }
  // a lone CR is no line end; NUL and Ctrl-Z are ordinary bytes
  FichierTexteLecture f(d.ecrire("t.txt", std::string("a\rb\0\x1A\n", 6)));
  // The length is given because the NUL would otherwise end the text at 3 bytes.
  EXPECT_EQ(f.lire_ligne(), std::string("a\rb\0\x1A", 5));
  EXPECT_TRUE(f.fin());
}

TEST(FichierTexteLecture, LinesOfEveryLengthAroundTheShortLineScan) {
  // Short lines are scanned byte by byte, longer ones searched past their first 16
  // bytes: a line end or a CR on either side of that edge, and a last line without LF.
  DossierTemporaire d;
  for (const std::size_t n : {0, 1, 14, 15, 16, 17, 18, 31, 32, 33, 200}) {
    const std::string ligne(n, 'a');
    for (const char* fin : {"\n", "\r\n", ""}) {
      SCOPED_TRACE(std::to_string(n) + (fin[0] == '\r' ? " CR LF" : fin[0] ? " LF" : " no line end"));
      FichierTexteLecture f(d.ecrire("t.txt", ligne + fin + "b" + fin + ligne + "\r"));
      if (fin[0]) {
        EXPECT_EQ(f.lire_ligne(), ligne);
        EXPECT_EQ(f.lire_ligne(), "b");
        EXPECT_FALSE(f.fin());
      }
      // the CR before the end of the file is dropped too
      EXPECT_EQ(f.lire_ligne(), fin[0] ? ligne : ligne + "b" + ligne);
      EXPECT_TRUE(f.fin());
      EXPECT_EQ(f.lire_ligne(), "");
    }
  }
}

TEST(Message, GoesThroughTheInstalledHandler) {
  std::vector<std::string> vus;
  auto ancien = installer_gestionnaire_message([&](const std::string& t) { vus.push_back(t); });
  afficher_message("Mesure dépassée");
  // Puts the former handler back and receives the test's own in return; otherwise a handler that
  // refers to the local vus would stay installed.
  auto moi = installer_gestionnaire_message(std::move(ancien));
  ASSERT_TRUE(moi);
  EXPECT_EQ(vus, std::vector<std::string>{"Mesure dépassée"});
}
}  // namespace
