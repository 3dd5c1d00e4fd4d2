#include "editor/commandes_edition.h"

#include "document/commandes.h"
#include "document/etat.h"
#include "editor/navigation.h"
#include "platform/fenetre.h"
#include "platform/message.h"
#include "sound/lecture.h"

namespace {

bool selection_presente() { return piste_courante && mesure_courante && paquet_courant && note_courante; }

int indice_note_courante() {
  return selection_presente() ? paquet_courant->Consulte_indice_note_selectionne(note_courante) : 0;
}

// Add at the end (measure or packet), then select the new packet's note at k.
void ajouter_en_fin(bool (*ajout)()) {
  if (!selection_presente()) {
    repeindre_fenetre();
    return;
  }
  const int k = indice_note_courante();
  note_courante->Set_Selection(false);
  if (ajout()) {
    // The append made the new packet (and its measure) current.
    selectionner(mesure_courante, paquet_courant, k);
  } else if (note_courante) {
    // Refused (capacity): the selection stays where it is, still marked. Playback
    // ticks during the message may have moved it, so mark the current note, not
    // the one we started from.
    note_courante->Set_Selection(true);
  }
  repeindre_fenetre();
}

}  // namespace

void commande_ajouter_mesure() { ajouter_en_fin(ajouter_mesure_en_fin); }

void commande_ajouter_paquet() { ajouter_en_fin(ajouter_paquet_en_fin); }

void commande_inserer_mesure() {
  if (selection_presente()) piste_courante->insererMesure(mesure_courante);
  repeindre_fenetre();
}

void commande_inserer_paquet() {
  if (selection_presente()) mesure_courante->insererPaquet();
  repeindre_fenetre();
}

void commande_supprimer_mesure() {
  if (selection_presente()) piste_courante->supprimerMesure(mesure_courante);
  repeindre_fenetre();
}

void commande_supprimer() {
  if (selection_presente()) {
    if (paquet_courant->estVide()) {
      if (mesure_courante->Get_NbrPaquet() == 1) {
        piste_courante->supprimerMesure(mesure_courante);
      } else {
        mesure_courante->supprimerPaquet(paquet_courant);
      }
    } else {
      note_courante->Set_Texte("");
    }
  }
  repeindre_fenetre();
}

void commande_augmenter_duree() {
  if (paquet_courant) {
    paquet_courant->Set_Duree(paquet_courant->augmenterDuree());
    affiche_duree(paquet_courant->Get_Duree());
  }
  repeindre_fenetre();
}

void commande_diminuer_duree() {
  if (paquet_courant) {
    paquet_courant->Set_Duree(paquet_courant->diminuerDuree());
    affiche_duree(paquet_courant->Get_Duree());
  }
  repeindre_fenetre();
}

void commande_pointe() {
  if (paquet_courant) paquet_courant->Set_Duree(paquet_courant->basculerPointee());
  repeindre_fenetre();
}

void commande_duree(const std::string& lettre) {
  if (paquet_courant) {
    const std::string& code = paquet_courant->Get_Duree();
    // A code too short to carry the dot counts as plain, so the result is always valid.
    const bool pointee = code.size() >= 2 && code[1] == '.';
    paquet_courant->Set_Duree(pointee ? lettre + "." : lettre);
  }
  repeindre_fenetre();
}

void verifier_mesures() {
  if (!piste_courante) return;
  const int nombre = piste_courante->Get_NbrMesure();
  for (int n = 1; n <= nombre; ++n) {
    if (piste_courante->Get_Mesure(n)->estCorrecte()) continue;
    const int k = indice_note_courante();
    if (note_courante) note_courante->Set_Selection(false);
    afficher_message("La Mesure " + std::to_string(n) + " n'est pas correcte.");
    // Playback ticks may have moved the selection while the box was open: clear
    // the mark of whichever note is current now.
    if (note_courante) note_courante->Set_Selection(false);
    // A measure without packets (from a file) cannot be selected: the nearest
    // measure that has one is.
    if (n > piste_courante->Get_NbrMesure() || !selectionner_proche(n, 1, +1, k)) {
      if (note_courante) note_courante->Set_Selection(true);
    }
    repeindre_fenetre();
    return;
  }
  afficher_message("Vérification validée");
}

void commande_lecture() {
  lancer_lecture();
  en_lecture = true;
  repeindre_fenetre();
}

void commande_stop() {
  arreter_lecture();
  repeindre_fenetre();
}

void commande_navigation(void (*deplacement)()) {
  deplacement();
  repeindre_fenetre();
}
