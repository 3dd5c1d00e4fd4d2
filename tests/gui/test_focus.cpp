// The keys stay with the tablature: once the tempo bar is hidden by a click, the
// arrows, Home and End move the selection again and never the tempo.
#include <QApplication>
#include <QMenuBar>
#include <QSlider>
#include <QTest>

#include "editor/test_edition_outils.h"
#include "fenetre_essai.h"

namespace {

class Focus : public FenetreReelle {
 protected:
  // Types a key as X would: to the control with the focus, the window when none.
  void taper(Qt::Key touche, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* cible = QApplication::focusWidget() ? QApplication::focusWidget() : fenetre.get();
    QTest::keyClick(cible, touche, mods);
  }
};

TEST_F(Focus, LaBarreDeTempoCacheeParUnClicRendLesTouchesALaSelection) {
  ouvrir();
  construire({"N N N N", "N N"}, {1, 2, 1});
  fenetre->tempo_menuClick();
  for (int i = 0; i < 5; ++i) taper(Qt::Key_Left);
  ASSERT_EQ(tempo, 115);
  EXPECT_EQ(position(), (Position{1, 2, 1}));  // the bar had the arrows

  QTest::mouseClick(fenetre->zone, Qt::LeftButton, {}, QPoint(500, 400));
  ASSERT_FALSE(fenetre->barre_tempo_visible());
  EXPECT_NE(QApplication::focusWidget(), fenetre->TrackBartempo);

  taper(Qt::Key_Right);
  EXPECT_EQ(position(), (Position{1, 3, 1}));
  taper(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(position(), (Position{2, 2, 1}));
  taper(Qt::Key_Home);
  EXPECT_EQ(position(), (Position{2, 1, 1}));
  taper(Qt::Key_PageUp);
  EXPECT_EQ(tempo, 115);
  EXPECT_EQ(fenetre->TrackBartempo->value(), 115);
}

TEST_F(Focus, LaZoneDeDessinALeClavierDesLeDepartEtEnSortantDuMenu) {
  ouvrir();
  EXPECT_EQ(fenetre->focusWidget(), fenetre->zone);
  // A menu left with Escape gives the focus to the menu bar for keyboard navigation;
  // it comes back once no menu is open.
  fenetre->menuBar()->setFocus(Qt::MenuBarFocusReason);
  QTRY_COMPARE(fenetre->focusWidget(), fenetre->zone);
}

}  // namespace
