#pragma once
// Moving the selection along the track, and growing the track at its end.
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
