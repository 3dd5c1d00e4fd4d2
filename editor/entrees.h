#pragma once
// Keyboard, mouse, scrolling and the playback timer, as the window hands them over.
class QObject;

struct Modificateurs {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// The application-level key filter that the main window installs on the
// application: it maps Qt key events to key codes (one table) and calls
// touche_enfoncee, after menu shortcuts have had their turn.
QObject* creer_filtre_clavier(QObject* parent);

void touche_enfoncee(int code, Modificateurs mods);  // FormKeyDown, with Windows virtual-key codes
void souris_enfoncee(int x, int y);                   // FormMouseDown
void molette_haut();                                  // FormMouseWheelUp, SpinButton1UpClick
void molette_bas();                                   // FormMouseWheelDown, SpinButton1DownClick
void pas_minuterie();                                 // TimerTimer
void reglage_tempo_montrer();                         // tempo_menuClick
