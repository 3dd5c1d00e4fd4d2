#pragma once
// ASCII and XHTML tablature exports.
#include <string>

class Cpiste;

// The product's web address written by the exports (setting export/adresse), UTF-8.
std::string adresse_produit();

// Write a track to a file (through a temporary file renamed into place); throw
// ErreurES with the platform's text on failure, an earlier file left whole.
// The address is UTF-8, like the file name; the file is Windows-1252.
void ecrire_ascii(const Cpiste& piste, const std::string& nom_fichier, const std::string& adresse);
void ecrire_xhtml(const Cpiste& piste, const std::string& nom_fichier, const std::string& adresse);

// The menu commands: the save dialog, then the writer on piste_courante.
void exporter_ascii();
void exporter_xhtml();
