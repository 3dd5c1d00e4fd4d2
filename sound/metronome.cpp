/*
 * Places clicks on a measure's quarter-note grid, finds where a packet starts by adding up
 * durations, and builds or sends a click's two messages. Positions are in 64th notes throughout.
 */
#include "sound/metronome.h"

#include <cmath>

#include "model/Mesure.h"
#include "sound/LittleMidi.h"

namespace {

// Packs a short MIDI message, status in the low byte: an accented click's note-on gives 0x7F4C99.
constexpr std::uint32_t paquet_midi(std::uint8_t statut, std::uint8_t canal, std::uint8_t d1, std::uint8_t d2) {
  return static_cast<std::uint32_t>(statut | canal) | static_cast<std::uint32_t>(d1) << 8 |
         static_cast<std::uint32_t>(d2) << 16;
}

}  // namespace

std::vector<Clic> clics_entre(double longueur, double debut, double fin) {
  std::vector<Clic> clics;
  if (debut < 0) debut = 0;
  // Rounds debut up to a multiple of 16: 17 gives 32, while 16 stays. With fin excluded, the
  // adjoining spans [0, 16) and [16, 32) click once each, at 0 and 16.
  for (double t = std::ceil(debut / NOIRE_64) * NOIRE_64; t < fin && t < longueur; t += NOIRE_64)
    clics.push_back({t, t == 0});
  return clics;
}

std::vector<Clic> clics_mesure(const Cmesure& mesure) {
  const double longueur = mesure.totalDurees();
  return clics_entre(longueur, 0, longueur);
}

double debut_paquet(const Cmesure& mesure, const CPaquet* paquet) {
  double debut = 0;
  // Packets are numbered from 1.
  for (int p = 1; p <= mesure.Get_NbrPaquet(); ++p) {
    const CPaquet* q = mesure.Get_Paquet(p);
    if (q == paquet) return debut;
    debut += q->valeurDuree();
  }
  return debut;
}

MessagesClic messages_clic(bool accent) {
  return {paquet_midi(0xC0, CANAL_PERCUSSION, KIT_STANDARD, 0),
          paquet_midi(0x90, CANAL_PERCUSSION, accent ? NOTE_CLIC_ACCENT : NOTE_CLIC,
                      accent ? VELOCITE_CLIC_ACCENT : VELOCITE_CLIC)};
}

void midi_clic(bool accent) {
  if (!midi_ouvert) return;
  midi_envoyer(midi_sortie, 0xC0, CANAL_PERCUSSION, KIT_STANDARD, 0);
  midi_envoyer(midi_sortie, 0x90, CANAL_PERCUSSION, accent ? NOTE_CLIC_ACCENT : NOTE_CLIC,
               accent ? VELOCITE_CLIC_ACCENT : VELOCITE_CLIC);
}
