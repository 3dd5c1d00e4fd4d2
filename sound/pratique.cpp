#include "sound/pratique.h"

#include <cmath>

#include "document/etat.h"
#include "editor/entrees.h"
#include "editor/navigation.h"
#include "platform/fenetre.h"
#include "sound/lecture.h"
#include "sound/metronome.h"

AidesPratique aides_pratique;

namespace {

// The count-in: ticks since its start and its length (0: none).
int decompte_tic = 0;
int decompte_duree = 0;

// The part of the current measure the metronome has already counted: a tick that
// stays in it (the start packet's extra tick) clicks nothing twice.
const Cmesure* mesure_comptee = nullptr;
const CPaquet* paquet_compte = nullptr;
double compte_debut = 0;
double compte_fin = 0;

// Where playback stands in its measure, in 64th notes: the current packet's start
// plus the ticks it has sounded (compteur_lecture counts from 1 at its strike; a
// start strikes with it at 0).
double position_lecture() {
  const double debut = debut_paquet(*mesure_courante, paquet_courant);
  return debut + (compteur_lecture > 1 ? compteur_lecture - 1 : 0);
}

// Clicks on the beats that the part of the measure from position to the next 64th
// holds, and that were not clicked yet.
void compter_a(double position) {
  double debut = position;
  if (mesure_courante == mesure_comptee && position >= compte_debut) debut = std::max(position, compte_fin);
  mesure_comptee = mesure_courante;
  paquet_compte = paquet_courant;
  compte_debut = position;
  compte_fin = std::max(debut, position + 1);
  for (const Clic& c : clics_entre(mesure_courante->totalDurees(), debut, compte_fin)) midi_clic(c.accent);
}

void compter() {
  if (mesure_courante && paquet_courant) compter_a(position_lecture());
}

// True when paquet_courant is the last packet of its measure that can be played.
bool dernier_de_la_mesure() {
  const int p = mesure_courante->Consulte_indice_paquet_selectionne(paquet_courant);
  if (p == 0) return false;
  for (int q = p + 1; q <= mesure_courante->Get_NbrPaquet(); ++q)
    if (mesure_courante->Get_Paquet(q)->Get_NbrNote() > 0) return false;
  return true;
}

// The timer's strike, as the plain tick does it, on a packet chosen here.
void frapper_comme_le_tic() {
  if (en_lecture) lancer_lecture();
  compteur_lecture = 1;
  repeindre_fenetre();
}

}  // namespace

int decompte_restant() { return decompte_duree > 0 ? decompte_duree - decompte_tic : 0; }

void reinitialiser_pratique() {
  decompte_tic = 0;
  decompte_duree = 0;
  mesure_comptee = nullptr;
  paquet_compte = nullptr;
}

bool pratique_lancer() {
  if (en_lecture) {
    // Lecture during the count-in: playing starts now.
    decompte_duree = 0;
    // The timer strikes the next packet: a beat it starts on clicks with the strike,
    // not after the repaint that follows.
    if (aides_pratique.metronome && mesure_courante && paquet_courant && paquet_courant != paquet_compte)
      compter_a(debut_paquet(*mesure_courante, paquet_courant));
    return false;
  }
  reinitialiser_pratique();
  if (!aides_pratique.decompte || !mesure_courante || !paquet_courant) {
    if (aides_pratique.metronome) compter();
    return false;
  }
  // One measure of clicks, ending on the beat grid of the packet that starts: from
  // the middle of a beat, the last count lasts only up to that packet.
  const double reste = std::fmod(debut_paquet(*mesure_courante, paquet_courant), NOIRE_64);
  decompte_duree = 4 * NOIRE_64 - static_cast<int>(std::floor(reste));
  decompte_tic = 0;
  if (Form1) Form1->set_lecture_enfoncee(true);
  midi_clic(true);
  return true;
}

void pas_pratique() {
  if (decompte_duree > 0) {
    if (en_lecture) {
      ++decompte_tic;
      if (decompte_tic < decompte_duree) {
        if (decompte_tic % NOIRE_64 == 0) midi_clic(false);
        return;
      }
      // The count-in's end: the first strike falls on this tick, as the timer's.
      decompte_duree = 0;
      mesure_comptee = nullptr;
      paquet_compte = nullptr;
      frapper_comme_le_tic();
      if (aides_pratique.metronome) compter();
      return;
    }
    decompte_duree = 0;  // stopped during the count-in
  }

  if (aides_pratique.boucle && en_lecture && mesure_courante && paquet_courant &&
      compteur_lecture >= paquet_courant->valeurDuree() && dernier_de_la_mesure()) {
    premier_paquet();
    frapper_comme_le_tic();
  } else {
    pas_minuterie();
  }

  if (en_lecture) {
    if (aides_pratique.metronome) compter();
  } else {
    mesure_comptee = nullptr;
    paquet_compte = nullptr;
  }
}
