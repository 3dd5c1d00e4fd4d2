#pragma once
// The document commands New, Open, Save, Save As and Close, and the start of the
// program. The file dialogs go through the main window (Form1). Errors of reading
// and writing (ErreurConversion, ErreurES) leave these commands for the window's
// general error handler.
#include <functional>
#include <string>
#include <vector>

inline constexpr const char* FILTRE_CORVANE = "Fichiers Corvane (*.cvn)|*.cvn";
inline constexpr const char* EXTENSION_CORVANE = "cvn";
inline constexpr const char* NOM_PROPOSE = "tab";

void commande_nouveau();           // Nouveau_menuClick: new document, repaint
void commande_ouvrir();            // Ouvrir_menuClick
void commande_enregistrer();       // Enregistrer_menuClick
void commande_enregistrer_sous();  // Enregistrer_sous_menuClick
void commande_fermer();            // Fermer_menuClick

// Reads a document into piste_1 and moves the selection onto it, then repaints.
// When the reading fails (file refused or reading error) nom_fichier is emptied, so
// that a later Save asks for a name rather than writing over that file; after a
// reading error the selection moves onto the track read so far (a new document when
// that track has no first note) before the error goes on up.
void ouvrir_document(std::string nom);

// The name Save As proposes instead of "tab" (an imported file's, with .cvn);
// New, Open and Close, and a completed Save As, clear it.
extern std::string nom_propose_document;
// Opens a file of another program named at start-up (the import sets it); false
// when the name is no such file, which is then read as a document.
extern std::function<bool(const std::string&)> ouvrir_fichier_etranger;

// The main window's creation sequence: editing state, tempo and timer, a new
// document, and the document named when exactly one is given.
void demarrer(const std::vector<std::string>& documents);
