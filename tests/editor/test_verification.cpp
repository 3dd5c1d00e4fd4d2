#include "editor/commandes_edition.h"
#include "editor/navigation.h"
#include "test_edition_outils.h"

namespace {

using Verification = EditionTest;

TEST_F(Verification, MesuresCorrectes) {
  construire({"N N N N", "R", "N. N. N", paquets("4", 64), paquets("4.", 42) + " 4", "B. C 2 3 4 4"}, {2, 1, 3});
  verifier_mesures();
  EXPECT_EQ(messages.messages, std::vector<std::string>{"Vérification validée"});
  EXPECT_EQ(position(), (Position{2, 1, 3}));
  verifier_selection_marquee();
  EXPECT_EQ(fenetre.repeints, 0);
}

TEST_F(Verification, NouveauDocument) {
  corde_suivante();
  corde_suivante();
  verifier_mesures();
  EXPECT_EQ(messages.messages, std::vector<std::string>{"La Mesure 1 n'est pas correcte."});
  EXPECT_EQ(position(), (Position{1, 1, 3}));
  verifier_selection_marquee();
  EXPECT_EQ(fenetre.repeints, 1);
}

TEST_F(Verification, SeuleLaPremiereMesureFausseEstSignalee) {
  construire({"R", "B B", "R N", "N", "R"}, {5, 1, 5});
  affiche_duree("C");
  verifier_mesures();
  EXPECT_EQ(messages.messages, std::vector<std::string>{"La Mesure 3 n'est pas correcte."});
  EXPECT_EQ(position(), (Position{3, 1, 5}));
  verifier_selection_marquee();
  EXPECT_EQ(fenetre.bouton_duree(), BoutonDuree::croche);  // the buttons are left alone
  EXPECT_EQ(fenetre.repeints, 1);

  // Mended, the check goes on to the next one, the last measure included.
  piste_courante->Get_Mesure(3)->Get_Paquet(1)->Set_Duree("B.");
  messages.vider();
  verifier_mesures();
  EXPECT_EQ(messages.messages, std::vector<std::string>{"La Mesure 4 n'est pas correcte."});
  piste_courante->Get_Mesure(4)->Get_Paquet(1)->Set_Duree("R");
  piste_courante->ajouterMesure()->ajouterPaquet("C")->ajouterNote(1, "");
  messages.vider();
  verifier_mesures();
  EXPECT_EQ(messages.messages, std::vector<std::string>{"La Mesure 6 n'est pas correcte."});
  EXPECT_EQ(position(), (Position{6, 1, 1}));  // a one-note packet: its last note
  verifier_selection_marquee();
}

TEST_F(Verification, MesureSansPaquet) {
  // It is reported; the selection goes to the nearest measure that has a packet,
  // the next one first.
  construire({"R", "", "R"}, {1, 1, 4});
  verifier_mesures();
  EXPECT_EQ(messages.messages, std::vector<std::string>{"La Mesure 2 n'est pas correcte."});
  EXPECT_EQ(position(), (Position{3, 1, 4}));
  verifier_selection_marquee();

  construire({"R N", ""}, {1, 1, 4});
  piste_courante->Get_Mesure(1)->Get_Paquet(2)->Set_Duree("Z");
  messages.vider();
  verifier_mesures();
  EXPECT_EQ(messages.messages, std::vector<std::string>{"La Mesure 2 n'est pas correcte."});
  EXPECT_EQ(position(), (Position{1, 2, 4}));
  verifier_selection_marquee();
}

TEST_F(Verification, UnPasDeLecturePendantLeMessage) {
  // Playback ticks go on while the box is open and move the selection: afterwards
  // only the failing measure's note is marked.
  construire({"R", "N N", "R"}, {1, 1, 2});
  en_lecture = true;
  auto ancien = installer_gestionnaire_message([](const std::string&) { paquet_suivant(); });
  verifier_mesures();
  installer_gestionnaire_message(ancien);
  EXPECT_EQ(position(), (Position{2, 1, 2}));
  verifier_selection_marquee();
}

}  // namespace
