// The mouse press's hit test on the notes' recorded positions, and scrolling by
// whole systems with the wheel and the spin button.
#include <optional>
#include <string>

#include "editor/entrees.h"
#include "test_edition_outils.h"

namespace {

class Souris : public EditionTest {
 protected:
  // Two measures of two "C." packets; the notes of measure 1 are placed by hand as
  // the drawing would: packet 1 at x = 100, packet 2 at x = 112 (boxes overlapping from 108 to 110),
  // strings 12 pixels apart from y = 200. Measure 2 is never drawn.
  void SetUp() override {
    EditionTest::SetUp();
    construire({"C. C.", "N N"}, {2, 2, 6});
    for (int p = 1; p <= 2; ++p)
      for (int s = 1; s <= 6; ++s) note_a({1, p, s})->dessiner(p == 1 ? 100 : 112, 200 + 12 * (s - 1));
    reglage_tempo = true;
    fenetre.montrer_barre_tempo(true);
    fenetre.repeints = 0;
  }

  void verifier_apres_clic() {
    EXPECT_FALSE(reglage_tempo);
    EXPECT_FALSE(fenetre.barre_tempo_visible());
    EXPECT_EQ(fenetre.repeints, 1);
    // affiche_duree with the current packet's code
    EXPECT_EQ(fenetre.pointe(), paquet_courant->Get_Duree().size() == 2);
    EXPECT_TRUE(messages.messages.empty());
    verifier_selection_marquee();
  }
};

struct CasClic {
  const char* nom;
  int x, y;
  std::optional<Position> note;  // nothing: the selection does not move
};

void PrintTo(const CasClic& cas, std::ostream* os) { *os << cas.nom; }

// A note's box: 4 pixels left of its text to 10 right, 12 rows down, bounds included.
const CasClic CAS[] = {
    {"coin du texte", 100, 200, Position{1, 1, 1}},
    {"bord gauche", 96, 205, Position{1, 1, 1}},
    {"a gauche du bord", 95, 205, std::nullopt},
    {"au-dessus", 100, 199, std::nullopt},
    {"rangee partagee : la corde du dessous", 100, 212, Position{1, 1, 2}},
    {"derniere rangee de la corde 1", 100, 211, Position{1, 1, 1}},
    {"bas de la corde 6", 100, 272, Position{1, 1, 6}},
    {"sous la corde 6", 100, 273, std::nullopt},
    {"paquet 1 seul", 107, 224, Position{1, 1, 3}},
    {"boites chevauchees : le dernier paquet gagne", 110, 224, Position{1, 2, 3}},
    {"bord droit du paquet 2", 122, 236, Position{1, 2, 4}},
    {"a droite", 123, 236, std::nullopt},
};

class Clics : public Souris, public ::testing::WithParamInterface<CasClic> {};

TEST_P(Clics, ChoisitLaNoteSousLePointeur) {
  const CasClic& cas = GetParam();
  souris_enfoncee(cas.x, cas.y);
  EXPECT_EQ(position(), cas.note.value_or(Position{2, 2, 6}));
  verifier_apres_clic();
}

INSTANTIATE_TEST_SUITE_P(Boites, Clics, ::testing::ValuesIn(CAS));

TEST_F(Souris, LaDerniereNoteDeLaPisteGagne) {
  // Measure 2 drawn over measure 1 (a stale position after scrolling, say).
  note_a({2, 1, 4})->dessiner(100, 236);
  souris_enfoncee(101, 240);
  EXPECT_EQ(position(), (Position{2, 1, 4}));
  verifier_apres_clic();
}

TEST_F(Souris, LesNotesDunSilenceNeSontPasDessinees) {
  // Drawn for real: packet 1 has a fret, packet 2 is a rest shown by its sign.
  construire({"N B"}, {1, 1, 1});
  note_a({1, 1, 3})->Set_Texte("5");
  piste_courante->dessiner(50, decalage_vertical);
  CPaquet* silence = piste_courante->Get_Mesure(1)->Get_Paquet(2);
  ASSERT_EQ(silence->Get_Note(1)->Get_X(), 0);  // never drawn

  souris_enfoncee(silence->Get_X() + 2, silence->Get_Y() + 20);  // on its sign
  EXPECT_EQ(position(), (Position{1, 1, 1}));
  verifier_apres_clic();

  // A rest's notes keep where they were last drawn.
  const Cnote* frette = note_a({1, 1, 3});
  fenetre.repeints = 0;
  souris_enfoncee(frette->Get_X(), frette->Get_Y() + 6);
  EXPECT_EQ(position(), (Position{1, 1, 3}));
  EXPECT_EQ(fenetre.bouton_duree(), BoutonDuree::noire);
  verifier_apres_clic();
}

class Defilement : public EditionTest {
 protected:
  void dessiner() { piste_courante->dessiner(50, decalage_vertical); }
  int y_derniere_mesure() const { return piste_courante->Get_Mesure(piste_courante->Get_NbrMesure())->Get_Y(); }
};

TEST_F(Defilement, VersLeBasJusquaLaDerniereMesureEnHaut) {
  construire(repeter("N N N N", 30));
  dessiner();
  const int systemes_en_dessous = (y_derniere_mesure() - 100) / 110;
  ASSERT_GE(systemes_en_dessous, 3);

  for (int pas = 1; pas <= systemes_en_dessous; ++pas) {
    fenetre.repeints = 0;
    molette_bas();
    EXPECT_EQ(decalage_vertical, 100 - 110 * pas);
    EXPECT_EQ(fenetre.repeints, 1);
    dessiner();
  }
  EXPECT_EQ(y_derniere_mesure(), 100);

  // The last measure's system has reached y = 100: nothing happens, not even a repaint.
  fenetre.repeints = 0;
  molette_bas();
  EXPECT_EQ(decalage_vertical, 100 - 110 * systemes_en_dessous);
  EXPECT_EQ(fenetre.repeints, 0);

  // Back up, one system a step, to the top.
  for (int pas = systemes_en_dessous - 1; pas >= 0; --pas) {
    molette_haut();
    EXPECT_EQ(decalage_vertical, 100 - 110 * pas);
  }
}

TEST_F(Defilement, VersLeHautEnHautRepeintSansBouger) {
  construire({"N N N N"});
  dessiner();
  molette_haut();
  EXPECT_EQ(decalage_vertical, 100);
  EXPECT_EQ(fenetre.repeints, 1);

  molette_bas();  // one system only: already at the top
  EXPECT_EQ(decalage_vertical, 100);
  EXPECT_EQ(fenetre.repeints, 1);
}

TEST_F(Defilement, UneMesureJamaisDessineeNeDefilePas) {
  construire(repeter("N N N N", 30));  // positions still at (0, 0)
  molette_bas();
  EXPECT_EQ(decalage_vertical, 100);
  EXPECT_EQ(fenetre.repeints, 0);
}

}  // namespace
