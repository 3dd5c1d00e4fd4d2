// Placeholder bodies until the edit commands are built; replaced by the real ones.
#include "editor/commandes_edition.h"

#include "platform/fenetre.h"

void commande_ajouter_mesure() { repeindre_fenetre(); }
void commande_ajouter_paquet() { repeindre_fenetre(); }
void commande_inserer_mesure() { repeindre_fenetre(); }
void commande_inserer_paquet() { repeindre_fenetre(); }
void commande_supprimer_mesure() { repeindre_fenetre(); }
void commande_supprimer() { repeindre_fenetre(); }
void commande_augmenter_duree() { repeindre_fenetre(); }
void commande_diminuer_duree() { repeindre_fenetre(); }
void commande_pointe() { repeindre_fenetre(); }
void commande_duree(const std::string&) { repeindre_fenetre(); }
void verifier_mesures() {}
void commande_lecture() {}
void commande_stop() {}
void commande_navigation(void (*deplacement)()) {
  deplacement();
  repeindre_fenetre();
}
