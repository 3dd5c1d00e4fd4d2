#pragma once
// Moving the selection along the track, and growing the track at its end.
class Cmesure;
class CPaquet;
class Cnote;

void premier_paquet();
void dernier_paquet();
void paquet_precedent();
void paquet_suivant();
void premiere_mesure();
void derniere_mesure();
void mesure_precedente();
void mesure_suivante();
void corde_precedente();
void corde_suivante();
// True when the new element was added (and the window repainted).
bool ajouter_mesure_en_fin();
bool ajouter_paquet_en_fin();

// Helpers shared by the moves, the structural edits and the commands, so that the
// selection always lands on an existing note.

// The note at position k of a packet; past its last note, its last note; below 1,
// note 1. Null only for a packet without notes. Shows no message.
Cnote* note_pour_indice(const CPaquet* paquet, int k);

// Moves the selection to note k of packet p of measure m (note_pour_indice): clears
// the mark of note_courante when there is one, marks the new note. p must hold a note.
void selectionner(Cmesure* m, CPaquet* p, int k);

// The first packet holding a note, from packet p of measure m of piste_courante
// (1-based; p may lie past the measure's end), going forward (sens = +1) or back
// (sens = -1) and across measures. A file may bring measures without packets and
// packets without notes: those are skipped.
bool chercher_paquet(int m, int p, int sens, Cmesure*& mesure, CPaquet*& paquet);

// chercher_paquet in direction sens, else in the other direction from the same
// place; then selectionner at note k. False when the track holds no note at all.
bool selectionner_proche(int m, int p, int sens, int k);

// How many notes the editor gives a packet it makes: one per string of the track,
// at least one and at most what a packet holds.
int notes_par_paquet();
