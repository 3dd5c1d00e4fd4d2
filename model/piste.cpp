/*
 * Holds a track's measures in order, numbered from 1 for callers, and writes the document as text.
 * Saving opens a file writer and passes it to ecrire, which puts down the header lines and then
 * hands the writer to each measure in turn.
 */
#include "model/piste.h"

#include "document/etat.h"
#include "platform/fichier_texte.h"
#include "platform/message.h"

Cmesure* Cpiste::Get_Mesure(int i) const {
  if (i < 1 || i > NbrMesure) {
    afficher_message("Cpiste.Get_Mesure : Indice = " + std::to_string(i) + " => incorrect");
    return nullptr;
  }
  return mesures[static_cast<std::size_t>(i - 1)].get();
}

Cmesure* Cpiste::ajouterMesure() {
  if (NbrMesure >= MAX_MESURES) {
    afficher_message("Cpiste.ajouterMesure : Nbr maxi de mesure atteind");
    return nullptr;
  }
  auto& slot = mesures[static_cast<std::size_t>(NbrMesure)];
  slot = std::make_unique<Cmesure>();
  ++NbrMesure;
  noter_modification(this);
  return slot.get();
}

int Cpiste::Consulte_indice_mesure_selectionne(const Cmesure* mesure) const {
  for (int i = 0; i < NbrMesure; ++i) {
    if (mesures[static_cast<std::size_t>(i)].get() == mesure) return i + 1;
  }
  return 0;
}

void Cpiste::enregistrer(const std::string& nom) const {
  FichierTexteEcriture f(nom);
  ecrire(f);
  // Renames the temporary over the document; if ecrire throws first, the destructor of f deletes
  // the temporary instead.
  f.valider();
}

void Cpiste::ecrire(FichierTexteEcriture& f) const {
  f.ecrire_ligne("[ENTETE] TABLATURE");
  f.ecrire_ligne("");
  f.ecrire_ligne("[TAB]");
  // The tempo comes from outside the track, which has no such member.
  f.ecrire_ligne("1 " + std::to_string(tempo));
  f.ecrire_ligne("");
  f.ecrire_ligne("[PISTE]");
  f.ecrire_ligne(std::to_string(NbrCorde) + " " + std::to_string(NbrMesure) + " " + std::to_string(instrument));
  f.ecrire_ligne("");
  for (int i = 0; i < NbrMesure; ++i) mesures[static_cast<std::size_t>(i)]->ecrire(f);
}
