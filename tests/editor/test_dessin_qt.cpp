// The screen's canvas: its fonts, and what a repaint puts into the pixels.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <cstdlib>
#include <memory>

#include "document/commandes.h"
#include "document/etat.h"
#include "editor/Outils.h"
#include "editor/canevas_qt.h"
#include "support/fenetre_test.h"

namespace {

// The application the screen's fonts need, made by the first test that asks and
// destroyed after the last, so that the font database is released.
class Application : public ::testing::Environment {
 public:
  void TearDown() override { app.reset(); }
  static std::unique_ptr<QGuiApplication> app;
};
std::unique_ptr<QGuiApplication> Application::app;
[[maybe_unused]] auto* const environnement = ::testing::AddGlobalTestEnvironment(new Application);

void application() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char nom[] = "test_editor";
  static char* argv[] = {nom, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  Application::app = std::make_unique<QGuiApplication>(argc, argv);
}

bool sombre(QRgb c) { return qRed(c) + qGreen(c) + qBlue(c) < 3 * 100; }
// anything drawn on the button-face background
bool encre(QRgb c) { return std::abs(qRed(c) - 0xF0) + std::abs(qGreen(c) - 0xF0) + std::abs(qBlue(c) - 0xF0) > 90; }
bool jaune(QRgb c) { return qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) < 20; }

TEST(PolicesQt, FreeSerifPorteLesSeptSilences) {
  application();
  const QFont f = CanevasQt::police_qt("Guitar Pro", 20);
  const QRawFont brute = QRawFont::fromFont(f);
  ASSERT_TRUE(brute.isValid());
  EXPECT_EQ(brute.familyName(), "FreeSerif");
  for (char32_t u = 0x1D13B; u <= 0x1D141; ++u)
    EXPECT_TRUE(brute.supportsCharacter(u)) << std::hex << static_cast<unsigned>(u);
  EXPECT_EQ(CanevasQt::texte_glyphes("P."), QString::fromUcs4(U"\U0001D13D.", 2));
  EXPECT_EQ(CanevasQt::texte_glyphes("A"), QString::fromUcs4(U"\U0001D13B", 1));
  EXPECT_EQ(CanevasQt::texte_glyphes(" "), " ");

  EXPECT_EQ(CanevasQt::pixels_pour_points(8), 11);
  const QFont texte = CanevasQt::police_qt("MS Sans Serif", 8);
  EXPECT_EQ(texte.pixelSize(), 11);
  const QString famille = QRawFont::fromFont(texte).familyName();
  EXPECT_TRUE(famille == "MS Sans Serif" || famille == "DejaVu Sans") << famille.toStdString();
}

class RenduTest : public ::testing::Test {
 protected:
  void SetUp() override {
    application();
    reinitialiser_etat();
    nouveau_document();
    image = QImage(872, 566, QImage::Format_RGB32);
    image.fill(couleur_qt(clBtnFace));
  }
  void TearDown() override { reinitialiser_etat(); }

  void peindre() {
    QPainter painter(&image);
    CanevasQt canevas(painter);
    canevas_courant = &canevas;
    initialiser_canevas(canevas);
    piste_1->dessiner(50, 100);
    canevas_courant = nullptr;
  }

  int compter(int x0, int y0, int x1, int y1, bool (*test)(QRgb)) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (test(image.pixel(x, y))) ++n;
    return n;
  }

  FenetreTest fenetre;
  QImage image;
};

TEST_F(RenduTest, LignesFondJauneEtSilence) {
  // Packet 1: fret 5 on the selected note; packet 2: a rest.
  Cmesure* m = piste_1->Get_Mesure(1);
  m->Get_Paquet(1)->Get_Note(1)->Set_Texte("5");
  CPaquet* silence = m->ajouterPaquet("N");
  for (int s = 1; s <= 6; ++s) silence->ajouterNote(s, "");
  peindre();

  // a string line, away from the texts
  for (int y : {106, 118, 130, 142, 154, 166}) EXPECT_TRUE(sombre(image.pixel(500, y))) << y;
  EXPECT_FALSE(sombre(image.pixel(500, 112)));
  EXPECT_FALSE(sombre(image.pixel(840, 106)));  // past the margin

  // the current note's text on yellow, its top-left corner at (80, 100)
  EXPECT_GT(compter(80, 100, 88, 111, jaune), 20);
  EXPECT_GT(compter(80, 100, 88, 111, sombre), 3);  // the digit's ink
  EXPECT_EQ(compter(0, 0, 872, 98, jaune), 0);

  // the rest's ink (red: two quarters leave the measure incomplete), off the lines
  const int x = silence->Get_X();
  ASSERT_EQ(x, 96);
  auto encre_du_silence = [&] {
    int n = 0;
    for (int y = 96; y < 170; ++y) {
      if (y >= 106 && (y - 106) % 12 == 0) continue;
      n += compter(x, y, x + 30, y + 1, encre);
    }
    return n;
  };
  EXPECT_GT(encre_du_silence(), 15);

  // a code without a glyph leaves the place bare
  silence->Set_Duree("inconnu");
  image.fill(couleur_qt(clBtnFace));
  peindre();
  EXPECT_EQ(encre_du_silence(), 0);
}

}  // namespace
