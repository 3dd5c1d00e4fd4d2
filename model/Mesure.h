#pragma once
#include <array>
#include <memory>
#include <string>

#include "model/paquet.h"

inline constexpr int MAX_PAQUETS = 64;
inline constexpr int DUREE_MESURE = 64;

class Cmesure {
 public:
  Cmesure() { noter_modification(this); }

  // 1-based; outside 1..NbrPaquet shows "Cpiste.Get_Paquet : Indice incorrect" and gives null.
  CPaquet* Get_Paquet(int i) const;
  // An empty code takes the code of paquet_courant; null (with its message) when full.
  CPaquet* ajouterPaquet(const std::string& code);
  int Get_NbrPaquet() const { return NbrPaquet; }
  void Get_Position(int& x_, int& y_) const {
    x_ = x;
    y_ = y;
  }
  int Get_X() const { return x; }
  int Get_Y() const { return y; }
  const std::string& Get_Signature() const { return signature; }
  int Consulte_indice_paquet_selectionne(const CPaquet* paquet) const;
  double totalDurees() const;
  bool estCorrecte() const;
  bool estDepassee() const;
  void ecrire(FichierTexteEcriture& fichier) const;

  // Structural edits at the selection (editor/).
  void insererPaquet();
  void supprimerPaquet(CPaquet* p);
  // Drawing (editor/). codes must have room for 14 codes.
  void dureesTriees(std::string* codes, int& nombre) const;
  bool tientSurLaLigne(int x_) const;
  // The spacing unit of each packet (unites has room for MAX_PAQUETS) by the rank
  // of its code in dureesTriees; gives their sum.
  int unitesPaquets(int* unites) const;
  void dessiner(int& x_, int& y_);

  // The undo history copies and restores what a command changed, field by field
  // (document/historique.cpp).
  friend struct CopieModele;

 private:
  std::array<std::unique_ptr<CPaquet>, MAX_PAQUETS> paquets;
  std::int32_t NbrPaquet = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::string signature = "4/4";
};

// Appends a copy of paquet_courant to mesure_courante and selects it (editor/).
void dupliquer_paquet();
