#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "model/modifications.h"

class FichierTexteEcriture;

inline constexpr std::uint8_t SANS_HAUTEUR = 120;

// Open-string MIDI pitch of strings 1..6 (standard tuning); -1 outside.
int hauteur_corde_a_vide(int corde);

class Cnote {
 public:
  Cnote() { noter_modification(this); }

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

  void calculerHauteur(int corde_, const std::string& texte_);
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

 private:
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t corde = 0;
  std::uint8_t hauteur = 0;
  bool selectionnee = false;
  std::string texte;
};
