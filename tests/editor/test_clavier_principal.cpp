// Frets from the main keyboard's digit row: the translation to keypad keys, the
// two-digit frets and what breaks them, and the physical keys of both layouts.
#include <gtest/gtest.h>

#include <QInputDevice>
#include <QKeyEvent>
#include <string>
#include <vector>

#include "editor/clavier_principal.h"

namespace {

struct Frappe {
  int chiffre;  // -1: another key, with code
  int code = 0;
  Modificateurs mods = {};
  std::int64_t ms = 0;
  int note = 1;  // which note is current
  bool repetition = false;
};

// The fret each key press writes, as the keypad rule makes it from the translated
// key ("" for a key that writes none).
std::vector<std::string> frettes(const std::vector<Frappe>& frappes) {
  SaisieChiffres saisie;
  std::vector<std::string> resultat;
  const int notes[3] = {0, 0, 0};
  for (const Frappe& f : frappes) {
    const ToucheTraduite t = saisie.traduire(f.chiffre < 0 ? f.code : VK_0 + f.chiffre, f.mods, f.chiffre, f.repetition,
                                             f.ms, &notes[f.note]);
    if (t.code < VK_NUMPAD0 || t.code > VK_NUMPAD0 + 9) {
      resultat.push_back(t.code == (f.chiffre < 0 ? f.code : VK_0 + f.chiffre) ? "" : "?");
      continue;
    }
    const std::string d(1, static_cast<char>('0' + t.code - VK_NUMPAD0));
    resultat.push_back(t.mods.alt ? "2" + d : t.mods.ctrl ? "1" + d : d);
  }
  return resultat;
}

TEST(SaisieChiffres, UnOuDeuxChiffres) {
  const Modificateurs maj{true, false, false}, ctrl{false, true, false}, alt{false, false, true};
  struct Cas {
    const char* nom;
    std::vector<Frappe> frappes;
    std::vector<std::string> attendu;
  };
  const Cas cas[] = {
      {"un chiffre", {{7}}, {"7"}},
      {"Ctrl et Alt comme au pave", {{7, 0, ctrl}, {7, 0, alt}, {7, 0, {false, true, true}}}, {"17", "27", "27"}},
      {"1 puis 2 vite : 12", {{1, 0, {}, 0}, {2, 0, {}, 300}}, {"1", "12"}},
      {"2 puis 9 : 29", {{2, 0, {}, 0}, {9, 0, {}, 100}}, {"2", "29"}},
      {"1 puis 0 : 10", {{1, 0, {}, 0}, {0, 0, {}, 100}}, {"1", "10"}},
      {"3 puis 5 : deux notes", {{3, 0, {}, 0}, {5, 0, {}, 100}}, {"3", "5"}},
      {"pas au-dela de 29", {{2, 0, {}, 0}, {9, 0, {}, 100}, {3, 0, {}, 0}, {0, 0, {}, 50}}, {"2", "29", "3", "0"}},
      {"trois chiffres : 12 puis 3", {{1, 0, {}, 0}, {2, 0, {}, 100}, {3, 0, {}, 200}}, {"1", "12", "3"}},
      {"delai juste tenu", {{1, 0, {}, 0}, {2, 0, {}, DELAI_DEUX_CHIFFRES_MS}}, {"1", "12"}},
      {"trop lent", {{1, 0, {}, 0}, {2, 0, {}, DELAI_DEUX_CHIFFRES_MS + 1}}, {"1", "2"}},
      {"Maj (AZERTY) ne gene pas",
       {{-1, VK_SHIFT, maj, 0}, {1, 0, maj, 10}, {-1, VK_SHIFT, maj, 200}, {2, 0, maj, 250}},
       {"", "1", "", "12"}},
      {"une autre touche entre les deux", {{1, 0, {}, 0}, {-1, VK_DOWN, {}, 50}, {2, 0, {}, 100}}, {"1", "", "2"}},
      {"une autre note", {{1, 0, {}, 0, 1}, {2, 0, {}, 100, 2}}, {"1", "2"}},
      {"Ctrl sur le second : la regle du pave", {{1, 0, {}, 0}, {2, 0, ctrl, 100}}, {"1", "12"}},
      {"Ctrl sur le premier n'attend pas de second", {{1, 0, ctrl, 0}, {2, 0, {}, 100}}, {"11", "2"}},
      {"repetition d'une touche tenue",
       {{1, 0, {}, 0}, {1, 0, {}, 500, 1, true}, {1, 0, {}, 530, 1, true}},
       {"1", "1", "1"}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    EXPECT_EQ(frettes(c.frappes), c.attendu);
  }
}

TEST(SaisieChiffres, ToucheDeLaRangeeDesChiffres) {
  // xkb key codes 10..19 are the digit row wherever the layout puts its signs:
  // AZERTY's "&" without Shift is still the key 1.
  struct Cas {
    int cle;
    quint32 physique;
    Qt::KeyboardModifiers mods;
    int chiffre;
  };
  const Cas cas[] = {
      {Qt::Key_1, 10, {}, 1},
      {Qt::Key_Ampersand, 10, {}, 1},
      {Qt::Key_1, 10, Qt::ShiftModifier, 1},
      {Qt::Key_Agrave, 19, {}, 0},
      {Qt::Key_9, 18, {}, 9},
      {Qt::Key_A, 24, {}, -1},
      {Qt::Key_Minus, 20, {}, -1},
      {Qt::Key_7, 79, Qt::KeypadModifier, -1},  // the keypad is the keypad's
      {Qt::Key_5, 0, {}, 5},                    // no native key code: Qt's name
      {Qt::Key_Eacute, 0, {}, -1},
  };
  // A keyboard of our own: without an application, Qt's default one would outlive the test.
  const QInputDevice clavier("clavier d'essai", 1, QInputDevice::DeviceType::Keyboard);
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.physique);
    const QKeyEvent e(QEvent::KeyPress, c.cle, c.mods, c.physique, 0, 0, QString(), false, 1, &clavier);
    EXPECT_EQ(chiffre_clavier_principal(e), c.chiffre);
  }
}

}  // namespace
