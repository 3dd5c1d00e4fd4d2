/*
 * Turns a track into a sorted list of MIDI events in two passes. parcours_lecture first lays the
 * packets end to end on a time line, then evenements_son issues the events of each packet and
 * sorts them. Times add up in exact units; the timer's whole ticks are only carried along for
 * comparison.
 */
#include "sound/evenements.h"

#include <algorithm>
#include <cmath>

#include "model/duree.h"
#include "model/note.h"
#include "model/piste.h"

namespace {
// Strings playback strikes: the first six notes of a packet.
constexpr int CORDES_JOUEES = 6;
}  // namespace

std::int64_t unites_code(const std::string& code) {
  if (position_code(code) == 0) return 2;
  // Rounding to the nearest unit absorbs any floating-point error: 1.5 64ths gives 3 units.
  return static_cast<std::int64_t>(std::llround(2 * valeur_code(code)));
}

int ticks_code(const std::string& code) {
  // The timer counts whole ticks and moves on once the counter reaches the value.
  return std::max(1, static_cast<int>(std::ceil(valeur_code(code))));
}

std::vector<PasLecture> parcours_lecture(const Cpiste& piste) {
  std::vector<PasLecture> pas;
  std::int64_t temps = 0;
  for (int m = 1; m <= piste.Get_NbrMesure(); ++m) {
    const Cmesure* mesure = piste.Get_Mesure(m);
    for (int p = 1; p <= mesure->Get_NbrPaquet(); ++p) {
      const CPaquet* paquet = mesure->Get_Paquet(p);
      // paquet_suivant passes over a packet that holds no note.
      if (paquet->Get_NbrNote() == 0) continue;
      PasLecture l;
      l.mesure = m;
      l.paquet = p;
      l.p = paquet;
      l.debut = temps;
      l.duree = unites_code(paquet->Get_Duree());
      l.ticks = ticks_code(paquet->Get_Duree());
      // Time advances by units, not ticks: a dotted 64th takes 3 units here, though the timer
      // holds it for 2 ticks, which are 4 units.
      temps += l.duree;
      pas.push_back(l);
    }
  }
  return pas;
}

ListeSon evenements_son(const Cpiste& piste) {
  using Type = EvenementSon::Type;
  ListeSon liste;
  auto ajouter = [&liste](std::int64_t t, Type type, int canal, int valeur, int velocite) {
    liste.evenements.push_back({t, type, static_cast<std::uint8_t>(canal), static_cast<std::uint8_t>(valeur),
                                static_cast<std::uint8_t>(velocite)});
  };
  // Only the low eight bits count: 281 gives program 25.
  const int programme = piste.instrument & 0xFF;
  if (programme < 128)
    for (int canal = 0; canal < CORDES_JOUEES; ++canal) ajouter(0, Type::programme, canal, programme, 0);
  for (const PasLecture& l : parcours_lecture(piste)) {
    for (int canal = 0; canal < CORDES_JOUEES; ++canal) ajouter(l.debut, Type::couper_notes, canal, 0, 0);
    const int n = std::min(CORDES_JOUEES, l.p->Get_NbrNote());
    for (int i = 1; i <= n; ++i) {
      const Cnote* note = l.p->Get_Note(i);
      const std::string& texte = note->Get_Texte();
      // A dead note is heard as a muted scratch, not as a pitch: nothing to write.
      if (texte.empty() || texte == "X" || note->Get_Hauteur() >= SANS_HAUTEUR) continue;
      ajouter(l.debut, Type::note, i - 1, note->Get_Hauteur(), VELOCITE_FRAPPE);
      ajouter(l.debut + l.duree, Type::fin_note, i - 1, note->Get_Hauteur(), 0);
    }
    // Overwritten by each packet, so the last one sets the length; with no packet it stays 0 and
    // the final silencing falls at 0.
    liste.duree = l.debut + l.duree;
  }
  for (int canal = 0; canal < CORDES_JOUEES; ++canal) ajouter(liste.duree, Type::couper_notes, canal, 0, 0);
  // Where two packets meet, the old note's end comes first, then the silencing, then the new
  // strike, which would be cut if it preceded the silencing. The stable sort keeps equal events in
  // channel order.
  std::stable_sort(liste.evenements.begin(), liste.evenements.end(), [](const EvenementSon& a, const EvenementSon& b) {
    if (a.temps != b.temps) return a.temps < b.temps;
    return a.type < b.type;
  });
  return liste;
}
