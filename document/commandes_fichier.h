#pragma once
// The document commands New, Open, Save, Save As and Close, and the start of the
// program. The file dialogs go through the main window (Form1). Errors of reading
// and writing (ErreurConversion, ErreurES) leave these commands for the window's
// general error handler.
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

// The main window's creation sequence: editing state, tempo and timer, a new
// document, and the document named when exactly one is given.
void demarrer(const std::vector<std::string>& documents);
