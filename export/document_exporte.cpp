#include "export/document_exporte.h"

#include <filesystem>

#include "platform/fichier_texte.h"

std::string titre_document(const std::string& nom_fichier) {
  const std::string titre = std::filesystem::path(nom_fichier).stem().string();
  return titre.empty() ? "Sans titre" : titre;
}

void enregistrer_octets(const std::string& nom_fichier, const std::string& octets) {
  FichierTexteEcriture f(nom_fichier);
  f.ecrire_octets(octets);
  f.valider();
}
