#pragma once
#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "model/note.h"

inline constexpr int MAX_NOTES = 12;

// Bytes of the note and packet cells kept free for later ones (memory accounting).
std::size_t octets_en_reserve();

class CPaquet {
 public:
  CPaquet() { noter_modification(this); }

  // 1-based; outside 1..NbrNote shows "CPaquet.Get_Note : Indice incorrect" and gives null.
  Cnote* Get_Note(int i) const;
  // Null (with its message) when full; a conversion error propagates with the note added.
  Cnote* ajouterNote(int corde, std::string_view texte);
  int Get_NbrNote() const { return NbrNote; }
  const std::string& Get_Duree() const { return duree; }
  void Set_Duree(const std::string& d) {
    duree = d;
    noter_modification(this);
  }
  std::string diminuerDuree() const;
  std::string augmenterDuree() const;
  std::string basculerPointee() const;
  double valeurDuree() const;
  int Consulte_indice_note_selectionne(const Cnote* note) const;
  bool estVide() const;
  bool aNoteSelectionnee() const;
  void ecrire(FichierTexteEcriture& fichier) const;
  int Get_X() const { return x; }
  int Get_Y() const { return y; }

  // Structural edit at the selection (editor/).
  void effacerNotes();
  // Drawing (editor/).
  void dessiner(int x_, int y_);
  void dessinerCurseur();
  void dessinerDuree(int x_, int y_);
  // Strike through the MIDI output (sound/).
  void jouer();

  // Packets come from cells kept for them, as notes do (model/reserve.h).
  static void* operator new(std::size_t taille);
  static void operator delete(void* p, std::size_t taille) noexcept;

  // The undo history copies and restores what a command changed, field by field
  // (document/historique.cpp).
  friend struct CopieModele;

 private:
  std::array<std::unique_ptr<Cnote>, MAX_NOTES> notes;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t NbrNote = 0;
  std::string duree = "N";
};
