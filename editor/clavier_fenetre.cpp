#include "editor/clavier_fenetre.h"

#include <QApplication>
#include <QEvent>
#include <QMenuBar>
#include <QProxyStyle>
#include <QSet>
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
        auto* fenetre = qobject_cast<TForm1*>(barre->window());
        if (fenetre && barre->hasFocus() && !QApplication::activePopupWidget()) rendre_clavier(*fenetre);
      });
    }
    return false;
  }

 private:
  QMenuBar* barre_;
};

// A window of ours that had the keyboard (a dialog, a message box, the help) and
// closes hands it back to the tablature: without a window manager nobody else would,
// and X would leave the focus on the root window. Windows shown without taking the
// keyboard (notices) never had it, so closing them takes nothing from another program.
class RetourApresFenetre : public QObject {
 public:
  explicit RetourApresFenetre(TForm1& fenetre) : QObject(&fenetre), fenetre_(fenetre) {}

 protected:
  bool eventFilter(QObject* objet, QEvent* e) override {
    if (!objet->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(objet);
    // (Main windows, this one or another, are not dialogs of this one.)
    if (!w->isWindow() || qobject_cast<TForm1*>(w) || w->windowType() == Qt::Popup) return false;
    if (e->type() == QEvent::Show) {
      actives_.remove(w);  // a new showing (or a new window where an old one was)
    } else if (e->type() == QEvent::WindowActivate) {
      actives_.insert(w);
    } else if (e->type() == QEvent::Hide) {
      // By the time a window is hidden Qt has already taken its activation away.
      if (actives_.remove(w)) QTimer::singleShot(0, this, [this] { rendre_clavier(fenetre_); });
    }
    return false;
  }

 private:
  TForm1& fenetre_;
  QSet<QWidget*> actives_;  // windows of ours that have had the keyboard since shown
};

}  // namespace

void garder_clavier(TForm1& fenetre) {
  qApp->installEventFilter(new RetourApresFenetre(fenetre));
  QMenuBar* barre = fenetre.menuBar();
  auto* style = new StyleSansAltMenu;
  style->setParent(barre);
  barre->setStyle(style);
  barre->installEventFilter(new RetourDepuisMenu(barre));
  fenetre.zone->setFocusPolicy(Qt::StrongFocus);
  fenetre.zone->setFocus(Qt::OtherFocusReason);
}

void rendre_clavier(TForm1& fenetre) {
  if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return;
  if (!fenetre.isActiveWindow() && fenetre.isVisible()) fenetre.activateWindow();
  fenetre.zone->setFocus(Qt::OtherFocusReason);
}

void rendre_clavier() {
  if (auto* fenetre = dynamic_cast<TForm1*>(Form1)) rendre_clavier(*fenetre);
}
