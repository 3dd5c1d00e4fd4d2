// The `corvane` command as installed is a light program that answers --version and
// --check itself and hands everything else to the full program: whatever it is asked,
// a user sees exactly what the full program would give.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/dossier_temporaire.h"
#include "support/programme.h"

namespace {

// Runs the same command lines through two built programs, the default one of lancer_programme and
// corvane-lanceur, and compares exit status, both output streams and the exported file byte for
// byte. The inputs come from document(), which assembles the lines and leaves their line ends to
// crlf(). A second test starts corvane-lanceur without rights and holds its answers to fixed
// values instead of a comparison.
std::string crlf(const std::vector<std::string>& lignes) {
  std::string t;
  for (const auto& l : lignes) t += l + "\r\n";
  return t;
}

// The announced count follows the codes, one packet with one note for each: {"N", "N", "B"} gives
// "3 Signature" and three [PAQUET]/[NOTE] pairs.
std::string document(const std::vector<std::string>& codes) {
  std::vector<std::string> l = {"[ENTETE] TABLATURE",
                                "",
                                "[TAB]",
                                "1 120",
                                "",
                                "[PISTE]",
                                "6 1 27",
                                "",
                                "[MESURE]",
                                std::to_string(codes.size()) + " Signature",
                                ""};
  for (const auto& c : codes) {
    for (const std::string& x :
         {std::string("[PAQUET]"), "1 " + c, std::string(), std::string("[NOTE]"), std::string("1 5")})
      l.push_back(x);
  }
  return crlf(l);
}

TEST(Lanceur, RepondCommeLeProgrammeComplet) {
  DossierTemporaire dossier;
  const std::string correct = dossier.ecrire("correct.cvn", document({"N", "N", "B"}));
  const std::string incomplet = dossier.ecrire("incomplet.cvn", document({"N", "B"}));
  // The header, the track and the first packet take 112 bytes, so the cut at 120 falls right after
  // the second "[PAQUET]", before its line end, while the measure still announces 3 packets.
  const std::string tronque = dossier.ecrire("tronque.cvn", document({"N", "N", "B"}).substr(0, 120));
  const std::string manquant = dossier.fichier("manquant.cvn");
  const std::string sortie = dossier.fichier("sortie.txt");
  const std::vector<std::vector<std::string>> cas = {
      {"--version"},        {"--check", correct},  {"--check", incomplet},
      {"--check", tronque}, {"--check", manquant}, {"--check", "/dev/zero"},
      {"--check"},          {"--check", "--help"}, {"--check", correct, "en-trop"},
      {"--help"},           {"--inconnue"},        {"--export-ascii", correct, sortie},
  };
  for (const auto& arguments : cas) {
    std::string nom;
    for (const auto& a : arguments) nom += a + " ";
    SCOPED_TRACE(nom);
    // Removed before both runs: otherwise a file written by the first program could pass for the
    // output of the second.
    std::remove(sortie.c_str());
    const SortieProgramme complet = lancer_programme(arguments, dossier);
    const std::string ecrit_complet = lire_octets(sortie);
    std::remove(sortie.c_str());
    const SortieProgramme leger = lancer_programme(arguments, dossier, {.programme = "corvane-lanceur"});
    EXPECT_EQ(leger.statut, complet.statut);
    EXPECT_EQ(leger.sortie, complet.sortie);
    EXPECT_EQ(leger.erreurs, complet.erreurs);
    EXPECT_EQ(lire_octets(sortie), ecrit_complet);
  }
}

// --version and --check need nothing beside the light program: a copy of it alone
// answers them (the full program is nowhere near).
TEST(Lanceur, VersionEtVerificationSansLeProgrammeComplet) {
  DossierTemporaire dossier;
  std::filesystem::permissions(dossier.chemin(), std::filesystem::perms(0755));  // for the unprivileged run
  const std::string doc = dossier.ecrire("incomplet.cvn", document({"N", "B"}));
  std::filesystem::permissions(doc, std::filesystem::perms(0644));
  const SortieProgramme version =
      lancer_programme({"--version"}, dossier, {.sans_droits = true, .programme = "corvane-lanceur"});
  EXPECT_EQ(version.statut, 0);
  // rfind with position 0 can match at the start only, so this is a prefix test that leaves the
  // version number free.
  EXPECT_EQ(version.sortie.rfind("Corvane ", 0), 0u) << version.sortie;
  const SortieProgramme verification =
      lancer_programme({"--check", doc}, dossier, {.sans_droits = true, .programme = "corvane-lanceur"});
  EXPECT_EQ(verification.statut, 1);
  // N and B make three beats out of four, so the check answers status 1 with the measure's number
  // on standard output.
  EXPECT_EQ(verification.sortie, "La Mesure 1 n'est pas correcte.\n");
}

}  // namespace
