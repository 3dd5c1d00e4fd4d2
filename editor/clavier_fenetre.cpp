#include "editor/clavier_fenetre.h"

#include <QApplication>
#include <QEvent>
#include <QMenuBar>
#include <QProxyStyle>
#include <QTimer>
#include <QWidget>

#include "editor/main.h"
#include "platform/fenetre.h"

namespace {

// Alt alone does not open the menu bar's keyboard navigation.
class StyleSansAltMenu : public QProxyStyle {
 public:
  int styleHint(StyleHint indice, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* retour) const override {
    if (indice == QStyle::SH_MenuBar_AltKeyNavigation) return 0;
    return QProxyStyle::styleHint(indice, option, widget, retour);
  }
};

// The menu bar takes the focus when a menu is left with Escape (keyboard navigation
// of the bar): once no menu is open any more, the focus goes back to the tablature,
// which also ends that navigation.
class RetourDepuisMenu : public QObject {
 public:
  explicit RetourDepuisMenu(QMenuBar* barre) : QObject(barre), barre_(barre) {}

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::FocusIn) {
      QTimer::singleShot(0, barre_, [barre = barre_] {
        if (barre->hasFocus() && !QApplication::activePopupWidget()) rendre_clavier();
      });
    }
    return false;
  }

 private:
  QMenuBar* barre_;
};

}  // namespace

void garder_clavier(TForm1& fenetre) {
  QMenuBar* barre = fenetre.menuBar();
  auto* style = new StyleSansAltMenu;
  style->setParent(barre);
  barre->setStyle(style);
  barre->installEventFilter(new RetourDepuisMenu(barre));
  fenetre.zone->setFocusPolicy(Qt::StrongFocus);
  fenetre.zone->setFocus(Qt::OtherFocusReason);
}

void rendre_clavier() {
  auto* fenetre = dynamic_cast<TForm1*>(Form1);
  if (!fenetre) return;
  if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return;
  if (!fenetre->isActiveWindow() && fenetre->isVisible()) fenetre->activateWindow();
  fenetre->zone->setFocus(Qt::OtherFocusReason);
}
