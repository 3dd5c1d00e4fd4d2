/*
 * Packets fill the first NbrPaquet slots of a fixed array without gaps, and the loops here
 * dereference those slots unchecked. Callers count packets from 1, the slots from 0.
 */
#include "model/Mesure.h"

#include "document/etat.h"
#include "platform/fichier_texte.h"
#include "platform/message.h"

CPaquet* Cmesure::Get_Paquet(int i) const {
  if (i < 1 || i > NbrPaquet) {
    afficher_message("Cpiste.Get_Paquet : Indice incorrect");
    return nullptr;
  }
  return paquets[static_cast<std::size_t>(i - 1)].get();
}

CPaquet* Cmesure::ajouterPaquet(const std::string& code) {
  // With no current packet either, the empty code goes on to Set_Duree as it is.
  const std::string& t = code.empty() && paquet_courant ? paquet_courant->Get_Duree() : code;
  if (NbrPaquet >= MAX_PAQUETS) {
    afficher_message("Cmesure.ajouterPaquet : Nbr maxi de paquet atteind");
    return nullptr;
  }
  auto& slot = paquets[static_cast<std::size_t>(NbrPaquet)];
  slot = std::make_unique<CPaquet>();
  ++NbrPaquet;
  noter_modification(this);
  slot->Set_Duree(t);
  return slot.get();
}

// Compares addresses, not contents; 0 means the packet is not in this measure.
int Cmesure::Consulte_indice_paquet_selectionne(const CPaquet* paquet) const {
  for (int i = 0; i < NbrPaquet; ++i) {
    if (paquets[static_cast<std::size_t>(i)].get() == paquet) return i + 1;
  }
  return 0;
}

double Cmesure::totalDurees() const {
  double total = 0;
  for (int i = 0; i < NbrPaquet; ++i) total += paquets[static_cast<std::size_t>(i)]->valeurDuree();
  return total;
}

// Exact equality holds for sums of the code table's whole and half values, which a double adds
// without rounding: 48 + 16 is correct, one more 64th is too long.
bool Cmesure::estCorrecte() const { return totalDurees() == DUREE_MESURE; }
bool Cmesure::estDepassee() const { return totalDurees() > DUREE_MESURE; }

void Cmesure::ecrire(FichierTexteEcriture& fichier) const {
  fichier.ecrire_ligne("[MESURE]");
  fichier.ecrire_ligne(std::to_string(NbrPaquet) + " Signature");
  fichier.ecrire_ligne("");
  for (int i = 0; i < NbrPaquet; ++i) paquets[static_cast<std::size_t>(i)]->ecrire(fichier);
}
