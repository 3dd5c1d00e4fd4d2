// Placeholder bodies until keyboard, mouse and timer are built; replaced by the real ones.
#include "editor/entrees.h"

#include <QObject>

#include "platform/fenetre.h"

QObject* creer_filtre_clavier(QObject* parent) { return new QObject(parent); }
void touche_enfoncee(int, Modificateurs) { repeindre_fenetre(); }
void souris_enfoncee(int, int) { repeindre_fenetre(); }
void molette_haut() {}
void molette_bas() {}
void pas_minuterie() {}
void reglage_tempo_montrer() {}
