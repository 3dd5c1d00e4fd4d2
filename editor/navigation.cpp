// Placeholder bodies until navigation is built; replaced by the real ones.
#include "editor/navigation.h"

void premier_paquet() {}
void dernier_paquet() {}
void paquet_precedent() {}
void paquet_suivant() {}
void premiere_mesure() {}
void derniere_mesure() {}
void mesure_precedente() {}
void mesure_suivante() {}
void corde_precedente() {}
void corde_suivante() {}
bool ajouter_mesure_en_fin() { return false; }
bool ajouter_paquet_en_fin() { return false; }
