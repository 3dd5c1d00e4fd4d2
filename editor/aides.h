#pragma once
// The window's items beyond the designed menus for practice, help and laptops:
// "Son > Métronome" (now a check item), "Son > Décompte", "Son > Boucle",
// "Outils > Réglage > Saisie au clavier principal", and the actions of "Aide >
// Aide Corvane" (F1) and "Aide > A Propos ...". The check items are remembered.
class TForm1;

// Settings keys, beside the exports' address.
inline constexpr const char* CLE_METRONOME = "son/metronome";
inline constexpr const char* CLE_DECOMPTE = "son/decompte";
inline constexpr const char* CLE_BOUCLE = "son/boucle";
inline constexpr const char* CLE_CLAVIER_PRINCIPAL = "saisie/clavier_principal";

void installer_aides(TForm1& fenetre);
