/*
 * Derives a document's title: "dir/air.txt" gives "air", an empty name "Sans titre".
 */
#include "export/document_exporte.h"

#include <filesystem>

std::string titre_document(const std::string& nom_fichier) {
  const std::string titre = std::filesystem::path(nom_fichier).stem().string();
  return titre.empty() ? "Sans titre" : titre;
}
