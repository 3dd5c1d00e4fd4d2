#pragma once
// The one way the program shows a message to the user. The window installs a modal
// box, tests install a recorder, batch mode writes to standard error.
#include <functional>
#include <string>

using GestionnaireMessage = std::function<void(const std::string& texte_utf8)>;

// Shows the text (UTF-8) through the installed handler; without one it goes to stderr.
void afficher_message(const std::string& texte);

// Installs a handler and returns the previous one.
GestionnaireMessage installer_gestionnaire_message(GestionnaireMessage gestionnaire);
