#include "sound/lecture.h"

#include "document/etat.h"
#include "platform/fenetre.h"
#include "sound/LittleMidi.h"
#include "sound/avis_son.h"
#include "sound/pratique.h"

void lancer_lecture() {
  // A start (the timer's strikes come with en_lecture set): an output that lost
  // its device since is brought back first.
  if (!en_lecture) midi_reprendre();
  if (pratique_lancer()) {  // a count-in first
    surveiller_son(true);
    return;
  }
  if (Form1) Form1->set_lecture_enfoncee(true);
  if (piste_courante) midi_changer_instrument(static_cast<std::uint8_t>(piste_courante->instrument & 0xFF));
  if (paquet_courant) {
    if (paquet_courant->estVide()) {
      midi_couper_notes();  // a rest
    } else {
      paquet_courant->jouer();
    }
  }
  surveiller_son(true);
}

void arreter_lecture() {
  en_lecture = false;
  if (Form1) Form1->set_lecture_enfoncee(false);
  midi_couper_notes();
  surveiller_son(false);
}
