/*
 * Takes the place of the global Form1 for its lifetime and answers both kinds of dialog from one
 * shared queue that the test fills beforehand.
 */
#include "fenetre_test.h"

#include <algorithm>

#include "document/etat.h"

FenetreTest::FenetreTest() : precedente_(Form1) { Form1 = this; }

// Overlapping instances must end in reverse order of creation, or Form1 is left pointing to a
// destroyed one.
FenetreTest::~FenetreTest() { Form1 = precedente_; }

void FenetreTest::set_position_tempo(int position) {
  int p = std::clamp(position, TEMPO_MIN, TEMPO_MAX);
  // At 400, a request for 500 clamps to 400 and stops here, without the handler.
  if (p == position_) return;
  // Stored before the handler runs, so that a nested call with the same position returns above.
  position_ = p;
  tempo_depuis_barre(p);
}

static std::optional<std::string> prochaine(std::deque<std::optional<std::string>>& r) {
  if (r.empty()) return std::nullopt;
  // Copied first, since pop_front destroys the element.
  auto v = r.front();
  r.pop_front();
  return v;
}

std::optional<std::string> FenetreTest::dialogue_ouvrir(const OptionsDialogue& o) {
  dialogues_montres.push_back(o);
  return prochaine(reponses_dialogue);
}

std::optional<std::string> FenetreTest::dialogue_enregistrer(const OptionsDialogue& o) {
  dialogues_montres.push_back(o);
  return prochaine(reponses_dialogue);
}
