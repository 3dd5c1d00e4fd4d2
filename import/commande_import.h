#pragma once
// Bringing another program's file in as the document: Fichier > Importer..., a
// file of those kinds on the command line or dropped on the window. The imported
// document is new and unsaved: Save asks for a name (the imported file's, with
// .cvn), so the source file is never written over.
#include <optional>
#include <string>
#include <vector>

#include "import/conversion.h"

// What the import asks of the window beyond the file dialog: which track, and a
// summary that must not take the keyboard from the tablature.
class ReponsesImport {
 public:
  virtual ~ReponsesImport() = default;
  // legendes has two or more captions; nothing when the user cancels.
  virtual std::optional<int> choisir_piste(const std::vector<std::string>& legendes, int defaut) = 0;
  virtual void montrer_resume(const std::string& titre, const std::string& texte) = 0;
};

// The window's answers; without any (batch mode, some tests) the default track is
// taken and no summary is shown. Gives the previous ones.
ReponsesImport* installer_reponses_import(ReponsesImport* reponses);

// Fichier > Importer...: the dialog (MusicXML or Guitar Pro), then importer_document.
void commande_importer();

// Reads the file, asks for the track when several can be imported, and makes the
// import the document (selection at its start, tempo, repaint), then shows the
// summary. False when the user cancelled the choice: nothing changed. Errors
// (ErreurES, importation::ErreurImport) go up with the document untouched.
bool importer_document(const std::string& nom);

// The summary's text: the track taken, then one line a kind of what was lost.
std::string texte_resume(const importation::ResultatImport& r, const importation::PartitionSource& p);
