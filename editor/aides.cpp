/*
 * Connects the practice aids, the main keyboard input option and the help and about items to the
 * main window. Each option lives in three places that case_a_cocher keeps in step: the saved
 * setting, a shared bool read elsewhere, and the check mark. The setting is read once, at
 * installation; from then on a toggle writes the bool and the setting together. Menus and actions
 * are looked up by object name, and a part whose item is not found is skipped.
 */
#include "editor/aides.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>

#include "editor/a_propos.h"
#include "editor/aide.h"
#include "editor/clavier_principal.h"
#include "editor/main.h"
#include "sound/pratique.h"

namespace {

// Returned as a prvalue, which C++17 builds in place: a QSettings cannot be copied or moved. A
// fresh object is made for each read or write.
QSettings reglages() { return QSettings(QStringLiteral("Corvane"), QStringLiteral("Corvane")); }

// A check item that keeps *choix and the setting cle as it is checked.
void case_a_cocher(TForm1& fenetre, QAction* action, const char* cle, bool* choix) {
  // Callers pass the result of findChild directly, which is null when no action has that name.
  if (!action) return;
  *choix = reglages().value(cle, false).toBool();
  action->setCheckable(true);
  // Set before the connection below, so restoring the state does not write the setting back. The
  // handler keeps the pointers cle and choix, so both must outlive the window's actions.
  action->setChecked(*choix);
  QObject::connect(action, &QAction::toggled, &fenetre, [cle, choix](bool coche) {
    proteger([&] {
      *choix = coche;
      reglages().setValue(cle, coche);
    });
  });
}

}  // namespace

void installer_aides(TForm1& fenetre) {
  // Installed, the window takes the menu entry's icon, and Wayland ties it to that entry.
  if (QGuiApplication::desktopFileName().isEmpty()) QGuiApplication::setDesktopFileName("corvane");
  // An icon already set for the application is left alone.
  if (QApplication::windowIcon().isNull()) fenetre.setWindowIcon(QIcon::fromTheme("corvane"));

  QMenu* son = fenetre.findChild<QMenu*>("Son1");
  QMenu* reglage = fenetre.findChild<QMenu*>("Rglage1");
  // The metronome item is looked up in the whole window, yet it too is set up only when the Son1
  // menu exists.
  if (son) {
    case_a_cocher(fenetre, fenetre.findChild<QAction*>("Mtronome1"), CLE_METRONOME, &aides_pratique.metronome);
    case_a_cocher(fenetre, fenetre.ajouter_action(son, "Decompte1", "Décompte", {}), CLE_DECOMPTE,
                  &aides_pratique.decompte);
    case_a_cocher(fenetre, fenetre.ajouter_action(son, "Boucle1", "Boucle", {}), CLE_BOUCLE, &aides_pratique.boucle);
  }
  if (reglage)
    case_a_cocher(fenetre,
                  fenetre.ajouter_action(reglage, "SaisieClavierPrincipal1", "Saisie au clavier principal", {}),
                  CLE_CLAVIER_PRINCIPAL, &saisie_clavier_principal);

  if (QAction* aide = fenetre.findChild<QAction*>("AideCorvane1")) {
    QObject::connect(aide, &QAction::triggered, &fenetre,
                     [&fenetre] { proteger([&] { montrer_aide(&fenetre, fenetre.menuBar()); }); });
    // F1 belongs to the window, not to the designed item, which shows no shortcut.
    auto* f1 = new QAction("Aide Corvane", &fenetre);
    f1->setObjectName("AideF1");
    f1->setShortcut(QKeySequence(Qt::Key_F1));
    // menus_aide reads this property to list F1 beside the help item.
    f1->setProperty("raccourci_de", aide->objectName());
    // F1 triggers the menu item instead of opening the help itself, so both take the same path.
    QObject::connect(f1, &QAction::triggered, aide, &QAction::trigger);
    // A shortcut works only once its action belongs to a widget; being a child of the window is
    // not enough.
    fenetre.addAction(f1);
  }
  if (QAction* a_propos = fenetre.findChild<QAction*>("APropos1"))
    QObject::connect(a_propos, &QAction::triggered, &fenetre,
                     [&fenetre] { proteger([&] { montrer_a_propos(&fenetre); }); });
}
