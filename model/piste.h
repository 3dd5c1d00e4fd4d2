#pragma once
#include <array>
#include <memory>
#include <string>

#include "model/Mesure.h"

inline constexpr int MAX_MESURES = 1000;

class Cpiste {
 public:
  explicit Cpiste(int nombre_cordes) : NbrCorde(nombre_cordes) { noter_modification(this); }

  // 1-based; outside 1..NbrMesure shows "Cpiste.Get_Mesure : Indice = i => incorrect".
  Cmesure* Get_Mesure(int i) const;
  Cmesure* ajouterMesure();
  int Get_NbrMesure() const { return NbrMesure; }
  int Get_NbrCorde() const { return NbrCorde; }
  int Consulte_indice_mesure_selectionne(const Cmesure* mesure) const;
  // Writes the whole document through a temporary file; throws ErreurES with the
  // earlier file left whole.
  void enregistrer(const std::string& nom_fichier) const;
  // The document's lines into a file being written (what enregistrer writes).
  void ecrire(FichierTexteEcriture& fichier) const;

  // Read and written directly, as the instrument commands and the reader do.
  std::int32_t instrument = 27;

  // Structural edits at the selection (editor/).
  void insererMesure(Cmesure* m);
  void supprimerMesure(Cmesure* m);
  // Drawing (editor/).
  void dessiner(int x_, int y_);

  // The undo history copies and restores what a command changed, field by field
  // (document/historique.cpp).
  friend struct CopieModele;

 private:
  std::array<std::unique_ptr<Cmesure>, MAX_MESURES> mesures;
  std::int32_t NbrCorde;
  std::int32_t NbrMesure = 0;
};
