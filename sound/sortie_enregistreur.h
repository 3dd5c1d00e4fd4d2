#pragma once
// A MIDI output that keeps every packed value, for tests. Each operation can be
// made to fail with a chosen code and text, as a real device would.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "sound/LittleMidi.h"

class SortieEnregistreur : public SortieMidi {
 public:
  // Every value handed to envoyer, in order (failed sends included: the device
  // was asked for them).
  std::vector<std::uint32_t> messages;
  int nbr_ouvertures = 0;  // calls to ouvrir
  int nbr_fermetures = 0;  // calls to fermer
  int nbr_reprises = 0;    // calls to reprendre
  bool ouverte = false;
  // What etat answers: 0 (plays), SortieMidi::EN_ATTENTE, or a failure code.
  int code_etat = 0;

  // Codes returned by the next calls (0 = success) and the text erreur_texte gives.
  int code_ouvrir = 0;
  int code_envoyer = 0;
  int code_fermer = 0;
  std::string texte_erreur = "Erreur de la sortie d'essai";

  void faire_echouer(int ouvrir_code, int envoyer_code, int fermer_code, std::string texte) {
    code_ouvrir = ouvrir_code;
    code_envoyer = envoyer_code;
    code_fermer = fermer_code;
    texte_erreur = std::move(texte);
  }

  int ouvrir() override {
    ++nbr_ouvertures;
    if (code_ouvrir != 0) return code_ouvrir;
    ouverte = true;
    return 0;
  }
  int envoyer(std::uint32_t message) override {
    messages.push_back(message);
    return code_envoyer;
  }
  int fermer() override {
    ++nbr_fermetures;
    if (code_fermer != 0) return code_fermer;
    ouverte = false;
    return 0;
  }
  std::string erreur_texte(int code) const override { return texte_erreur + " (" + std::to_string(code) + ")"; }
  int etat() override { return code_etat; }
  int reprendre() override {
    ++nbr_reprises;
    return 0;
  }
};

// Makes a recorder the unit's output and returns it; it lives until the next
// midi_choisir_sortie.
inline SortieEnregistreur& installer_sortie_enregistreur() {
  auto sortie = std::make_unique<SortieEnregistreur>();
  SortieEnregistreur& reference = *sortie;
  midi_choisir_sortie(std::move(sortie));
  return reference;
}
