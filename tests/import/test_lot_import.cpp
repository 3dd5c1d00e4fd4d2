// corvane -o OUT [--track N] IN through the built program: the import written as a
// document, one line a kind of what was lost, and clear refusals that write nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "document/commandes.h"
#include "document/etat.h"
#include "document/lecture.h"
#include "outils_import.h"
#include "support/dossier_temporaire.h"
#include "support/enregistreur_messages.h"

namespace {

struct Resultat {
  int statut = -1;
  std::string erreurs;
};

Resultat lancer(std::vector<std::string> arguments, const DossierTemporaire& d) {
  arguments.insert(arguments.begin(), std::string(CORVANE_BINARY_DIR) + "/corvane");
  std::vector<char*> argv;
  for (auto& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string erreurs = d.fichier("stderr");
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int e = ::open(erreurs.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int n = ::open("/dev/null", O_WRONLY);
    if (e < 0 || n < 0) ::_exit(126);
    ::dup2(n, 1);
    ::dup2(e, 2);
    ::setenv("HOME", d.chemin().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", d.chemin().c_str(), 1);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  Resultat r;
  int statut = 0;
  if (pid < 0 || ::waitpid(pid, &statut, 0) != pid) return r;
  r.statut = WIFEXITED(statut) ? WEXITSTATUS(statut) : 128 + WTERMSIG(statut);
  r.erreurs = lire_octets(erreurs);
  std::filesystem::remove(erreurs);
  return r;
}

std::string fixture(const std::string& nom) {
  return std::string(CORVANE_SOURCE_DIR) + "/tests/import/fixtures/" + nom;
}

class LotImport : public ::testing::Test {
 protected:
  void SetUp() override { reinitialiser_etat(); }
  void TearDown() override { reinitialiser_etat(); }

  // The document as the editor reads it back.
  std::vector<std::string> relire(const std::string& f) {
    reinitialiser_etat();
    tempo = 120;
    nouveau_document();
    EXPECT_TRUE(lire_document(f));
    return decrire(*piste_1);
  }

  DossierTemporaire dossier;
  EnregistreurMessages messages;
};

TEST_F(LotImport, LeFichierImporteDevientUnDocumentEtLesPertesSontDites) {
  const std::string sortie = dossier.fichier("morceau.cvn");
  const Resultat r = lancer({"-o", sortie, fixture("tuxguitar.gp4")}, dossier);
  EXPECT_EQ(r.statut, 0);
  EXPECT_EQ(r.erreurs, fixture("tuxguitar.gp4") + " : 1 changement de tempo ignoré : tempo 100 gardé\n");
  EXPECT_EQ(relire(sortie), (std::vector<std::string>{
                                "N[0,,,,,] N[,3,,,,] C[,1,,,,] C[,0,,,,] N[,,2,,,]",
                                "B[,,0,2,3,] N[,,,,,] N[,,0,,,]",
                                "2[,,,2,,] 2[,,,3,,] 2[,,0,,,] 2[,,2,,,] N.[,0,,,,] C[,1,,,,] N[,3,,,,]",
                                "R[,,,,,0]",
                            }));
  EXPECT_EQ(tempo, 100);
  EXPECT_EQ(piste_1->instrument, 25);

  // --output and the input before the option
  const Resultat mxl = lancer({fixture("musescore_tab.mxl"), "--output", dossier.fichier("tab.cvn")}, dossier);
  EXPECT_EQ(mxl.statut, 0);
  // one line a kind
  EXPECT_EQ(std::count(mxl.erreurs.begin(), mxl.erreurs.end(), '\n'), 7);
  EXPECT_NE(
      mxl.erreurs.find(" : 2 signes de reprise ignorés : les mesures sont gardées une fois, dans l'ordre écrit\n"),
      std::string::npos);
  EXPECT_EQ(relire(dossier.fichier("tab.cvn"))[1], "B.[3,,,,,] N[,X,,,,]");
}

TEST_F(LotImport, LaPisteChoisieParSonNumero) {
  PisteGp batterie;
  batterie.batterie = true;
  batterie.canal = 10;
  PisteGp rythme;
  rythme.mesures = {{TempsGp{-2, false, 0, false, {{6, 3}}}}};
  const std::string f = dossier.ecrire("deux.gp3", Gp3::fichier(100, {batterie, rythme}, {{4, 4}}));
  const std::string sortie = dossier.fichier("deux.cvn");
  struct Cas {
    std::vector<std::string> arguments;
    int statut;
    std::string erreurs;
  };
  const Cas cas[] = {
      {{"--track", "1", "-o", sortie, f},
       3,
       f + " : la piste 1 n'est pas une piste de guitare (percussions, ou plus de 12 cordes)\n"},
      {{"-o", sortie, "--track", "3", f}, 3, f + " : pas de piste 3 dans ce fichier (2 en tout)\n"},
      {{"-o", sortie, f, "--track", "2"}, 0, f + " : 1 autre piste non importée\n"},
  };
  for (const Cas& c : cas) {
    const Resultat r = lancer(c.arguments, dossier);
    EXPECT_EQ(r.statut, c.statut) << c.arguments[1];
    EXPECT_EQ(r.erreurs, c.erreurs);
    EXPECT_EQ(std::filesystem::exists(sortie), c.statut == 0);
  }
  EXPECT_EQ(relire(sortie), std::vector<std::string>{"R[,,,,,3]"});
}

TEST_F(LotImport, UnRefusNEcritRienEtLaSourceNEstJamaisRemplacee) {
  const std::string source = dossier.ecrire("abime.gp5", "FICHIER GUITAR PRO");
  const std::string bon = dossier.fichier("bon.gp5");
  std::filesystem::copy_file(fixture("tuxguitar.gp5"), bon);
  const std::string octets = lire_octets(bon);
  struct Cas {
    std::vector<std::string> arguments;
    int statut;
    std::string debut;
  };
  const Cas cas[] = {
      {{"-o", dossier.fichier("a.cvn"), source}, 3, source + " : ce n'est pas un fichier Guitar Pro 3, 4 ou 5"},
      {{"-o", dossier.fichier("a.cvn"), dossier.fichier("absent.mxl")},
       3,
       dossier.fichier("absent.mxl") + " : Fichier introuvable"},
      {{"-o", dossier.fichier("a.txt"), bon}, 2, "corvane : format de sortie inconnu pour " + dossier.fichier("a.txt")},
      {{"-o", bon, bon}, 2, "corvane : format de sortie inconnu"},
      {{"-o", dossier.fichier("pas/la/a.cvn"), bon}, 4, ""},
      {{"-o", dossier.fichier("a.cvn")}, 2, "corvane : fichier à convertir manquant après -o"},
      {{"-o", dossier.fichier("a.cvn"), bon, source}, 2, "corvane : argument en trop"},
      {{"--track", "2", bon}, 2, "corvane : --track ne sert qu'avec -o"},
      {{"--track", "deux", "-o", dossier.fichier("a.cvn"), bon}, 2, "corvane : numéro de piste incorrect"},
  };
  for (const Cas& c : cas) {
    const Resultat r = lancer(c.arguments, dossier);
    EXPECT_EQ(r.statut, c.statut) << c.debut;
    EXPECT_EQ(r.erreurs.rfind(c.debut, 0), 0u) << r.erreurs;
  }
  EXPECT_FALSE(std::filesystem::exists(dossier.fichier("a.cvn")));
  EXPECT_FALSE(std::filesystem::exists(dossier.fichier("a.txt")));
  EXPECT_EQ(lire_octets(bon), octets);

  // a document in, a document out; never onto itself
  const std::string doc = dossier.fichier("doc.cvn");
  ASSERT_EQ(lancer({"-o", doc, bon}, dossier).statut, 0);
  const std::string ecrit = lire_octets(doc);
  Resultat r = lancer({"-o", doc, doc}, dossier);
  EXPECT_EQ(r.statut, 2);
  EXPECT_EQ(r.erreurs, doc + " : la sortie serait le fichier lu lui-même, rien n'a été écrit.\n");
  EXPECT_EQ(lire_octets(doc), ecrit);
  r = lancer({"-o", dossier.fichier("copie.cvn"), doc}, dossier);
  EXPECT_EQ(r.statut, 0);
  EXPECT_EQ(lire_octets(dossier.fichier("copie.cvn")), ecrit);
}

}  // namespace
