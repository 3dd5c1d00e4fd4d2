#pragma once
// Keyboard, mouse, scrolling and the playback timer, as the window hands them over.
class QKeyEvent;

struct Modificateurs {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// Key codes of the key map (the Windows virtual-key numbering).
// From a Qt key event: the key code and modifiers; false for a key without code.
// The one table that maps Qt keys lives behind this.
bool traduire_touche(const QKeyEvent& evenement, bool verr_num, int& code, Modificateurs& mods);

void touche_enfoncee(int code, Modificateurs mods);  // FormKeyDown
void souris_enfoncee(int x, int y);                   // FormMouseDown
void molette_haut();                                  // FormMouseWheelUp, SpinButton1UpClick
void molette_bas();                                   // FormMouseWheelDown, SpinButton1DownClick
void pas_minuterie();                                 // TimerTimer
void reglage_tempo_montrer();                         // tempo_menuClick
