#pragma once
// The edit, check and playback commands behind the menus, tool buttons and popup
// menu. Each ends with a repaint of the main window.
#include <string>

void commande_ajouter_mesure();                  // Ajouter1Click, ajout_mesureClick
void commande_ajouter_paquet();                  // Ajouter2Click, ajout_paquetClick
void commande_inserer_mesure();                  // Insrer1Click, insererMesureClick
void commande_inserer_paquet();                  // Insrer2Click, insererPaquetClick
void commande_supprimer_mesure();                // Supprimer2Click
void commande_supprimer();                       // Supprimer1Click: note, packet or measure
void commande_augmenter_duree();                 // Augmenterladure1Click
void commande_diminuer_duree();                  // Diminuerladure1Click
void commande_pointe();                          // pointeClick
void commande_duree(const std::string& lettre);  // the seven duration buttons: "4" .. "R"
void verifier_mesures();                         // Vrifierladuredesmesures1Click
void commande_lecture();                         // Lecture_menuClick, SpeedButtononClick
void commande_stop();                            // Stop_menuClick, SpeedButtonoffClick
// Navigation menu items: the move, then a repaint.
void commande_navigation(void (*deplacement)());
