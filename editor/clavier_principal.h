#pragma once
// Frets from the digit row of the main keyboard, for laptops without a keypad: the
// digit keys act as the keypad's (Ctrl and Alt give the tens as there), and two
// digits typed in quick succession on one note give a two-digit fret up to 29.
// The keys are taken by their place on the keyboard, so French AZERTY (digits with
// Shift) and QWERTY work alike. Off unless the user turns it on.
#include <cstdint>

#include "editor/entrees.h"

class QKeyEvent;

extern bool saisie_clavier_principal;

// Two digits at most this far apart make one fret.
inline constexpr std::int64_t DELAI_DEUX_CHIFFRES_MS = 600;

struct ToucheTraduite {
  int code;
  Modificateurs mods;
};

// The digit of a key of the main keyboard's digit row, -1 for any other key: by its
// xkb key code when the event has one, else by Qt's name of the key.
int chiffre_clavier_principal(const QKeyEvent& evenement);

// What the key handler gets for a key press while the setting is on: a digit of
// the main keyboard becomes the keypad digit, and the second of two quick digits
// "1" or "2" then d on the same note becomes the keypad digit d with Ctrl or Alt
// ("1", "2" writes 1 then 12). chiffre is -1 for a key that is not a digit; a
// modifier alone (Shift before an AZERTY digit) leaves a first digit waiting; an
// automatic repeat is never a second digit.
class SaisieChiffres {
 public:
  ToucheTraduite traduire(int code, Modificateurs mods, int chiffre, bool repetition, std::int64_t instant_ms,
                          const void* note);
  void oublier() { en_attente_ = -1; }

 private:
  int en_attente_ = -1;  // a first digit 1 or 2 that may get a second one
  std::int64_t instant_ = 0;
  const void* note_ = nullptr;
};

// Hands a key press over to touche_enfoncee, through the digit row's translation
// when the setting is on; the main window's key filter calls it.
void transmettre_touche(const QKeyEvent& evenement);
