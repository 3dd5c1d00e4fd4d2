#pragma once
// The program-wide editing state: the document, the selection, the tempo and the
// playback flags, reached by name from every part of the program.
#include <memory>
#include <string>

#include "model/piste.h"

extern std::shared_ptr<Cpiste> piste_1;
extern std::shared_ptr<Cpiste> piste_2;  // never filled
extern std::shared_ptr<Cpiste> piste_3;  // never filled
// Keeps the track holding the selection alive until the selection leaves it.
extern std::shared_ptr<Cpiste> piste_courante;
extern Cmesure* mesure_courante;
extern CPaquet* paquet_courant;
extern Cnote* note_courante;
extern int tempo;
extern bool en_lecture;
extern bool reglage_tempo;
extern int compteur_lecture;
extern int decalage_vertical;
extern std::string nom_fichier;  // UTF-8 path

inline constexpr int TEMPO_MIN = 1;
inline constexpr int TEMPO_MAX = 400;

// Timer interval for a tempo: 60000 / tempo / 16 ms, rounded half to even.
int intervalle_pour_tempo(int t);

// Sets the window's timer interval from tempo (when there is a window).
void appliquer_intervalle_timer();

// The tempo track bar's change: tempo from its position, interval again, repaint.
void tempo_depuis_barre(int position);

// Back to the state before the first FormCreate (tests start from it).
void reinitialiser_etat();
