#pragma once
// Saying that there is no sound. The MIDI unit keeps its failures to itself, so
// playback without an output would run on in silence with nobody knowing why:
// the reason is printed on the terminal the program was started from as soon as
// it is known, and shown in the window's notice when playback starts; each of
// them once, until sound comes back.
#include <functional>
#include <string>

// What shows the notice (the window installs it); empty: nothing is shown. A new
// one is told again.
void installer_avis_son(std::function<void(const std::string&)> afficher);
// Where the terminal's line goes; empty (the default): standard error, when it
// is a terminal.
void installer_console_son(std::function<void(const std::string&)> ecrire);

// Looks at the sound: at each strike of playback (lecture) and at each tick while
// stopped. Cheap enough for both.
void surveiller_son(bool lecture);
