// The help's key list held against the key handler itself: every key code and
// modifier combination that does something is in a row of the list, and every row
// stands only for combinations that do something.
#include <string>
#include <vector>

#include "editor/aide.h"
#include "editor/entrees.h"
#include "sound/lecture.h"
#include "test_edition_outils.h"

namespace {

bool convient(Modif m, bool tenu) { return m == Modif::indifferent || (m == Modif::avec) == tenu; }

const LigneTouche* ligne_pour(int code, Modificateurs mods) {
  for (const LigneTouche& l : touches_aide())
    if (code >= l.code_premier && code <= l.code_dernier && convient(l.ctrl, mods.ctrl) && convient(l.alt, mods.alt) &&
        convient(l.shift, mods.shift))
      return &l;
  return nullptr;
}

class AideTouches : public EditionTest {
 protected:
  // A state every key of the map changes: the middle packet of the middle measure,
  // a fret on another string of it, neither the first nor the last string current.
  void preparer() {
    if (en_lecture) arreter_lecture();
    construire({"N N N", "N N N", "N N N"}, {2, 2, 3});
    note_a({2, 2, 1})->Set_Texte("5");
    fenetre.bips = 0;
  }

  // What a key can change: the notes, durations and structure, the selection, the
  // playback flag and the beeps; not the caption or the repaint, which every key does.
  std::string etat() const {
    std::string t;
    for (int m = 1; m <= piste_courante->Get_NbrMesure(); ++m) {
      const Cmesure* mesure = piste_courante->Get_Mesure(m);
      for (int p = 1; p <= mesure->Get_NbrPaquet(); ++p) {
        const CPaquet* paquet = mesure->Get_Paquet(p);
        t += paquet->Get_Duree() + ":";
        for (int n = 1; n <= paquet->Get_NbrNote(); ++n) t += paquet->Get_Note(n)->Get_Texte() + ",";
      }
      t += "|";
    }
    const Position p = position();
    t += std::to_string(p.mesure) + "." + std::to_string(p.paquet) + "." + std::to_string(p.note);
    return t + (en_lecture ? " lecture" : "") + " bips " + std::to_string(fenetre.bips);
  }
};

TEST_F(AideTouches, LaListeDitCeQueFaitChaqueTouche) {
  int actives = 0;
  for (int code = 1; code < 256; ++code) {
    for (int m = 0; m < 8; ++m) {
      const Modificateurs mods{(m & 1) != 0, (m & 2) != 0, (m & 4) != 0};
      preparer();
      const std::string avant = etat();
      touche_enfoncee(code, mods);
      const bool agit = etat() != avant;
      const LigneTouche* ligne = ligne_pour(code, mods);
      SCOPED_TRACE("code " + std::to_string(code) + (mods.shift ? " Maj" : "") + (mods.ctrl ? " Ctrl" : "") +
                   (mods.alt ? " Alt" : ""));
      if (agit) {
        ++actives;
        EXPECT_NE(ligne, nullptr) << "a key that acts is missing from the help";
      } else {
        EXPECT_EQ(ligne, nullptr) << "the help lists a key that does nothing: " << (ligne ? ligne->touches : "");
      }
    }
  }
  EXPECT_GT(actives, 100);
  EXPECT_TRUE(messages.messages.empty());
}

TEST_F(AideTouches, LesFrettesDuPaveSelonLesModificateurs) {
  // The three keypad rows, the fret each writes: the one place the wording carries numbers.
  struct Cas {
    Modificateurs mods;
    const char* frette;
    const char* debut_ligne;
  };
  const Cas cas[] = {{{}, "7", "Pavé 0"}, {{false, true, false}, "17", "Ctrl"}, {{false, true, true}, "27", "Alt"}};
  for (const Cas& c : cas) {
    preparer();
    touche_enfoncee(VK_NUMPAD0 + 7, c.mods);
    EXPECT_EQ(note_courante->Get_Texte(), c.frette);
    const LigneTouche* ligne = ligne_pour(VK_NUMPAD0 + 7, c.mods);
    ASSERT_NE(ligne, nullptr);
    EXPECT_EQ(std::string(ligne->touches).rfind(c.debut_ligne, 0), 0u) << ligne->touches;
  }
}

}  // namespace
