// Placeholder bodies until keyboard, mouse and timer are built; replaced by the real ones.
#include "editor/entrees.h"

#include "platform/fenetre.h"

bool traduire_touche(const QKeyEvent&, bool, int&, Modificateurs&) { return false; }
void touche_enfoncee(int, Modificateurs) { repeindre_fenetre(); }
void souris_enfoncee(int, int) { repeindre_fenetre(); }
void molette_haut() {}
void molette_bas() {}
void pas_minuterie() {}
void reglage_tempo_montrer() {}
