/*
 * Turns a note's text into a pitch from its string and fret, and writes the note as one line of
 * the document.
 */
#include "model/note.h"

#include "model/reserve.h"
#include "platform/fichier_texte.h"
#include "platform/texte.h"

namespace {
using ReserveNotes = Reserve<sizeof(Cnote), alignof(Cnote)>;
}

void* Cnote::operator new(std::size_t taille) { return ReserveNotes::instance().prendre(taille); }
void Cnote::operator delete(void* p, std::size_t taille) noexcept { ReserveNotes::instance().rendre(p, taille); }

void Cnote::Set_Texte(const std::string& t) {
  texte = t;
  // Noted before the pitch is computed, because that step can throw when the text has already
  // changed.
  noter_modification(this);
  calculerHauteur(corde, texte);
}

void Cnote::calculerHauteur(int corde_, std::string_view texte_) {
  hauteur = SANS_HAUTEUR;
  if (texte_.size() == 1 && texte_[0] == 'X') {
    hauteur = 0;
    return;
  }
  if (texte_.empty()) return;
  int a_vide = hauteur_corde_a_vide(corde_);
  if (a_vide < 0) return;
  int frette = texte_vers_entier(texte_);  // throws with the pitch left at 120
  // Fret 3 on string 2 gives 59 + 3 = 62; a fret outside 0..29 keeps 120.
  if (frette >= 0 && frette <= 29) hauteur = static_cast<std::uint8_t>(a_vide + frette);
}

void Cnote::ecrire(FichierTexteEcriture& fichier) const {
  fichier.ecrire_ligne(std::to_string(corde) + " " + (texte.empty() ? std::string("VIDE") : texte));
}
