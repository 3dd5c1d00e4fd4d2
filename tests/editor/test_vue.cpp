// The view beyond the designed drawing: how far to scroll to bring the current
// system into sight, and the marker of the current string on an empty note, as
// extra calls after the designed drawing.
#include "editor/Outils.h"
#include "editor/vue.h"
#include "support/canevas_enregistreur.h"
#include "test_edition_outils.h"

namespace {

// The designed window's drawing area runs from row 89 (the tool panel's edge) to
// 510 (the light); a six-string system takes 85 rows with its codes.
TEST(DecalagePourVoir, ParSystemesEntiersSeulementQuandIlLeFaut) {
  struct Cas {
    const char* nom;
    int decalage, y, h, haut, bas;
    int attendu;
  };
  const Cas cas[] = {
      {"en vue : rien", 100, 320, 85, 89, 510, 100},
      {"premier systeme", 100, 100, 85, 89, 510, 100},
      {"a moitie sous le bas", 100, 430, 85, 89, 510, -10},
      {"tout en bas de la piste", 100, 100 + 110 * 99, 85, 89, 510, 100 - 110 * 97},
      {"au-dessus : remonte jusqu'a le voir", 100 - 110 * 97, 100 - 110 * 97, 85, 89, 510, 100},
      {"au-dessus de peu", -120, -10, 85, 89, 510, -10},
      {"jamais plus haut que le debut", 100, 50, 85, 89, 510, 100},
      {"zone basse", 100, 430, 85, 89, 200, -230},
      {"zone plus basse qu'un systeme : son haut", 100, 430, 85, 89, 150, -230},
      {"systeme plus haut que la zone, deja en haut", 100, 100, 157, 89, 200, 100},
  };
  for (const Cas& c : cas) EXPECT_EQ(decalage_pour_voir(c.decalage, c.y, c.h, c.haut, c.bas), c.attendu) << c.nom;
}

class RepereCorde : public EditionTest {
 protected:
  // The designed drawing, then the marker, on one recorder.
  void dessiner() {
    canevas.vider();
    initialiser_canevas(canevas);
    piste_1->dessiner(50, decalage_vertical);
    avant = canevas.lignes.size();
    dessiner_repere_corde();
  }
  std::vector<LigneEnregistree> repere() const {
    return {canevas.lignes.begin() + static_cast<std::ptrdiff_t>(avant), canevas.lignes.end()};
  }
  CanevasEnregistreur canevas;
  std::size_t avant = 0;
};

TEST_F(RepereCorde, UneBoiteJauneAuCroisementDeLaCordeEtDuPaquet) {
  // packet 2 holds frets on strings 1 and 6; the current note, string 4, is empty
  construire({"N N N"}, {1, 2, 4});
  note_a({1, 2, 1})->Set_Texte("5");
  note_a({1, 2, 6})->Set_Texte("7");
  dessiner();
  const std::vector<LigneEnregistree> r = repere();
  ASSERT_FALSE(r.empty());
  // The designed calls come first, all of them: the same as a drawing alone.
  CanevasEnregistreur seul;
  piste_1->dessiner(50, decalage_vertical);
  ASSERT_EQ(seul.lignes.size(), avant);
  EXPECT_EQ(seul.textes.size(), canevas.textes.size());  // the marker writes no text
  // Inside 96..103 across, around string 4's line (y 100 + 42 = 142), 137..147 down.
  const int x = paquet_courant->Get_X();
  ASSERT_EQ(x, 96);
  int jaunes = 0;
  for (const LigneEnregistree& l : r) {
    EXPECT_GE(std::min(l.x1, l.x2), x);
    EXPECT_LE(std::max(l.x1, l.x2), x + 7);
    EXPECT_GE(std::min(l.y1, l.y2), 137);
    EXPECT_LE(std::max(l.y1, l.y2), 147);
    EXPECT_TRUE(l.couleur == clYellow || l.couleur == clBlack);
    jaunes += l.couleur == clYellow;
  }
  EXPECT_GE(jaunes, 9);  // the box is filled
  // A yellow row on the string's line itself.
  bool sur_la_ligne = false;
  for (const LigneEnregistree& l : r) sur_la_ligne |= l.couleur == clYellow && l.y1 == 142 && l.y2 == 142;
  EXPECT_TRUE(sur_la_ligne);
  // The canvas is left as the drawing left it.
  EXPECT_EQ(canevas.couleur_stylo(), clBlack);
  EXPECT_EQ(canevas.epaisseur_stylo(), 1);
}

TEST_F(RepereCorde, SeulementSurUneNoteCouranteVide) {
  struct Cas {
    const char* nom;
    std::string texte;  // of the current note
    bool marque;        // it carries the mark
    int corde;          // its string
    bool repere;
  };
  const Cas cas[] = {
      {"vide", "", true, 3, true},
      {"une frette : son fond jaune suffit", "3", true, 3, false},
      {"X", "X", true, 3, false},
      {"fin de lecture : aucune note marquee", "", false, 3, false},
      {"corde hors de la piste", "", true, 9, false},
      {"corde 0", "", true, 0, false},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    construire({"N N"}, {1, 1, 3});  // a rest: the marker shows there too
    note_courante->Set_Texte(c.texte);
    note_courante->Set_Selection(c.marque);
    note_courante->Set_Corde(c.corde);
    dessiner();
    EXPECT_EQ(!repere().empty(), c.repere);
  }
}

}  // namespace
