// Striking a packet: the packet's part of playback.
#include "model/paquet.h"
#include "sound/LittleMidi.h"

void CPaquet::jouer() {
  // One value per string of the six-string instrument, in note order; only the
  // first six notes are read, whatever the packet holds.
  std::uint8_t cordes[6];
  for (int s = 0; s < 6; ++s) {
    const Cnote* note = s < NbrNote ? notes[static_cast<std::size_t>(s)].get() : nullptr;
    cordes[s] = note && !note->Get_Texte().empty() ? note->Get_Hauteur() : PAS_DE_NOTE;
  }
  midi_jouer_cordes(cordes[0], cordes[1], cordes[2], cordes[3], cordes[4], cordes[5]);
}
