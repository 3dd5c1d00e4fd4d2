// The tablature layout, checked on the recording canvas at the coordinates the
// drawing was designed with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/commandes.h"
#include "document/etat.h"
#include "editor/Outils.h"
#include "model/duree.h"
#include "support/canevas_enregistreur.h"
#include "support/enregistreur_messages.h"
#include "support/fenetre_test.h"

namespace {

// A packet by its code and the texts of its notes on strings 1, 2, ...
struct P {
  std::string code;
  std::vector<std::string> frettes;
};
using M = std::vector<P>;

// piste_1 and the selection on the first note of the track given.
void charger(const std::vector<M>& mesures, int cordes = 6) {
  auto piste = std::make_shared<Cpiste>(cordes);
  for (const auto& m : mesures) {
    Cmesure* cm = piste->ajouterMesure();
    for (const auto& p : m) {
      CPaquet* cp = cm->ajouterPaquet(p.code);
      for (int s = 1; s <= cordes; ++s)
        cp->ajouterNote(s, s <= static_cast<int>(p.frettes.size()) ? p.frettes[static_cast<std::size_t>(s - 1)] : "");
    }
  }
  piste_1 = piste;
  reinitialiser_selection();
}

M repeter(const P& p, int fois) { return M(static_cast<std::size_t>(fois), p); }

class DessinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reinitialiser_etat();
    decalage_vertical = 100;
    nouveau_document();
  }
  void TearDown() override { reinitialiser_etat(); }

  void dessiner() {
    canevas.vider();
    piste_1->dessiner(50, decalage_vertical);
  }

  // The x of the packets of measure m, in order.
  static std::vector<int> x_paquets(int m) {
    std::vector<int> xs;
    Cmesure* me = piste_1->Get_Mesure(m);
    for (int i = 1; i <= me->Get_NbrPaquet(); ++i) xs.push_back(me->Get_Paquet(i)->Get_X());
    return xs;
  }

  EnregistreurMessages messages;
  FenetreTest fenetre;
  CanevasEnregistreur canevas;
};

TEST_F(DessinTest, NouveauDocument) {
  dessiner();
  const auto& c = canevas;

  const LigneEnregistree* epaisse = c.ligne(50, 106, 50, 166);
  ASSERT_NE(epaisse, nullptr);
  EXPECT_EQ(epaisse->epaisseur, 2);
  ASSERT_NE(c.ligne(53, 106, 53, 166), nullptr);
  EXPECT_EQ(c.ligne(53, 106, 53, 166)->epaisseur, 1);

  const TexteEnregistre* numero = c.texte_en(47, 88);
  ASSERT_NE(numero, nullptr);
  EXPECT_EQ(numero->texte, "1");
  EXPECT_EQ(numero->taille, 4);
  EXPECT_EQ(numero->couleur, clRed);

  for (int y : {106, 118, 130, 142, 154, 166}) {
    const LigneEnregistree* l = c.ligne(50, y, 822, y);
    ASSERT_NE(l, nullptr) << y;
    EXPECT_EQ(l->couleur, clBlack);
    EXPECT_EQ(l->epaisseur, 1);
  }
  // opening bar line of the measure over the thick one, and the closing one
  EXPECT_EQ(c.nombre_lignes(50, 106, 50, 166), 2);
  EXPECT_EQ(c.nombre_lignes(116, 106, 116, 166), 1);

  Cmesure* m = piste_1->Get_Mesure(1);
  CPaquet* p = m->Get_Paquet(1);
  EXPECT_EQ(m->Get_X(), 50);
  EXPECT_EQ(m->Get_Y(), 100);
  EXPECT_EQ(p->Get_X(), 80);
  EXPECT_EQ(p->Get_Y(), 100);

  const LigneEnregistree* curseur = c.ligne(83, 90, 83, 194);
  ASSERT_NE(curseur, nullptr);
  EXPECT_EQ(curseur->couleur, clGreen);

  const TexteEnregistre* glyphe = c.texte_en(80, 100);
  ASSERT_NE(glyphe, nullptr);
  EXPECT_EQ(glyphe->texte, "P");
  EXPECT_EQ(glyphe->police, "Guitar Pro");
  EXPECT_EQ(glyphe->taille, 20);
  EXPECT_EQ(glyphe->style_fond, StyleBrosse::Transparent);

  const TexteEnregistre* code = c.texte_en(80, 172);
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(code->texte, "N");
  EXPECT_EQ(code->police, "MS Sans Serif");
  EXPECT_EQ(code->taille, 8);
  EXPECT_EQ(code->couleur, clRed);  // one quarter note: the measure is incomplete
  EXPECT_EQ(glyphe->couleur, clRed);
  EXPECT_EQ(code->fond, clBtnFace);
  EXPECT_EQ(code->style_fond, StyleBrosse::Plein);

  // Nothing else: the empty notes of a rest show nothing and keep (0, 0).
  EXPECT_EQ(c.textes.size(), 3u);
  for (int i = 1; i <= 6; ++i) {
    EXPECT_EQ(p->Get_Note(i)->Get_X(), 0);
    EXPECT_EQ(p->Get_Note(i)->Get_Y(), 0);
  }

  // The canvas is left as the window set it up.
  EXPECT_EQ(c.couleur_stylo(), clBlack);
  EXPECT_EQ(c.epaisseur_stylo(), 1);
  EXPECT_EQ(c.police(), "MS Sans Serif");
  EXPECT_EQ(c.taille_police(), 8);
  EXPECT_EQ(c.couleur_brosse(), clBtnFace);
  EXPECT_EQ(c.style_brosse(), StyleBrosse::Plein);
  EXPECT_EQ(c.couleur_police(), clRed);
  EXPECT_TRUE(messages.messages.empty());
}

// Spacing goes by the rank of a code among the measure's codes, not by its value.
TEST_F(DessinTest, EspacementParRangDesDurees) {
  struct Cas {
    const char* nom;
    M mesure;
    std::vector<int> x;
    int barre_fin;
  };
  const std::vector<Cas> cas = {
      {"quatre N", repeter({"N", {"0"}}, 4), {80, 96, 112, 128}, 50 + 114},
      {"C N C N", {{"C", {"1"}}, {"N", {"2"}}, {"C", {"3"}}, {"N", {"4"}}}, {80, 96, 128, 144}, 196},
      {"rondes", repeter({"R", {"5"}}, 4), {80, 96, 112, 128}, 164},
      {"quadruples croches", repeter({"4", {"5"}}, 4), {80, 96, 112, 128}, 164},
      {"quatre rangs",
       {{"R", {"1"}}, {"4", {"1"}}, {"N.", {"1"}}, {"2", {"1"}}},
       {80, 144, 160, 208},
       80 + 64 + 16 + 48 + 32 + 20},
  };
  for (const auto& k : cas) {
    SCOPED_TRACE(k.nom);
    charger({k.mesure});
    dessiner();
    EXPECT_EQ(x_paquets(1), k.x);
    EXPECT_EQ(canevas.nombre_lignes(k.barre_fin, 106, k.barre_fin, 166), 1);
    for (int x : k.x) EXPECT_NE(canevas.texte_en(x, 100), nullptr);
  }
}

TEST_F(DessinTest, NotesSurLeursCordesEtNoteCouranteEnJaune) {
  charger({{{"N", {"3", "", "X", "", "", "12"}}, {"N", {"0"}}}});
  dessiner();
  CPaquet* p = piste_1->Get_Mesure(1)->Get_Paquet(1);
  for (int s = 1; s <= 6; ++s) {
    EXPECT_EQ(p->Get_Note(s)->Get_X(), 80);
    EXPECT_EQ(p->Get_Note(s)->Get_Y(), 100 + 12 * (s - 1));
  }
  struct Attendu {
    int x, y;
    const char* texte;
    TColor fond;
  };
  for (const Attendu& a :
       {Attendu{80, 100, "3", clYellow}, Attendu{80, 124, "X", clBtnFace}, Attendu{80, 160, "12", clBtnFace},
        Attendu{96, 100, "0", clBtnFace}, Attendu{80, 172, "N", clBtnFace}, Attendu{96, 172, "N", clBtnFace}}) {
    const TexteEnregistre* t = canevas.texte_en(a.x, a.y);
    ASSERT_NE(t, nullptr) << a.texte;
    EXPECT_EQ(t->texte, a.texte);
    EXPECT_EQ(t->fond, a.fond) << a.texte;
    EXPECT_EQ(t->style_fond, StyleBrosse::Plein);
    EXPECT_EQ(t->police, "MS Sans Serif");
  }
  // frets, no glyph, and the number
  EXPECT_EQ(canevas.textes.size(), 7u);
  // the selection line runs through packet 1 only
  EXPECT_NE(canevas.ligne(83, 90, 83, 194), nullptr);
  EXPECT_EQ(canevas.ligne(99, 90, 99, 194), nullptr);

  // The selection moves with the next repaint.
  note_courante->Set_Selection(false);
  note_courante = piste_1->Get_Mesure(1)->Get_Paquet(2)->Get_Note(1);
  note_courante->Set_Selection(true);
  dessiner();
  EXPECT_EQ(canevas.texte_en(80, 100)->fond, clBtnFace);
  EXPECT_EQ(canevas.texte_en(96, 100)->fond, clYellow);
  EXPECT_NE(canevas.ligne(99, 90, 99, 194), nullptr);
}

TEST_F(DessinTest, RetourALaLigneDansUneFenetreEtroite) {
  fenetre.largeur_ = 300;  // right margin 250
  // 114 pixels each: 50 + 114 = 164 fits, 164 + 114 = 278 does not
  charger({repeter({"N", {"1"}}, 4), repeter({"N", {"2"}}, 4), repeter({"N", {"3"}}, 4)});
  dessiner();
  const std::vector<std::pair<int, int>> positions = {{50, 100}, {50, 210}, {50, 320}};
  for (int i = 1; i <= 3; ++i) {
    Cmesure* m = piste_1->Get_Mesure(i);
    EXPECT_EQ(std::make_pair(m->Get_X(), m->Get_Y()), positions[static_cast<std::size_t>(i - 1)]) << i;
    const int y = m->Get_Y();
    const TexteEnregistre* numero = canevas.texte_en(47, y - 12);
    ASSERT_NE(numero, nullptr);
    EXPECT_EQ(numero->texte, std::to_string(i));
    EXPECT_NE(canevas.ligne(50, y + 66, 250, y + 66), nullptr);  // lines up to the margin
    EXPECT_NE(canevas.ligne(164, y + 6, 164, y + 66), nullptr);  // closing bar
    EXPECT_EQ(piste_1->Get_Mesure(i)->Get_Paquet(1)->Get_Note(1)->Get_Y(), y);
  }
  EXPECT_TRUE(piste_1->Get_Mesure(2)->tientSurLaLigne(50));
  EXPECT_TRUE(piste_1->Get_Mesure(2)->tientSurLaLigne(135));   // 135 + 114 = 249
  EXPECT_FALSE(piste_1->Get_Mesure(2)->tientSurLaLigne(136));  // 250 reaches the margin
  // only the first system has the double bar
  EXPECT_NE(canevas.ligne(53, 106, 53, 166), nullptr);
  EXPECT_EQ(canevas.ligne(53, 216, 53, 276), nullptr);
  EXPECT_EQ(canevas.nombre_lignes(50, 216, 50, 276), 1);

  // Wider: two measures on the first system, the second starting on the first's bar.
  fenetre.largeur_ = 400;
  dessiner();
  EXPECT_EQ(piste_1->Get_Mesure(2)->Get_X(), 164);
  EXPECT_EQ(piste_1->Get_Mesure(2)->Get_Y(), 100);
  EXPECT_NE(canevas.texte_en(161, 88), nullptr);
  EXPECT_EQ(piste_1->Get_Mesure(3)->Get_X(), 50);
  EXPECT_EQ(piste_1->Get_Mesure(3)->Get_Y(), 210);
}

TEST_F(DessinTest, PremiereMesureTropLargePourLePremierSysteme) {
  fenetre.largeur_ = 200;  // margin 150: 50 + 114 does not fit even at the start
  charger({repeter({"N", {"1"}}, 4)});
  dessiner();
  EXPECT_NE(canevas.ligne(50, 106, 50, 166), nullptr);  // the double bar alone
  EXPECT_EQ(canevas.ligne(50, 106, 150, 106), nullptr);
  EXPECT_EQ(piste_1->Get_Mesure(1)->Get_Y(), 210);
  // on its own system it runs past the margin
  EXPECT_NE(canevas.ligne(164, 216, 164, 276), nullptr);
}

TEST_F(DessinTest, MesureIncorrecteEnRougeLaSuivanteEnNoir) {
  // incomplete (48), correct (64), exceeded (80, two rests)
  charger({repeter({"N", {"7"}}, 3), repeter({"N", {"8"}}, 4), {{"R", {}}, {"N", {}}}});
  dessiner();
  EXPECT_EQ(piste_1->Get_Mesure(2)->Get_X(), 148);
  EXPECT_EQ(piste_1->Get_Mesure(3)->Get_X(), 262);
  int rouges = 0, noirs = 0;
  for (const auto& t : canevas.textes) {
    SCOPED_TRACE(t.texte + " at " + std::to_string(t.x) + "," + std::to_string(t.y));
    const bool numero = t.taille == 4;
    const bool dans_la_correcte = t.x > 148 && t.x < 262;
    const TColor attendue = numero || !dans_la_correcte ? clRed : clBlack;
    EXPECT_EQ(t.couleur, attendue);
    (attendue == clRed ? rouges : noirs)++;
  }
  EXPECT_EQ(noirs, 8);           // four frets and four codes
  EXPECT_EQ(rouges, 3 + 6 + 4);  // numbers, measure 1, measure 3 (glyphs and codes)
  ASSERT_EQ(canevas.textes_egaux("A").size(), 1u);
  EXPECT_EQ(canevas.textes_egaux("A")[0].x, 292);
  EXPECT_EQ(canevas.couleur_police(), clRed);  // left as the last measure set it
}

TEST_F(DessinTest, GlyphesDesSilences) {
  const std::vector<std::pair<std::string, std::string>> table = {
      {"R", "A"}, {"R.", "A."}, {"B", "B"}, {"B.", "B."}, {"N", "P"}, {"N.", "P."},
      {"C", "Q"}, {"C.", "Q."}, {"2", "R"}, {"2.", "R."}, {"3", "S"}, {"3.", "S."},
      {"4", "T"}, {"4.", "T."}, {"", " "},  {"n", " "},   {"X", " "}, {"N..", " "}};
  for (const auto& [code, glyphe] : table) EXPECT_EQ(glyphe_duree(code), glyphe) << code;

  // A rest of each length in one measure: each glyph at its packet's x and top.
  M m;
  for (const char* c : {"C.", "R", "3"}) m.push_back({c, {}});
  charger({m});
  dessiner();
  // sorted 3, C., R: C. is 4 units (32 pixels), R 6 (48)
  EXPECT_EQ(x_paquets(1), (std::vector<int>{80, 112, 160}));
  struct G {
    int x;
    const char* texte;
  };
  for (const G& g : {G{80, "Q."}, G{112, "A"}, G{160, "S"}}) {
    const TexteEnregistre* t = canevas.texte_en(g.x, 100);
    ASSERT_NE(t, nullptr) << g.texte;
    EXPECT_EQ(t->texte, g.texte);
    EXPECT_EQ(t->police, "Guitar Pro");
    EXPECT_EQ(t->style_fond, StyleBrosse::Transparent);
  }
}

TEST_F(DessinTest, ListeDesDurees) {
  std::string liste[14] = {"R", "4", "N.", "Z", "2", "4."};
  trier_durees(liste, 6);
  EXPECT_EQ(std::vector<std::string>(liste, liste + 6), (std::vector<std::string>{"4", "4.", "2", "N.", "R", "Z"}));
  EXPECT_TRUE(duree_presente("N.", liste, 6));
  EXPECT_FALSE(duree_presente("N.", liste, 3));
  EXPECT_FALSE(duree_presente("n.", liste, 6));
  // the units of the table by rank
  std::string tous[14];
  for (int i = 0; i < 14; ++i) tous[i] = std::string(CODES_DUREE[static_cast<std::size_t>(i)]);
  const int unites[14] = {2, 4, 6, 8, 12, 16, 24, 32, 48, 64, 96, 128, 192, 256};
  for (int i = 0; i < 14; ++i) EXPECT_EQ(largeur_duree(tous[i], tous, 14), unites[i]) << tous[i];
  EXPECT_EQ(largeur_duree("Z", tous, 14), 2);
  EXPECT_EQ(largeur_duree("R.", tous, 13), 2);

  // A file may bring more distinct codes than the list holds: the first fourteen
  // are kept, and every packet still moves right.
  M m;
  for (auto c : CODES_DUREE) m.push_back({std::string(c), {"1"}});
  for (const char* c : {"x", "y", "z"}) m.push_back({c, {"1"}});
  charger({m});
  std::string codes[14];
  int nombre = -1;
  piste_1->Get_Mesure(1)->dureesTriees(codes, nombre);
  EXPECT_EQ(nombre, 14);
  EXPECT_EQ(codes[0], "4");
  EXPECT_EQ(codes[13], "R.");
  fenetre.largeur_ = 20000;
  dessiner();
  const auto xs = x_paquets(1);
  for (std::size_t i = 1; i < xs.size(); ++i) EXPECT_GT(xs[i], xs[i - 1]) << i;
  EXPECT_EQ(xs.back() - xs[xs.size() - 2], 16);
}

// What lies out of sight is not drawn, but every position is still recorded, so a
// repaint costs the same for a long track as for a short one.
TEST_F(DessinTest, HorsDeLaZoneVisibleSeulesLesPositions) {
  canevas.zone = ZoneVisible{0, 0, 872, 566};
  auto appels_pour = [&](int mesures) {
    std::vector<M> piste(static_cast<std::size_t>(mesures), repeter({"N", {"1", "2", "3", "4", "5", "6"}}, 4));
    charger(piste);
    dessiner();
    return canevas.appels;
  };
  const int court = appels_pour(60);
  const int long_ = appels_pour(600);
  EXPECT_EQ(court, long_);
  // 7 measures per system at 872 (50 + 7 × 114 = 848 > 822: 6, then wrap)
  Cmesure* derniere = piste_1->Get_Mesure(600);
  EXPECT_EQ(derniere->Get_Y(), 100 + 110 * 99);
  EXPECT_EQ(derniere->Get_X(), 50 + 5 * 114);
  CPaquet* p = derniere->Get_Paquet(4);
  EXPECT_EQ(p->Get_X(), 50 + 5 * 114 + 30 + 48);
  EXPECT_EQ(p->Get_Note(6)->Get_Y(), 100 + 110 * 99 + 60);
  EXPECT_EQ(p->Get_Note(6)->Get_X(), p->Get_X());

  // The same layout drawn in full sight.
  canevas.zone = ZoneVisible{};
  dessiner();
  EXPECT_NE(canevas.texte_en(p->Get_X(), p->Get_Note(6)->Get_Y()), nullptr);
  EXPECT_GT(canevas.appels, 10 * long_);

  // Scrolled: what comes into sight is drawn, at the scrolled place.
  canevas.zone = ZoneVisible{0, 0, 872, 566};
  decalage_vertical = 100 - 110 * 99;
  dessiner();
  EXPECT_EQ(derniere->Get_Y(), 100);
  EXPECT_NE(canevas.texte_en(p->Get_X(), 160), nullptr);
  EXPECT_NE(canevas.ligne(50, 106, 822, 106), nullptr);
}

TEST_F(DessinTest, SansCanevasLesPositionsSontEnregistrees) {
  charger({repeter({"N", {"1"}}, 4), repeter({"N", {"2"}}, 4)});
  Canevas* c = canevas_courant;
  canevas_courant = nullptr;
  piste_1->dessiner(50, 100);
  canevas_courant = c;
  EXPECT_EQ(piste_1->Get_Mesure(2)->Get_X(), 164);
  EXPECT_EQ(piste_1->Get_Mesure(2)->Get_Paquet(3)->Get_X(), 164 + 30 + 32);
  EXPECT_EQ(piste_1->Get_Mesure(2)->Get_Paquet(3)->Get_Note(1)->Get_X(), 164 + 30 + 32);
  EXPECT_TRUE(canevas.textes.empty());
}

// With no window the margin is that of the designed width.
TEST(DessinSansFenetre, MargeParDefaut) {
  Fenetre* f = Form1;
  Form1 = nullptr;
  EXPECT_EQ(marge_droite(), 822);
  Form1 = f;
}

}  // namespace
