// The view in the real window: it follows the selection by whole systems (keys,
// playback; never a click), the zoom of "Affichage" with its keys, remembered, the
// hit test at every zoom, the keypad keeping its meaning with Ctrl, the marker of the
// current string, and the status bar at narrow widths.
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QSettings>
#include <QStatusBar>

#include "editor/Outils.h"
#include "editor/commandes_edition.h"
#include "editor/test_edition_outils.h"
#include "editor/vue.h"
#include "fenetre_essai.h"
#include "model/duree.h"

namespace {

bool jaune(QRgb c) { return qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) < 40; }
bool vert(QRgb c) { return qRed(c) < 40 && qGreen(c) > 100 && qGreen(c) < 160 && qBlue(c) < 40; }

int compter(const QImage& image, QRect zone, bool (*critere)(QRgb)) {
  zone = zone.intersected(image.rect());
  int n = 0;
  for (int y = zone.top(); y <= zone.bottom(); ++y)
    for (int x = zone.left(); x <= zone.right(); ++x) n += critere(image.pixel(x, y));
  return n;
}

// Every note gets a fret, so that the current one stands on yellow.
void frettes_partout() {
  for (int m = 1; m <= piste_1->Get_NbrMesure(); ++m)
    for (int p = 1; p <= piste_1->Get_Mesure(m)->Get_NbrPaquet(); ++p)
      for (int s = 1; s <= 6; ++s) note_a({m, p, s})->Set_Texte(std::to_string((m + p + s) % 10));
}

class Vue : public FenetreReelle {
 protected:
  void TearDown() override {
    if (fenetre) taille_normale();
    QSettings(QStringLiteral("Corvane"), QStringLiteral("Corvane")).clear();
    FenetreReelle::TearDown();
  }

  QWidget* cible() const { return fenetre->focusWidget() ? fenetre->focusWidget() : fenetre.get(); }
  void touche(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(cible(), k, mods); }

  // The drawing area's rows in the central widget: under the tool panel, above the light.
  int haut() const { return 89; }
  int bas() const { return fenetre->SpinButton1->geometry().bottom() + 1; }

  // Where the current packet's system lies on screen: from its first fret to the
  // bottom of its codes.
  QRect systeme_courant() const {
    const int y = paquet_courant->Get_Y();
    return transformation_zoom().mapRect(QRect(0, y, 800, 12 * 6 + 13));
  }
  bool systeme_en_vue() const {
    const QRect s = systeme_courant();
    return s.top() >= haut() && s.bottom() < bas();
  }
  // The current note's yellow, or its packet's green line, in the drawing area.
  bool note_courante_visible() const {
    const QImage image = fenetre->zone->grab().toImage();
    const QRect zone(0, haut(), fenetre->zone->width() - 17, bas() - haut());
    const QRect note =
        transformation_zoom().mapRect(QRect(note_courante->Get_X(), note_courante->Get_Y(), 14, 13)).intersected(zone);
    return compter(image, note, jaune) > 5 || compter(image, zone, vert) > 20;
  }
};

TEST_F(Vue, CtrlFinPuisUneLectureQuiTraverseLesSystemes) {
  ouvrir();
  ASSERT_EQ(fenetre->size(), QSize(872, 566));
  construire(repeter("4 4 4 4", 300));  // six measures a system, one tick a packet
  frettes_partout();
  fenetre->repeindre();
  ASSERT_EQ(decalage_vertical, 100);

  touche(Qt::Key_End, Qt::ControlModifier);
  ASSERT_EQ(position(), (Position{300, 4, 1}));
  EXPECT_TRUE(systeme_en_vue());
  EXPECT_TRUE(note_courante_visible());
  EXPECT_EQ((100 - decalage_vertical) % 110, 0);
  EXPECT_LT(decalage_vertical, -5000);

  touche(Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(decalage_vertical, 100);
  EXPECT_TRUE(note_courante_visible());

  // Playback over seven systems: the view moves one system at a time, only when the
  // current system has left the area, and the current note is in sight all along.
  commande_lecture();
  int defilements = 0;
  for (int pas = 0; pas < 7 * 24 && en_lecture; ++pas) {
    const int avant = decalage_vertical;
    fenetre->TimerTimer();  // a 64th has lasted: the next packet
    if (decalage_vertical != avant) {
      ++defilements;
      EXPECT_EQ(decalage_vertical, avant - 110) << "step " << pas;
      // Where the new current system would have been without the scroll: out of the area.
      EXPECT_GT(paquet_courant->Get_Y() + 110 + 12 * 6 + 13, bas()) << "step " << pas;
    }
    ASSERT_TRUE(systeme_en_vue()) << "step " << pas;
    ASSERT_TRUE(note_courante_visible()) << "step " << pas;
  }
  EXPECT_GE(defilements, 3);
  commande_stop();
}

TEST_F(Vue, UnClicNeFaitPasDefilerLaToucheSuivanteRameneLaSelection) {
  ouvrir();
  construire(repeter("N N N N", 60));
  frettes_partout();
  fenetre->repeindre();
  // The wheel takes the view away from the selection; repaints leave it there.
  fenetre->FormMouseWheelDown();
  fenetre->FormMouseWheelDown();
  ASSERT_EQ(decalage_vertical, -120);
  fenetre->repeindre();
  EXPECT_EQ(decalage_vertical, -120);

  // A click on the system half under the light (measures 31 to 36 at y 430) selects
  // there and does not scroll.
  const Cnote* visee = note_a({31, 2, 6});
  ASSERT_EQ(visee->Get_Y(), 430 + 60);
  QTest::mouseClick(fenetre->zone, Qt::LeftButton, {}, QPoint(visee->Get_X() + 2, visee->Get_Y() + 2));
  EXPECT_EQ(position(), (Position{31, 2, 6}));
  EXPECT_EQ(decalage_vertical, -120);

  // A key there brings the whole system into sight.
  touche(Qt::Key_Up);
  EXPECT_EQ(position(), (Position{31, 2, 5}));
  EXPECT_EQ(decalage_vertical, -230);
  EXPECT_TRUE(systeme_en_vue());
  // Typing a fret on a note in sight moves nothing.
  touche(Qt::Key_7, Qt::KeypadModifier);
  EXPECT_EQ(note_courante->Get_Texte(), "7");
  EXPECT_EQ(decalage_vertical, -230);
}

TEST_F(Vue, LeSuiviSeDesactive) {
  ouvrir();
  construire(repeter("N N N N", 60));
  fenetre->repeindre();
  QAction* suivi = action("SuivreSelection1");
  ASSERT_TRUE(suivi->isChecked());
  suivi->trigger();
  EXPECT_FALSE(suivi_selection());
  touche(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(decalage_vertical, 100);  // as designed: the selection runs out of sight
  suivi->trigger();
  EXPECT_TRUE(systeme_en_vue());  // turned on again, it brings the selection back
}

TEST_F(Vue, MenuAffichageEtTouchesDuZoom) {
  ouvrir();
  std::vector<std::string> items;
  for (const QAction* a : fenetre->findChild<QMenu*>("Affichage1")->actions())
    items.push_back(a->isSeparator() ? "-" : a->text().toStdString());
  EXPECT_EQ(items,
            (std::vector<std::string>{"Piste 1", "Piste 2", "Piste 3", "-", "Zoom avant", "Zoom arrière",
                                      "Taille normale", "-", "Suivre la sélection", "Montrer la corde courante"}));
  EXPECT_EQ(action("ZoomAvant1")->shortcuts(),
            (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)}));
  EXPECT_EQ(action("ZoomArriere1")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Minus));
  EXPECT_EQ(action("TailleNormale1")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_0));

  struct Cas {
    Qt::Key touche;
    int zoom;
  };
  for (const Cas& c : {Cas{Qt::Key_Plus, 110}, Cas{Qt::Key_Equal, 125}, Cas{Qt::Key_Minus, 110},
                       Cas{Qt::Key_Minus, 100}, Cas{Qt::Key_Minus, 90}, Cas{Qt::Key_0, 100},
                       // The AZERTY key of 0, without the Shift that gives "0".
                       Cas{Qt::Key_Equal, 110}, Cas{Qt::Key_Agrave, 100}}) {
    touche(c.touche, Qt::ControlModifier);
    EXPECT_EQ(zoom_pourcent(), c.zoom) << c.touche;
  }
  // From one end of the steps to the other.
  for (int i = 0; i < 20; ++i) zoom_arriere();
  EXPECT_EQ(zoom_pourcent(), 50);
  EXPECT_FALSE(action("ZoomArriere1")->isEnabled());
  std::vector<int> pas;
  for (int i = 0; i < 20; ++i) {
    zoom_avant();
    pas.push_back(zoom_pourcent());
  }
  EXPECT_EQ(std::vector<int>(pas.begin(), pas.begin() + 13),
            (std::vector<int>{67, 75, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300, 300}));
  EXPECT_FALSE(action("ZoomAvant1")->isEnabled());
  EXPECT_TRUE(action("ZoomArriere1")->isEnabled());
}

TEST_F(Vue, LeZoomEstGardeDUneFoisSurLAutre) {
  ouvrir();
  choisir_zoom(150);
  fenetre.reset();
  ouvrir();
  EXPECT_EQ(zoom_pourcent(), 150);
  QSettings(QStringLiteral("Corvane"), QStringLiteral("Corvane")).setValue("affichage/zoom", 133);
  fenetre.reset();
  ouvrir();
  EXPECT_EQ(zoom_pourcent(), 125);  // the nearest step
}

TEST_F(Vue, ACentPourCentLeDessinEstCeluiDAvant) {
  ouvrir();
  construire({"N C C N B", "N N N N"}, {1, 2, 3});
  frettes_partout();
  fenetre->repeindre();
  const QImage avant = fenetre->zone->grab().toImage();
  zoom_avant();
  const QImage agrandi = fenetre->zone->grab().toImage();
  EXPECT_NE(agrandi, avant);
  taille_normale();
  EXPECT_EQ(fenetre->zone->grab().toImage(), avant);
}

TEST_F(Vue, UnClicA200PourCentChoisitLaNoteSousLePointeur) {
  ouvrir();
  construire(repeter("N N N N", 8));
  frettes_partout();
  choisir_zoom(200);
  // Drawn for half the width: two measures a system, in the drawing's coordinates.
  EXPECT_EQ(piste_1->Get_Mesure(3)->Get_X(), 50);
  EXPECT_EQ(piste_1->Get_Mesure(3)->Get_Y(), 210);
  const Cnote* visee = note_a({3, 2, 4});
  ASSERT_EQ(visee->Get_X(), 50 + 30 + 16);
  ASSERT_EQ(visee->Get_Y(), 210 + 36);
  // On screen it is twice as far from the left and from the panel's edge.
  const QPoint ecran = transformation_zoom().map(QPoint(visee->Get_X() + 3, visee->Get_Y() + 4));
  EXPECT_EQ(ecran, QPoint(2 * 99, 89 + 2 * (250 - 89)));
  QTest::mouseClick(fenetre->zone, Qt::LeftButton, {}, ecran);
  EXPECT_EQ(position(), (Position{3, 2, 4}));
  // Its yellow is where the zoom shows it.
  const QImage image = fenetre->zone->grab().toImage();
  EXPECT_GT(compter(image, transformation_zoom().mapRect(QRect(visee->Get_X(), visee->Get_Y(), 8, 13)), jaune), 40);
  // The neighbouring string, 12 rows lower in the drawing, 24 on screen.
  QTest::mouseClick(fenetre->zone, Qt::LeftButton, {}, ecran + QPoint(0, 24));
  EXPECT_EQ(position(), (Position{3, 2, 5}));
  // The wheel still scrolls by whole systems of the drawing.
  fenetre->FormMouseWheelDown();
  EXPECT_EQ(decalage_vertical, -10);
}

// Ctrl with a keypad key is the key handler's (frets 10 to 19, the duration), never
// a zoom shortcut, though Qt would match Ctrl with keypad + to Ctrl++.
TEST_F(Vue, LePaveGardeSonSensAvecCtrl) {
  ouvrir();
  struct Cas {
    const char* nom;
    Qt::Key touche;
    std::string code;   // of the current packet after the key
    std::string texte;  // of the current note
  };
  const Cas cas[] = {
      {"Ctrl pave +", Qt::Key_Plus, code_plus_long("N"), ""},
      {"Ctrl pave -", Qt::Key_Minus, code_plus_court("N"), ""},
      {"Ctrl pave 0", Qt::Key_0, "N", "10"},
      {"Ctrl pave =", Qt::Key_Equal, "N", ""},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    construire({"N N"}, {1, 1, 1});
    fenetre->repeindre();
    touche(c.touche, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(zoom_pourcent(), 100);
    EXPECT_EQ(paquet_courant->Get_Duree(), c.code);
    EXPECT_EQ(note_courante->Get_Texte(), c.texte);
  }
  // The main keyboard's Ctrl++ still zooms.
  touche(Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_EQ(zoom_pourcent(), 110);
}

// While the digit row writes frets, Ctrl+0 there is fret 10, not the normal size.
TEST_F(Vue, LaRangeeDesChiffresGardeCtrl0QuandElleEcritLesFrettes) {
  ouvrir();
  construire({"N N"}, {1, 1, 1});
  zoom_avant();
  action("SaisieClavierPrincipal1")->setChecked(true);
  touche(Qt::Key_0, Qt::ControlModifier);
  EXPECT_EQ(note_courante->Get_Texte(), "10");
  EXPECT_EQ(zoom_pourcent(), 110);
  action("SaisieClavierPrincipal1")->setChecked(false);
  touche(Qt::Key_0, Qt::ControlModifier);
  EXPECT_EQ(zoom_pourcent(), 100);
  EXPECT_EQ(note_courante->Get_Texte(), "10");
}

TEST_F(Vue, LaCordeCouranteSeVoitSurUneNoteVide) {
  ouvrir();
  construire({"N N N N"}, {1, 2, 4});
  frettes_partout();
  note_courante->Set_Texte("");
  fenetre->repeindre();
  // The box where the fret would stand, across string 4's line (y 142).
  const QRect case_note(paquet_courant->Get_X(), 137, 8, 11);
  auto jaunes_a_la_note = [&] { return compter(fenetre->zone->grab().toImage(), case_note, jaune); };
  EXPECT_EQ(jaunes_a_la_note(), 0);  // off at first: the designed drawing, no yellow
  action("RepereCorde1")->trigger();
  EXPECT_GT(jaunes_a_la_note(), 30);
  action("RepereCorde1")->trigger();
  EXPECT_EQ(jaunes_a_la_note(), 0);
  action("RepereCorde1")->trigger();
  EXPECT_GT(jaunes_a_la_note(), 30);
  // With a fret, its own yellow background, the marker gone.
  touche(Qt::Key_3, Qt::KeypadModifier);
  const QImage image = fenetre->zone->grab().toImage();
  EXPECT_EQ(compter(image, QRect(0, 89, 820, 420), jaune), compter(image, case_note.adjusted(-2, -6, 4, 6), jaune));
}

// Narrower than its panels need, the window stops at the width that keeps each panel
// and its whole text; at the designed size nothing changes.
TEST_F(Vue, LaBarreDEtatGardeSesTextesEntiers) {
  ouvrir();
  const int largeurs[] = {100, 200, 50, 70, 100};
  for (int largeur : {400, 300}) {
    fenetre->resize(largeur, 566);
    QCoreApplication::processEvents();
    EXPECT_GT(fenetre->width(), largeur);
    EXPECT_LE(fenetre->width(), 872);
    int droite = 0;
    for (int i = 0; i < 5; ++i) {
      QLabel* l = fenetre->StatusBar1[static_cast<std::size_t>(i)];
      EXPECT_GE(l->width(), largeurs[i]) << i;
      EXPECT_GE(l->geometry().left(), droite) << i;  // no overlap
      droite = l->geometry().right() + 1;
      EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->contentsRect().width()) << l->text().toStdString();
    }
    EXPECT_LE(droite, fenetre->statusBar()->width());
  }
  EXPECT_EQ(panneau(3), "Tempo = 120");
  // A longer text widens its panel, and the narrowest window with it.
  const int avant = fenetre->minimumWidth();
  action("N87Lead81")->trigger();
  QCoreApplication::processEvents();
  EXPECT_GT(fenetre->minimumWidth(), avant);
  QLabel* instrument = fenetre->StatusBar1[1];
  EXPECT_LE(instrument->fontMetrics().horizontalAdvance(instrument->text()), instrument->contentsRect().width());
}

}  // namespace
