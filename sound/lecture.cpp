#include "sound/lecture.h"

#include "document/etat.h"
#include "platform/fenetre.h"
#include "sound/LittleMidi.h"
#include "sound/pratique.h"

void lancer_lecture() {
  if (pratique_lancer()) return;  // a count-in first
  if (Form1) Form1->set_lecture_enfoncee(true);
  if (piste_courante) midi_changer_instrument(static_cast<std::uint8_t>(piste_courante->instrument & 0xFF));
  if (!paquet_courant) return;
  if (paquet_courant->estVide()) {
    midi_couper_notes();  // a rest
  } else {
    paquet_courant->jouer();
  }
}

void arreter_lecture() {
  en_lecture = false;
  if (Form1) Form1->set_lecture_enfoncee(false);
  midi_couper_notes();
}
