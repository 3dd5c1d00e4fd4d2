// The real window painted into an image: what the user sees at a few pixels.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QToolButton>
#include <algorithm>
#include <cstdlib>

#include "fenetre_essai.h"

namespace {

bool sombre(QRgb c) { return qGray(c) < 100; }
// Anything far from the background: black, or red inside an incomplete measure.
bool encre(QRgb c) {
  const int fond = 0xF0;
  return std::abs(qRed(c) - fond) > 80 || std::abs(qGreen(c) - fond) > 80 || std::abs(qBlue(c) - fond) > 80;
}
bool jaune(QRgb c) { return qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) < 40; }

int compter(const QImage& image, QRect zone, bool (*critere)(QRgb), std::initializer_list<int> lignes_exclues = {}) {
  int n = 0;
  for (int y = zone.top(); y <= zone.bottom(); ++y) {
    if (std::find(lignes_exclues.begin(), lignes_exclues.end(), y) != lignes_exclues.end()) continue;
    for (int x = zone.left(); x <= zone.right(); ++x) n += critere(image.pixel(x, y)) ? 1 : 0;
  }
  return n;
}

TEST_F(FenetreReelle, StringLinesCurrentNoteAndRestGlyphAreDrawn) {
  ouvrir();
  // packet 1 holds a fret on the selected note 1; packet 2 is a rest
  note_courante->Set_Texte("5");
  CPaquet* repos = mesure_courante->ajouterPaquet("N");
  for (int s = 1; s <= 6; ++s) repos->ajouterNote(s, "");
  fenetre->repeindre();
  ASSERT_EQ(repos->Get_X(), 96);

  const QImage image = fenetre->zone->grab().toImage();
  // string 2 at y 118 runs to the right margin; between strings is the background
  EXPECT_TRUE(sombre(image.pixel(400, 118)));
  EXPECT_TRUE(sombre(image.pixel(800, 166)));
  EXPECT_EQ(image.pixel(400, 112), qRgb(0xF0, 0xF0, 0xF0));
  // the current note's text stands on yellow, the other notes' on the background
  EXPECT_GT(compter(image, QRect(78, 98, 14, 17), jaune), 10);
  EXPECT_EQ(compter(image, QRect(60, 95, 700, 100), jaune), compter(image, QRect(78, 98, 14, 17), jaune));
  // the rest glyph puts ink between the string lines at its packet
  EXPECT_GT(compter(image, QRect(94, 98, 30, 40), encre, {106, 118, 130}), 15);
  // the same place without the rest: no ink besides the lines
  repos->Get_Note(6)->Set_Texte("3");
  const QImage sans = fenetre->zone->grab().toImage();
  EXPECT_EQ(compter(sans, QRect(94, 98, 30, 40), encre, {106, 118, 130}), 0);
}

TEST_F(FenetreReelle, FretboardIsDrawnOnceByItsButton) {
  ouvrir();
  auto ecran = [&] { return QGuiApplication::primaryScreen()->grabWindow(fenetre->winId()).toImage(); };
  const QPoint origine = fenetre->zone->mapTo(fenetre.get(), QPoint(0, 0));
  const QPoint frette1 = origine + QPoint(110, 280);  // fret 1 crosses the strings at x 110
  ASSERT_FALSE(sombre(ecran().pixel(frette1)));
  fenetre->afiche_manche->click();
  QImage avec = ecran();
  EXPECT_TRUE(sombre(avec.pixel(frette1)));
  EXPECT_TRUE(sombre(avec.pixel(origine + QPoint(700, 256))));  // string 1 of the neck
  fenetre->repeindre();                                         // the next repaint leaves it out
  EXPECT_FALSE(sombre(ecran().pixel(frette1)));
}

}  // namespace

namespace {
// Resizing repaints with the new right margin: the window's width − 50.
TEST_F(FenetreReelle, ResizingMovesTheRightMargin) {
  ouvrir();
  fenetre->resize(600, 566);
  QCoreApplication::processEvents();
  ASSERT_EQ(fenetre->largeur(), 600);
  const QImage image = fenetre->zone->grab().toImage();
  EXPECT_TRUE(sombre(image.pixel(540, 118)));
  EXPECT_FALSE(sombre(image.pixel(560, 118)));
  EXPECT_EQ(fenetre->SpinButton1->geometry().right(), fenetre->zone->width() - 1);
}
}  // namespace
