/*
 * Keeps a packet's notes in the first NbrNote slots of a fixed array, and the loops here
 * dereference those slots without a null check. Notes are appended at the end and numbered from 1
 * for callers. The duration is a text code, from which the duration functions derive its value and
 * its neighbours.
 */
#include "model/paquet.h"

#include "model/duree.h"
#include "model/reserve.h"
#include "platform/fichier_texte.h"
#include "platform/message.h"

namespace {
using ReservePaquets = Reserve<sizeof(CPaquet), alignof(CPaquet)>;
}

void* CPaquet::operator new(std::size_t taille) { return ReservePaquets::instance().prendre(taille); }
void CPaquet::operator delete(void* p, std::size_t taille) noexcept { ReservePaquets::instance().rendre(p, taille); }

std::size_t octets_en_reserve() {
  // The template arguments match those behind both operator new, so these are the very reserves
  // the objects come from.
  return ReservePaquets::instance().octets_libres() +
         Reserve<sizeof(Cnote), alignof(Cnote)>::instance().octets_libres();
}

Cnote* CPaquet::Get_Note(int i) const {
  if (i < 1 || i > NbrNote) {
    afficher_message("CPaquet.Get_Note : Indice incorrect");
    return nullptr;
  }
  return notes[static_cast<std::size_t>(i - 1)].get();
}

Cnote* CPaquet::ajouterNote(int corde, std::string_view texte) {
  if (NbrNote >= MAX_NOTES) {
    afficher_message("Cpaquet.ajouterNote : Nbr maxi de Note atteind");
    return nullptr;
  }
  auto& slot = notes[static_cast<std::size_t>(NbrNote)];
  // Text and string at once: setting the text on string 0 first, then the string,
  // would give a pitch that the one computed next replaces, and no conversion.
  slot.reset(new Cnote(corde, texte));
  // Raised only once the slot is filled, so a failed allocation leaves the packet as it was.
  ++NbrNote;
  noter_modification(this);
  Cnote* n = slot.get();
  n->calculerHauteur(corde, n->Get_Texte());  // a conversion error leaves the note added
  return n;
}

std::string CPaquet::diminuerDuree() const { return code_plus_court(duree); }
std::string CPaquet::augmenterDuree() const { return code_plus_long(duree); }
std::string CPaquet::basculerPointee() const { return code_pointe_bascule(duree); }
double CPaquet::valeurDuree() const { return valeur_code(duree); }

// Compares addresses and never follows the pointer; the result suits Get_Note, with 0 for a note
// not held here.
int CPaquet::Consulte_indice_note_selectionne(const Cnote* note) const {
  for (int i = 0; i < NbrNote; ++i) {
    if (notes[static_cast<std::size_t>(i)].get() == note) return i + 1;
  }
  return 0;
}

// Three notes with empty texts still make an empty packet, while a single "X" does not.
bool CPaquet::estVide() const {
  for (int i = 0; i < NbrNote; ++i) {
    if (!notes[static_cast<std::size_t>(i)]->Get_Texte().empty()) return false;
  }
  return true;
}

bool CPaquet::aNoteSelectionnee() const {
  for (int i = 0; i < NbrNote; ++i) {
    if (notes[static_cast<std::size_t>(i)]->Get_Selection()) return true;
  }
  return false;
}

void CPaquet::ecrire(FichierTexteEcriture& fichier) const {
  fichier.ecrire_ligne("[PAQUET]");
  fichier.ecrire_ligne(std::to_string(NbrNote) + " " + duree);
  fichier.ecrire_ligne("");
  // Written even for a packet without notes.
  fichier.ecrire_ligne("[NOTE]");
  for (int i = 0; i < NbrNote; ++i) notes[static_cast<std::size_t>(i)]->ecrire(fichier);
}
