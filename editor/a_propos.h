#pragma once
// "Aide > A Propos ...": the version, the licences of the program and of what it
// uses, and the sound output open now, or why there is none.
#include <string>

class QWidget;

// The box's text (UTF-8, one fact a line).
std::string texte_a_propos();

// The licence of a SoundFont file, from the Debian package that installs it.
std::string licence_police(const std::string& chemin);

void montrer_a_propos(QWidget* parent);
