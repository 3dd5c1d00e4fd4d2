#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/modifications.h"

class FichierTexteEcriture;

inline constexpr std::uint8_t SANS_HAUTEUR = 120;

// Open-string MIDI pitch of strings 1..6 (standard tuning); -1 outside.
inline int hauteur_corde_a_vide(int corde) {
  static constexpr int kPitches[] = {64, 59, 55, 50, 45, 40};
  return corde >= 1 && corde <= 6 ? kPitches[corde - 1] : -1;
}

class Cnote {
 public:
  Cnote() { noter_modification(this); }
  // The note its packet adds: text and string at once, the text built in place (a
  // large document holds hundreds of thousands of them); the packet then computes
  // the pitch.
  Cnote(int corde_, std::string_view texte_) : corde(corde_), texte(texte_) { noter_modification(this); }

  int Get_X() const { return x; }
  int Get_Y() const { return y; }
  int Get_Corde() const { return corde; }
  void Set_Corde(int c) {
    corde = c;
    noter_modification(this);
  }
  const std::string& Get_Texte() const { return texte; }
  // Stores the text, then recomputes the pitch; throws ErreurConversion (text kept,
  // pitch SANS_HAUTEUR) for a non-integer text on strings 1..6.
  void Set_Texte(const std::string& t);
  std::uint8_t Get_Hauteur() const { return hauteur; }
  bool Get_Selection() const { return selectionnee; }
  void Set_Selection(bool s) { selectionnee = s; }

  void calculerHauteur(int corde_, std::string_view texte_);
  void ecrire(FichierTexteEcriture& fichier) const;
  void dessiner(int x_, int y_);  // drawing, editor/

  // A large document holds hundreds of thousands of notes: they come from blocks
  // kept for notes only, without a heap header each (memory, and reading speed).
  static void* operator new(std::size_t taille);
  static void operator delete(void* p, std::size_t taille) noexcept;
  // Records where the note lies without drawing it (out of sight).
  void placer(int x_, int y_) {
    x = x_;
    y = y_;
  }

  // The undo history copies and restores what a command changed, field by field
  // (document/historique.cpp).
  friend struct CopieModele;

 private:
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t corde = 0;
  std::uint8_t hauteur = 0;
  bool selectionnee = false;
  std::string texte;
};
