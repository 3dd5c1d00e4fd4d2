#pragma once
// Files of other programs brought in as a Corvane track: which files, and reading one.
#include <string>

#include "import/conversion.h"
#include "import/partition.h"

namespace importation {

enum class Format { aucun, musicxml, mxl, guitar_pro };

// By the name's extension, in any case: .musicxml .xml .mxl .gp3 .gp4 .gp5.
Format format_du_nom(const std::string& nom);
inline bool est_importable(const std::string& nom) { return format_du_nom(nom) != Format::aucun; }

// The file dialog's filters, in the platform's "description|patterns" form.
inline constexpr const char* FILTRE_IMPORT =
    "MusicXML (*.musicxml *.xml *.mxl)|*.musicxml;*.xml;*.mxl|Guitar Pro (*.gp3 *.gp4 *.gp5)|*.gp3;*.gp4;*.gp5";

// Reads the file whole and hands it to its reader. Throws ErreurES (the file
// cannot be read: the platform's text) or ErreurImport (it is not what its name
// says, or it is damaged), both naming the file.
PartitionSource lire_fichier(const std::string& nom);

// Where an import would be saved: the same folder and name, with .cvn.
std::string nom_cvn(const std::string& nom);

}  // namespace importation
