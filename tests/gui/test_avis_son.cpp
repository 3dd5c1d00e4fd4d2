// The notice that playback has no sound, in the real window: its text, once, and
// the keyboard left where it was.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>
#include <QWindow>

#include "editor/commandes_edition.h"
#include "fenetre_essai.h"
#include "sound/LittleMidi.h"

namespace {

QLabel* avis(TForm1& fenetre) { return fenetre.findChild<QLabel*>("avis_son"); }

// Keypad 7 with Num Lock on, as X11 sends it.
void pave_7(TForm1& fenetre) {
  QKeyEvent e(QEvent::KeyPress, Qt::Key_7, Qt::KeypadModifier, 79, 0xffb7, 0x10);
  QApplication::sendEvent(fenetre.windowHandle(), &e);
}

TEST_F(FenetreReelle, SansSonLaLectureLeDitDansLaFenetreSansPrendreLeClavier) {
  ouvrir();
  fenetre->FormActivate();
  ASSERT_NE(avis(*fenetre), nullptr);
  EXPECT_FALSE(avis(*fenetre)->isVisible());
  sortie->texte_erreur = "Serveur de son arrêté";
  sortie->code_etat = 7;
  QWidget* focus = QApplication::focusWidget();

  fenetre->SpeedButtononClick();
  QLabel* a = avis(*fenetre);
  EXPECT_TRUE(a->isVisible());
  EXPECT_EQ(a->text().toStdString(), "Pas de son : Serveur de son arrêté (7)");
  EXPECT_FALSE(a->isWindow());
  EXPECT_EQ(QApplication::focusWidget(), focus);
  pave_7(*fenetre);
  EXPECT_EQ(note_courante->Get_Texte(), "7");

  // Gone after a while; the next start says nothing more.
  a->hide();
  fenetre->SpeedButtonoffClick();
  fenetre->SpeedButtononClick();
  EXPECT_FALSE(a->isVisible());
  // Sound back, then lost again: said again.
  fenetre->SpeedButtonoffClick();
  sortie->code_etat = 0;
  fenetre->SpeedButtonoffClick();
  sortie->code_etat = 7;
  fenetre->SpeedButtononClick();
  EXPECT_TRUE(a->isVisible());
  EXPECT_TRUE(messages.messages.empty());  // never a message box
}

TEST_F(FenetreReelle, AvecDuSonPasDAvis) {
  ouvrir();
  fenetre->FormActivate();
  fenetre->SpeedButtononClick();
  EXPECT_FALSE(avis(*fenetre)->isVisible());
}

}  // namespace
