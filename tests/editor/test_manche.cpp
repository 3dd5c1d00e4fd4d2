/*
 * Checks the fretboard drawing by recording the lines it puts on a canvas and comparing their
 * coordinates, thickness and colour. Each test starts from reset state and a new document, then
 * calls dessiner_manche and reads the recording. One covers six strings in full, the other a
 * changed track, width and origin.
 */
#include <gtest/gtest.h>

#include <vector>

#include "document/commandes.h"
#include "document/etat.h"
#include "editor/manche.h"
#include "support/canevas_enregistreur.h"
#include "support/fenetre_test.h"

namespace {

class MancheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reinitialiser_etat();
    nouveau_document();
  }
  // Runs before fenetre and canevas are destroyed, so the reset happens while both still exist.
  void TearDown() override { reinitialiser_etat(); }

  FenetreTest fenetre;
  CanevasEnregistreur canevas;
};

TEST_F(MancheTest, SixCordes) {
  dessiner_manche(X_MANCHE, Y_MANCHE);
  const std::vector<int> frettes = {110, 166, 219, 268, 315, 360, 401, 440, 477, 512, 545, 576, 605, 632, 658,
                                    682, 705, 726, 747, 766, 784, 800, 816, 831, 846, 859, 871, 883, 894};
  // nut: the thick line, the thin one, then the bar line of lignes_cordes over it
  ASSERT_GE(canevas.lignes.size(), 3u);
  EXPECT_EQ(canevas.lignes[0].x1, 50);
  EXPECT_EQ(canevas.lignes[0].epaisseur, 2);
  ASSERT_NE(canevas.ligne(53, 256, 53, 316), nullptr);
  EXPECT_EQ(canevas.nombre_lignes(50, 256, 50, 316), 2);
  for (int y : {256, 268, 280, 292, 304, 316}) EXPECT_NE(canevas.ligne(50, y, 822, y), nullptr) << y;

  std::vector<int> xs;
  // Beyond x = 53, past both nut lines, the remaining verticals are frets; xs keeps drawing order,
  // so they must come left to right.
  for (const auto& l : canevas.lignes)
    if (l.x1 == l.x2 && l.x1 > 53) {
      EXPECT_EQ(l.y1, 256);
      EXPECT_EQ(l.y2, 316);
      EXPECT_EQ(l.epaisseur, 1);
      EXPECT_EQ(l.couleur, clBlack);
      xs.push_back(l.x1);
    }
  EXPECT_EQ(xs, frettes);
  EXPECT_EQ(canevas.lignes.size(), 2u + 1u + 6u + 29u);
  EXPECT_TRUE(canevas.textes.empty());
  // The nut's thickness of 2 must not leak into later drawing.
  EXPECT_EQ(canevas.epaisseur_stylo(), 1);
}

TEST_F(MancheTest, SuitLaPisteCouranteEtLaLargeur) {
  piste_courante = std::make_shared<Cpiste>(4);
  fenetre.largeur_ = 600;
  dessiner_manche(10, 0);
  EXPECT_NE(canevas.ligne(10, 6, 10, 42), nullptr);
  EXPECT_NE(canevas.ligne(10, 42, 550, 42), nullptr);
  // Strings lie 12 apart from y = 6, so four end at 42 and a fifth would be at 54.
  EXPECT_EQ(canevas.ligne(10, 54, 550, 54), nullptr);
  EXPECT_NE(canevas.ligne(70, 6, 70, 42), nullptr);  // fret 1 follows the nut
}

}  // namespace
