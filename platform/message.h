#pragma once
// The one way the program shows a message to the user. The window installs a modal
// box, tests install a recorder, batch mode writes to standard error.
#include <exception>
#include <functional>
#include <string>

using GestionnaireMessage = std::function<void(const std::string& texte_utf8)>;

// Shows the text (UTF-8) through the installed handler; without one it goes to stderr.
void afficher_message(const std::string& texte);

// Installs a handler and returns the previous one.
GestionnaireMessage installer_gestionnaire_message(GestionnaireMessage gestionnaire);

// A message with a detail shown beside its text, not inside it (the window's box puts
// it under the text): the file an error is about. Without a detail handler the text
// alone goes to afficher_message.
using GestionnaireDetail = std::function<void(const std::string& texte_utf8, const std::string& detail_utf8)>;
void afficher_message(const std::string& texte, const std::string& detail);
GestionnaireDetail installer_gestionnaire_detail(GestionnaireDetail gestionnaire);

// What the general error handler shows for an error that ends a command: its text;
// for an ErreurES that names a file, the detail "Fichier : NAME"; for a lack of
// memory, "Mémoire insuffisante".
void afficher_erreur(const std::exception& e);
