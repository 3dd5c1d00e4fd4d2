#include "document/commandes_fichier.h"

#include <exception>

#include "document/commandes.h"
#include "document/etat.h"
#include "document/historique.h"
#include "document/lecture.h"
#include "document/lecture_anticipee.h"
#include "document/recuperation.h"
#include "platform/erreurs.h"
#include "platform/fenetre.h"
#include "platform/message.h"

namespace {

OptionsDialogue options_document() {
  OptionsDialogue o;
  o.filtre = FILTRE_CORVANE;
  o.extension_defaut = EXTENSION_CORVANE;
  o.dossier_initial = dossier_initial_dialogue();
  return o;
}

// The reading keeps the note whose text stopped it. Left as it is, the track read
// so far would save into a file that stops at that same note when reopened, and
// every edit after it would be lost: empty it (it holds no fret anyway).
void vider_note_illisible() {
  if (!piste_1 || piste_1->Get_NbrMesure() == 0) return;
  const Cmesure* m = piste_1->Get_Mesure(piste_1->Get_NbrMesure());
  if (m->Get_NbrPaquet() == 0) return;
  const CPaquet* p = m->Get_Paquet(m->Get_NbrPaquet());
  if (p->Get_NbrNote() == 0) return;
  Cnote* n = p->Get_Note(p->Get_NbrNote());
  try {
    n->calculerHauteur(n->Get_Corde(), n->Get_Texte());
  } catch (const ErreurConversion&) {
    n->Set_Texte("");
  }
}

void enregistrer_vers(const std::string& nom) {
  if (!piste_1) return;
  garder_version_precedente(nom);  // what the file held until now stays recoverable
  piste_1->enregistrer(nom);
  historique_enregistre();
}

}  // namespace

std::string nom_propose_document;
std::function<bool(const std::string&)> ouvrir_fichier_etranger;

void commande_nouveau() {
  nom_propose_document.clear();
  historique_document_remplace("le nouveau document");
  nouveau_document();
  repeindre_fenetre();
}

void ouvrir_document(std::string nom) {
  const Cpiste* avant = piste_1.get();
  try {
    lire_document(nom);
  } catch (const std::exception& e) {
    // The cause first, then whatever moving the selection onto the track read so
    // far has to say (a track without a first note gives way to a new document).
    nom_fichier.clear();
    afficher_erreur(e);
    vider_note_illisible();
    reinitialiser_selection();
    repeindre_fenetre();
    return;
  }
  // A refused file builds no track: piste_1 still holds the new document.
  if (piste_1.get() == avant) nom_fichier.clear();
  // A track without a first note gives way to a new document: not the file's either.
  if (!reinitialiser_selection()) nom_fichier.clear();
  repeindre_fenetre();
}

void commande_ouvrir() {
  if (!Form1) return;
  OptionsDialogue o = options_document();
  o.titre = "Ouvrir";
  o.doit_exister = true;
  auto choisi = Form1->dialogue_ouvrir(o);
  if (!choisi) return;
  historique_document_remplace("l'ouverture du document");
  nom_fichier = *choisi;
  commande_nouveau();
  ouvrir_document(nom_fichier);
}

void commande_enregistrer() {
  if (nom_fichier.empty()) {
    commande_enregistrer_sous();
    return;
  }
  enregistrer_vers(nom_fichier);
}

void commande_enregistrer_sous() {
  if (!Form1) return;
  OptionsDialogue o = options_document();
  o.titre = "Enregistrer sous";
  o.nom_propose = nom_propose_document.empty() ? NOM_PROPOSE : nom_propose_document;
  o.confirmer_ecrasement = true;
  auto choisi = Form1->dialogue_enregistrer(o);
  if (!choisi) return;
  nom_fichier = *choisi;
  enregistrer_vers(nom_fichier);
  nom_propose_document.clear();
}

void commande_fermer() {
  if (!piste_1) return;
  historique_document_remplace("la fermeture du document");
  commande_nouveau();
}

void demarrer(const std::vector<std::string>& documents) {
  const AttenteLectureAnticipee anticipee;  // the model is ours from here on
  decalage_vertical = 100;
  tempo = 120;
  reglage_tempo = false;
  appliquer_intervalle_timer();
  if (Form1) Form1->set_position_tempo(tempo);
  commande_nouveau();
  if (documents.size() == 1) {
    if (ouvrir_fichier_etranger && ouvrir_fichier_etranger(documents.front())) return;
    nom_fichier = documents.front();
    ouvrir_document(nom_fichier);
  }
}
