/*
 * Defines the shared editing globals and derives the window's timer interval from the tempo; the
 * raw selection pointers own nothing and rely on the shared track pointers.
 */
#include "document/etat.h"

#include <cmath>

#include "platform/fenetre.h"

std::shared_ptr<Cpiste> piste_1;
std::shared_ptr<Cpiste> piste_2;
std::shared_ptr<Cpiste> piste_3;
std::shared_ptr<Cpiste> piste_courante;
Cmesure* mesure_courante = nullptr;
CPaquet* paquet_courant = nullptr;
Cnote* note_courante = nullptr;
int tempo = 0;
bool en_lecture = false;
bool reglage_tempo = false;
int compteur_lecture = 0;
int decalage_vertical = 0;
std::string nom_fichier;

// Needs t above 0. 120 gives 31.25, so 31; the ties 100 (37.5) and 300 (12.5) give 38 and 12.
int intervalle_pour_tempo(int t) {
  // nearbyint uses the default rounding mode: to nearest, halves to even
  return static_cast<int>(std::nearbyint(60000.0 / t / 16.0));
}

void appliquer_intervalle_timer() {
  // tempo is 0 until set, which would divide by zero.
  if (Form1 && tempo > 0) Form1->set_intervalle_timer(intervalle_pour_tempo(tempo));
}

void tempo_depuis_barre(int position) {
  tempo = position;
  appliquer_intervalle_timer();
  repeindre_fenetre();
}

void reinitialiser_etat() {
  // Selection pointers go first, so none outlives its track.
  mesure_courante = nullptr;
  paquet_courant = nullptr;
  note_courante = nullptr;
  piste_courante.reset();
  piste_1.reset();
  piste_2.reset();
  piste_3.reset();
  tempo = 0;
  en_lecture = false;
  reglage_tempo = false;
  compteur_lecture = 0;
  decalage_vertical = 0;
  nom_fichier.clear();
}
