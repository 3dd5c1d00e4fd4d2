#pragma once
// From Qt key events to the key codes of the key handler (touche_enfoncee), and the
// application-level filter that shows every key to the main window first.
#include <QObject>

#include "editor/entrees.h"

class QKeyEvent;

// The key code of a key event, 0 for a key without one (it still goes to the
// handler, which then only repaints). Keypad keys are told apart by Num Lock, not by
// what Qt calls them: with Num Lock on, Shift turns keypad 7 into a keypad Home, and
// that is still the digit 7.
int code_touche(const QKeyEvent& evenement);

// Num Lock as the key event saw it: from the native modifiers when the event carries
// a native key symbol, else from the key itself (a keypad digit means it is on).
bool verrouillage_numerique(const QKeyEvent& evenement);

Modificateurs modificateurs_touche(const QKeyEvent& evenement);

// Calls touche_enfoncee for every key press aimed at the main window (Form1) or one
// of its controls, once, before the control gets it. It never consumes the key.
// Menu shortcuts come first: Qt offers them the key (ShortcutOverride) before any
// key press exists, and a key that runs a shortcut never becomes a key press.
class FiltreClavier : public QObject {
 public:
  explicit FiltreClavier(QObject* parent = nullptr) : QObject(parent) {}

 protected:
  bool eventFilter(QObject* objet, QEvent* evenement) override;
};
