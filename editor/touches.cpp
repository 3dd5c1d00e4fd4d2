#include "editor/touches.h"

#include <QKeyEvent>
#include <QMenuBar>
#include <QWidget>
#include <exception>

#include "document/historique.h"
#include "editor/clavier_principal.h"
#include "platform/fenetre.h"
#include "platform/message.h"

namespace {

enum class Pave { non, oui, indifferent };           // the key comes from the keypad
enum class VerrNum { indifferent, actif, inactif };  // Num Lock state the row needs

// xkb key code of the key right of "," on a PC keyboard: "." on US layouts.
constexpr quint32 XKB_TOUCHE_POINT = 60;

// Qt keys qt_premier..qt_dernier give the codes code_premier.. in the same order.
struct Correspondance {
  int qt_premier;
  int qt_dernier;
  Pave pave;
  VerrNum verr;
  int code_premier;
  // The physical key (the xkb key code Qt gives as native scan code) the row is
  // for; 0 for any.
  quint32 touche_physique = 0;
};

// The one table from Qt keys to key codes; the first matching row wins. The keypad
// rows come in pairs: Qt names a keypad key by what X11 or Wayland made of it (a digit
// or a movement, depending on Num Lock and Shift), and the Num Lock state alone
// decides, as it does for the key codes.
constexpr Correspondance TABLE[] = {
    // Keypad with Num Lock on: digits, also when Shift made them movements.
    {Qt::Key_0, Qt::Key_9, Pave::oui, VerrNum::actif, VK_NUMPAD0},
    {Qt::Key_Insert, Qt::Key_Insert, Pave::oui, VerrNum::actif, VK_NUMPAD0},
    {Qt::Key_End, Qt::Key_End, Pave::oui, VerrNum::actif, VK_NUMPAD0 + 1},
    {Qt::Key_Down, Qt::Key_Down, Pave::oui, VerrNum::actif, VK_NUMPAD0 + 2},
    {Qt::Key_PageDown, Qt::Key_PageDown, Pave::oui, VerrNum::actif, VK_NUMPAD0 + 3},
    {Qt::Key_Left, Qt::Key_Left, Pave::oui, VerrNum::actif, VK_NUMPAD0 + 4},
    {Qt::Key_Clear, Qt::Key_Clear, Pave::oui, VerrNum::actif, VK_NUMPAD0 + 5},
    {Qt::Key_Right, Qt::Key_Right, Pave::oui, VerrNum::actif, VK_NUMPAD0 + 6},
    {Qt::Key_Home, Qt::Key_Home, Pave::oui, VerrNum::actif, VK_NUMPAD0 + 7},
    {Qt::Key_Up, Qt::Key_Up, Pave::oui, VerrNum::actif, VK_NUMPAD0 + 8},
    {Qt::Key_PageUp, Qt::Key_PageUp, Pave::oui, VerrNum::actif, VK_NUMPAD0 + 9},
    {Qt::Key_Period, Qt::Key_Period, Pave::oui, VerrNum::actif, VK_DECIMAL},
    {Qt::Key_Comma, Qt::Key_Comma, Pave::oui, VerrNum::actif, VK_DECIMAL},
    {Qt::Key_Delete, Qt::Key_Delete, Pave::oui, VerrNum::actif, VK_DECIMAL},
    // Keypad with Num Lock off: movements, also when Shift made them digits.
    {Qt::Key_0, Qt::Key_0, Pave::oui, VerrNum::inactif, VK_INSERT},
    {Qt::Key_1, Qt::Key_1, Pave::oui, VerrNum::inactif, VK_END},
    {Qt::Key_2, Qt::Key_2, Pave::oui, VerrNum::inactif, VK_DOWN},
    {Qt::Key_3, Qt::Key_3, Pave::oui, VerrNum::inactif, VK_NEXT},
    {Qt::Key_4, Qt::Key_4, Pave::oui, VerrNum::inactif, VK_LEFT},
    {Qt::Key_5, Qt::Key_5, Pave::oui, VerrNum::inactif, VK_CLEAR},
    {Qt::Key_6, Qt::Key_6, Pave::oui, VerrNum::inactif, VK_RIGHT},
    {Qt::Key_7, Qt::Key_7, Pave::oui, VerrNum::inactif, VK_HOME},
    {Qt::Key_8, Qt::Key_8, Pave::oui, VerrNum::inactif, VK_UP},
    {Qt::Key_9, Qt::Key_9, Pave::oui, VerrNum::inactif, VK_PRIOR},
    {Qt::Key_Period, Qt::Key_Period, Pave::oui, VerrNum::inactif, VK_DELETE},
    {Qt::Key_Comma, Qt::Key_Comma, Pave::oui, VerrNum::inactif, VK_DELETE},
    {Qt::Key_Clear, Qt::Key_Clear, Pave::oui, VerrNum::inactif, VK_CLEAR},
    // The keypad's operators, whatever Num Lock.
    {Qt::Key_Asterisk, Qt::Key_Asterisk, Pave::oui, VerrNum::indifferent, VK_MULTIPLY},
    {Qt::Key_Plus, Qt::Key_Plus, Pave::oui, VerrNum::indifferent, VK_ADD},
    {Qt::Key_Minus, Qt::Key_Minus, Pave::oui, VerrNum::indifferent, VK_SUBTRACT},
    {Qt::Key_Slash, Qt::Key_Slash, Pave::oui, VerrNum::indifferent, VK_DIVIDE},
    {Qt::Key_Enter, Qt::Key_Enter, Pave::indifferent, VerrNum::indifferent, VK_RETURN},
    // Movements of the keypad with Num Lock off and of the main keyboard (Left, Up,
    // Right and Down follow each other in both).
    {Qt::Key_PageUp, Qt::Key_PageUp, Pave::indifferent, VerrNum::indifferent, VK_PRIOR},
    {Qt::Key_PageDown, Qt::Key_PageDown, Pave::indifferent, VerrNum::indifferent, VK_NEXT},
    {Qt::Key_End, Qt::Key_End, Pave::indifferent, VerrNum::indifferent, VK_END},
    {Qt::Key_Home, Qt::Key_Home, Pave::indifferent, VerrNum::indifferent, VK_HOME},
    {Qt::Key_Left, Qt::Key_Down, Pave::indifferent, VerrNum::indifferent, VK_LEFT},
    {Qt::Key_Insert, Qt::Key_Insert, Pave::indifferent, VerrNum::indifferent, VK_INSERT},
    {Qt::Key_Delete, Qt::Key_Delete, Pave::indifferent, VerrNum::indifferent, VK_DELETE},
    // Main keyboard.
    {Qt::Key_Backspace, Qt::Key_Backspace, Pave::non, VerrNum::indifferent, 8},
    {Qt::Key_Tab, Qt::Key_Tab, Pave::non, VerrNum::indifferent, 9},
    {Qt::Key_Backtab, Qt::Key_Backtab, Pave::non, VerrNum::indifferent, 9},
    {Qt::Key_Return, Qt::Key_Return, Pave::non, VerrNum::indifferent, VK_RETURN},
    {Qt::Key_Shift, Qt::Key_Shift, Pave::indifferent, VerrNum::indifferent, VK_SHIFT},
    {Qt::Key_Control, Qt::Key_Control, Pave::indifferent, VerrNum::indifferent, VK_CONTROL},
    {Qt::Key_Alt, Qt::Key_Alt, Pave::indifferent, VerrNum::indifferent, VK_MENU},
    {Qt::Key_Escape, Qt::Key_Escape, Pave::indifferent, VerrNum::indifferent, VK_ESCAPE},
    {Qt::Key_Space, Qt::Key_Space, Pave::indifferent, VerrNum::indifferent, VK_SPACE},
    {Qt::Key_0, Qt::Key_9, Pave::non, VerrNum::indifferent, VK_0},
    {Qt::Key_A, Qt::Key_Z, Pave::non, VerrNum::indifferent, 'A'},
    {Qt::Key_F1, Qt::Key_F24, Pave::indifferent, VerrNum::indifferent, VK_F1},
    {Qt::Key_Plus, Qt::Key_Plus, Pave::non, VerrNum::indifferent, VK_OEM_PLUS},
    {Qt::Key_Equal, Qt::Key_Equal, Pave::non, VerrNum::indifferent, VK_OEM_PLUS},
    {Qt::Key_Comma, Qt::Key_Comma, Pave::non, VerrNum::indifferent, VK_OEM_COMMA},
    {Qt::Key_Minus, Qt::Key_Minus, Pave::non, VerrNum::indifferent, VK_OEM_MINUS},
    // "." of the main keyboard, wherever the layout puts it (Shift+";" in French).
    {Qt::Key_Period, Qt::Key_Period, Pave::non, VerrNum::indifferent, VK_OEM_PERIOD},
    // ... and the period key itself when Shift makes it ">" (US and similar layouts).
    {Qt::Key_Greater, Qt::Key_Greater, Pave::non, VerrNum::indifferent, VK_OEM_PERIOD, XKB_TOUCHE_POINT},
};

// X11 and Wayland both hand the xkb key symbol over as the native virtual key.
constexpr quint32 XK_KP_PREMIER = 0xff80;  // XK_KP_Space
constexpr quint32 XK_KP_DERNIER = 0xffbd;  // XK_KP_Equal
// Num Lock is Mod2 in the X11 state and in the xkb modifier mask of Wayland.
constexpr quint32 MOD2_NUM_LOCK = 0x10;

bool chiffre_qt(int k) { return k >= Qt::Key_0 && k <= Qt::Key_9; }

}  // namespace

bool verrouillage_numerique(const QKeyEvent& e) {
  const quint32 symbole = e.nativeVirtualKey();
  if (symbole >= XK_KP_PREMIER && symbole <= XK_KP_DERNIER) return (e.nativeModifiers() & MOD2_NUM_LOCK) != 0;
  // A key event made without native fields (another platform, a test): Qt's own
  // name of the keypad key is all there is.
  const int k = e.key();
  return chiffre_qt(k) || k == Qt::Key_Period || k == Qt::Key_Comma;
}

int code_touche(const QKeyEvent& e) {
  const int k = e.key();
  const bool pave = e.modifiers().testFlag(Qt::KeypadModifier);
  const bool verr = pave && verrouillage_numerique(e);
  for (const Correspondance& c : TABLE) {
    if (k < c.qt_premier || k > c.qt_dernier) continue;
    if (c.pave == Pave::oui && !pave) continue;
    if (c.pave == Pave::non && pave) continue;
    if (c.verr == VerrNum::actif && !verr) continue;
    if (c.verr == VerrNum::inactif && verr) continue;
    if (c.touche_physique != 0 && e.nativeScanCode() != c.touche_physique) continue;
    return c.code_premier + (k - c.qt_premier);
  }
  return 0;
}

Modificateurs modificateurs_touche(const QKeyEvent& e) {
  const Qt::KeyboardModifiers m = e.modifiers();
  return Modificateurs{m.testFlag(Qt::ShiftModifier), m.testFlag(Qt::ControlModifier), m.testFlag(Qt::AltModifier)};
}

bool FiltreClavier::eventFilter(QObject* objet, QEvent* evenement) {
  if (evenement->type() != QEvent::KeyPress || !objet->isWidgetType()) return false;
  auto* principale = dynamic_cast<QWidget*>(Form1);
  if (!principale) return false;
  // A key press goes to the window's focused control (the window itself when none has
  // the focus) and then climbs to its parents: only its first receiver counts. Keys
  // of dialogs, message boxes and open menus are theirs alone.
  auto* widget = static_cast<QWidget*>(objet);
  QWidget* destinataire = principale->focusWidget() ? principale->focusWidget() : principale;
  // Walking the menu bar with the keys (after Alt) is the menu's business.
  if (widget != destinataire || qobject_cast<QMenuBar*>(widget)) return false;
  auto* touche = static_cast<QKeyEvent*>(evenement);
  CommandeHistorique commande;  // what the key changes is one step to undo
  try {
    transmettre_touche(*touche);  // the digit row too, when the user asked for it
  } catch (const std::exception& erreur) {
    // Nothing may leave an event filter: this is the general error handler's message.
    afficher_message(erreur.what());
  }
  return false;  // the control gets the key afterwards
}

QObject* creer_filtre_clavier(QObject* parent) {
  // The caller installs it on the application: installed on a widget as well, that
  // widget's keys would be handled twice.
  return new FiltreClavier(parent);
}
