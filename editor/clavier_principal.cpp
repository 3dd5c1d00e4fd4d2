#include "editor/clavier_principal.h"

#include <QKeyEvent>
#include <chrono>

#include "document/etat.h"
#include "editor/touches.h"

bool saisie_clavier_principal = false;

namespace {

// xkb key codes of the digit row on a PC keyboard: "1" is 10, ..., "9" is 18, "0" 19,
// whatever the layout prints on them.
constexpr quint32 XKB_CHIFFRE_1 = 10;
constexpr quint32 XKB_CHIFFRE_0 = 19;

bool touche_modificatrice(int code) { return code == VK_SHIFT || code == VK_CONTROL || code == VK_MENU; }

SaisieChiffres saisie;

}  // namespace

int chiffre_clavier_principal(const QKeyEvent& e) {
  if (e.modifiers().testFlag(Qt::KeypadModifier)) return -1;
  const quint32 physique = e.nativeScanCode();
  if (physique != 0) {
    if (physique < XKB_CHIFFRE_1 || physique > XKB_CHIFFRE_0) return -1;
    return physique == XKB_CHIFFRE_0 ? 0 : static_cast<int>(physique - XKB_CHIFFRE_1) + 1;
  }
  // An event without native fields (another platform, a test).
  const int k = e.key();
  return k >= Qt::Key_0 && k <= Qt::Key_9 ? k - Qt::Key_0 : -1;
}

ToucheTraduite SaisieChiffres::traduire(int code, Modificateurs mods, int chiffre, bool repetition,
                                        std::int64_t instant_ms, const void* note) {
  if (chiffre < 0) {
    if (!touche_modificatrice(code)) oublier();
    return {code, mods};
  }
  const ToucheTraduite pave{VK_NUMPAD0 + chiffre, mods};
  if (mods.ctrl || mods.alt || repetition) {
    oublier();
    return pave;
  }
  const int premier = en_attente_;
  oublier();
  if (premier >= 1 && note == note_ && instant_ms - instant_ <= DELAI_DEUX_CHIFFRES_MS &&
      10 * premier + chiffre <= 29) {
    ToucheTraduite dizaine = pave;
    (premier == 1 ? dizaine.mods.ctrl : dizaine.mods.alt) = true;
    return dizaine;
  }
  if (chiffre == 1 || chiffre == 2) {
    en_attente_ = chiffre;
    instant_ = instant_ms;
    note_ = note;
  }
  return pave;
}

void transmettre_touche(const QKeyEvent& e) {
  const int code = code_touche(e);
  const Modificateurs mods = modificateurs_touche(e);
  if (!saisie_clavier_principal) {
    saisie.oublier();
    touche_enfoncee(code, mods);
    return;
  }
  // The X server's time of the key when there is one: it is what the user typed to.
  std::int64_t instant = static_cast<std::int64_t>(e.timestamp());
  if (instant == 0)
    instant = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                  .count();
  const ToucheTraduite t =
      saisie.traduire(code, mods, chiffre_clavier_principal(e), e.isAutoRepeat(), instant, note_courante);
  touche_enfoncee(t.code, t.mods);
}
