/*
 * Runs the editing commands on small documents and checks what they leave behind. Each test builds
 * its measures from duration codes with a chosen selection, calls a command on the shared current
 * track, measure, packet and note, then compares codes, position, marked note and repaints.
 * Repaints add up over successive commands, so a test with several expects their total. Refusals
 * are read from the recorded messages, and one test lets playback advance while such a message is
 * open.
 */
#include "editor/commandes_edition.h"
#include "editor/entrees.h"
#include "editor/navigation.h"
#include "model/duree.h"
#include "test_edition_outils.h"

namespace {

using Commandes = EditionTest;

TEST_F(Commandes, SupprimerEffaceSeulementLaNoteCourante) {
  construire({"N N"}, {1, 2, 3});
  paquet_courant->Get_Note(3)->Set_Texte("5");
  paquet_courant->Get_Note(1)->Set_Texte("7");
  commande_supprimer();
  EXPECT_EQ(note_courante->Get_Texte(), "");
  EXPECT_EQ(note_courante->Get_Hauteur(), SANS_HAUTEUR);
  EXPECT_EQ(paquet_courant->Get_Note(1)->Get_Texte(), "7");
  EXPECT_EQ(codes(1), "N N");
  EXPECT_EQ(position(), (Position{1, 2, 3}));
  verifier_selection_marquee();
  EXPECT_EQ(fenetre.repeints, 1);
}

TEST_F(Commandes, SupprimerEnCascade) {
  // Note, then the packet once it is a rest, then the measure left with one rest.
  construire({"R", "N C B"}, {2, 2, 4});
  // With a text in the current note, the first delete only clears it and the packet stays; the
  // second finds a rest and removes C, so B slides into place 2.
  paquet_courant->Get_Note(4)->Set_Texte("2");
  commande_supprimer();
  EXPECT_EQ(codes(2), "N C B");
  commande_supprimer();
  EXPECT_EQ(codes(2), "N B");
  EXPECT_EQ(position(), (Position{2, 2, 4}));  // the former packet 3
  verifier_selection_marquee();
  commande_supprimer();
  EXPECT_EQ(codes(2), "N");
  EXPECT_EQ(position(), (Position{2, 1, 4}));  // the new last packet
  verifier_selection_marquee();
  commande_supprimer();
  EXPECT_EQ(piste_courante->Get_NbrMesure(), 1);
  EXPECT_EQ(position(), (Position{1, 1, 4}));
  verifier_selection_marquee();
  // Any value other than 120 will do: it makes the reset by the last delete visible.
  tempo = 80;
  commande_supprimer();  // the only measure: a new document
  EXPECT_EQ(tempo, 120);
  EXPECT_EQ(piste_courante->Get_NbrMesure(), 1);
  EXPECT_EQ(codes(1), "N");
  // The string goes back to 1 too, whereas the earlier deletes kept string 4.
  EXPECT_EQ(position(), (Position{1, 1, 1}));
  verifier_selection_marquee();
  EXPECT_EQ(fenetre.repeints, 5);
  EXPECT_TRUE(messages.messages.empty());
}

TEST_F(Commandes, SupprimerMesureMemeAvecDesNotes) {
  construire({"R", "B B", "R"}, {2, 1, 2});
  // The text shows that, unlike the plain delete, this command doesn't stop at clearing a note
  // first.
  paquet_courant->Get_Note(2)->Set_Texte("3");
  commande_supprimer_mesure();
  EXPECT_EQ(piste_courante->Get_NbrMesure(), 2);
  EXPECT_EQ(codes(2), "R");
  EXPECT_EQ(position(), (Position{2, 1, 2}));
  verifier_selection_marquee();
  EXPECT_EQ(fenetre.repeints, 1);
}

TEST_F(Commandes, InsererUnPaquet) {
  construire({"N N C. N"}, {1, 3, 2});
  CPaquet* ancien = paquet_courant;
  commande_inserer_paquet();
  EXPECT_EQ(codes(1), "N N C. C. N");
  EXPECT_EQ(position(), (Position{1, 3, 2}));
  EXPECT_TRUE(paquet_courant->estVide());
  // Both packets are C., so the codes can't tell which is new; the old pointer, now at place 4,
  // proves the insertion went before it.
  EXPECT_EQ(mesure_courante->Get_Paquet(4), ancien);
  verifier_selection_marquee();
  EXPECT_EQ(fenetre.repeints, 1);
}

TEST_F(Commandes, InsererUneMesureNeChangePasLesBoutons) {
  construire({"R", "N B"}, {2, 2, 3});
  // The button shows B and the current packet is B, yet the inserted measure holds N and the
  // button must stay on B.
  affiche_duree("B");
  commande_inserer_mesure();
  EXPECT_EQ(piste_courante->Get_NbrMesure(), 3);
  EXPECT_EQ(codes(2), "N");
  EXPECT_EQ(codes(3), "N B");
  EXPECT_EQ(position(), (Position{2, 1, 3}));
  EXPECT_TRUE(paquet_courant->estVide());
  verifier_selection_marquee();
  EXPECT_EQ(fenetre.bouton_duree(), BoutonDuree::blanche);
  EXPECT_EQ(fenetre.repeints, 1);
}

TEST_F(Commandes, AjouterUnPaquetEnFinDeMesure) {
  construire({"N B N N"}, {1, 2, 5});
  // The new packet takes its duration from the selected one, B, not from the last one, N.
  commande_ajouter_paquet();
  EXPECT_EQ(codes(1), "N B N N B");
  EXPECT_EQ(position(), (Position{1, 5, 5}));
  EXPECT_TRUE(paquet_courant->estVide());
  verifier_selection_marquee();
  EXPECT_EQ(fenetre.repeints, 2);  // the append's, then the command's
}

TEST_F(Commandes, AjouterUneMesureEnFin) {
  construire({"N N", "R"}, {1, 2, 6});
  // C occurs nowhere else in the document, so finding it in the new measure shows the duration
  // came from the current packet.
  paquet_courant->Set_Duree("C");
  commande_ajouter_mesure();
  EXPECT_EQ(piste_courante->Get_NbrMesure(), 3);
  EXPECT_EQ(codes(3), "C");
  EXPECT_EQ(position(), (Position{3, 1, 6}));
  EXPECT_TRUE(paquet_courant->estVide());
  verifier_selection_marquee();
  EXPECT_EQ(fenetre.repeints, 2);
}

TEST_F(Commandes, AjoutsRefusesAuxLimites) {
  construire({paquets("4", 64)}, {1, 5, 3});
  commande_ajouter_paquet();
  EXPECT_EQ(messages.messages, std::vector<std::string>{"Cmesure.ajouterPaquet : Nbr maxi de paquet atteind"});
  EXPECT_EQ(position(), (Position{1, 5, 3}));
  verifier_selection_marquee();
  commande_inserer_paquet();
  EXPECT_EQ(mesure_courante->Get_NbrPaquet(), 64);
  verifier_selection_marquee();

  construire(repeter("R", 1000), {7, 1, 3});
  // Drops the packet refusals of the first half, so that exactly two measure refusals are expected
  // below.
  messages.vider();
  commande_ajouter_mesure();
  commande_inserer_mesure();
  EXPECT_EQ(messages.messages, std::vector<std::string>(2, "Cpiste.ajouterMesure : Nbr maxi de mesure atteind"));
  EXPECT_EQ(piste_courante->Get_NbrMesure(), 1000);
  EXPECT_EQ(position(), (Position{7, 1, 3}));
  verifier_selection_marquee();
}

// Playback goes on while the capacity message is open: when it closes, the one
// marked note is the one the ticks moved to.
TEST_F(Commandes, AjoutRefuseEnLectureNeLaissePasDeuxNotesMarquees) {
  construire({paquets("4", 64), "N N"}, {1, 1, 2});
  commande_lecture();
  std::vector<std::string> vus;
  // The handler plays five timer ticks before returning, as if the message stayed open that long.
  GestionnaireMessage ancien = installer_gestionnaire_message([&](const std::string& t) {
    vus.push_back(t);
    for (int i = 0; i < 5; ++i) pas_minuterie();
  });
  commande_ajouter_paquet();
  // The handler holds a reference to the local list, so it must be gone before the test ends.
  installer_gestionnaire_message(std::move(ancien));
  EXPECT_EQ(vus, std::vector<std::string>{"Cmesure.ajouterPaquet : Nbr maxi de paquet atteind"});
  // Without this move, the check for a single mark would prove nothing.
  EXPECT_NE(position(), (Position{1, 1, 2}));
  EXPECT_EQ(notes_marquees(), std::vector<Position>{position()});
  commande_stop();
}

TEST_F(Commandes, Durees) {
  struct Cas {
    void (*commande)();
    std::string avant;
    std::string apres;
    bool boutons;  // affiche_duree follows the new code
  };
  // Steps stop at both ends (R. and 4) and keep the dot, as does choosing a duration: C. becomes
  // N. The unknown code Z steps or dots to an empty code, but a chosen duration replaces it.
  const Cas cas[] = {
      {commande_augmenter_duree, "R.", "R.", true},
      {commande_augmenter_duree, "C.", "N.", true},
      {commande_augmenter_duree, "4", "3", true},
      {commande_diminuer_duree, "4", "4", true},
      {commande_diminuer_duree, "N", "C", true},
      {commande_diminuer_duree, "3.", "4.", true},
      {commande_pointe, "N", "N.", false},
      {commande_pointe, "N.", "N", false},
      {commande_augmenter_duree, "Z", "", true},
      {commande_pointe, "Z", "", false},
      {[] { commande_duree("N"); }, "C.", "N.", false},
      {[] { commande_duree("N"); }, "C", "N", false},
      {[] { commande_duree("4"); }, "R.", "4.", false},
      {[] { commande_duree("R"); }, "", "R", false},
      {[] { commande_duree("B"); }, "Z", "B", false},
  };
  for (const Cas& c : cas) {
    // N holds the place of an empty code until Set_Duree puts in the tested one.
    construire({"N " + (c.avant.empty() ? std::string("N") : c.avant)}, {1, 2, 2});
    paquet_courant->Set_Duree(c.avant);
    // A known starting button, undotted, against which an untouched display can be recognised.
    affiche_duree("4");
    fenetre.repeints = 0;
    c.commande();
    EXPECT_EQ(paquet_courant->Get_Duree(), c.apres) << c.avant;
    EXPECT_EQ(position(), (Position{1, 2, 2}));
    EXPECT_EQ(fenetre.repeints, 1);
    if (c.boutons && !c.apres.empty()) {
      // Neighbouring positions share a button: 1 and 2 give 0, 3 and 4 give 1.
      EXPECT_EQ(static_cast<int>(fenetre.bouton_duree()), (position_code(c.apres) - 1) / 2) << c.avant;
      EXPECT_EQ(fenetre.pointe(), c.apres.size() == 2) << c.avant;
    } else {
      // Also reached when the step yields an empty code: the buttons then stay as they were.
      EXPECT_EQ(fenetre.bouton_duree(), BoutonDuree::quadruple_croche) << c.avant;
    }
  }
}

TEST_F(Commandes, MenuDeNavigation) {
  construire({"N B", "R"}, {1, 1, 4});
  affiche_duree("N");
  commande_navigation(paquet_suivant);
  EXPECT_EQ(position(), (Position{1, 2, 4}));
  // The packet reached is B, but moving through the menu leaves the button on N.
  EXPECT_EQ(fenetre.bouton_duree(), BoutonDuree::noire);
  commande_navigation(mesure_suivante);
  EXPECT_EQ(position(), (Position{2, 1, 4}));
  verifier_selection_marquee();
  EXPECT_EQ(fenetre.repeints, 2);
}

}  // namespace
