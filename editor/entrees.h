#pragma once
// Keyboard, mouse, scrolling and the playback timer, as the window hands them over.
class QObject;

struct Modificateurs {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// The key codes the key handler knows (Windows virtual-key codes, which the key map
// was designed with). editor/touches.h turns Qt key events into them.
inline constexpr int VK_CLEAR = 12;
inline constexpr int VK_RETURN = 13;
inline constexpr int VK_SHIFT = 16;
inline constexpr int VK_CONTROL = 17;
inline constexpr int VK_MENU = 18;  // Alt
inline constexpr int VK_ESCAPE = 27;
inline constexpr int VK_SPACE = 32;
inline constexpr int VK_PRIOR = 33;
inline constexpr int VK_NEXT = 34;
inline constexpr int VK_END = 35;
inline constexpr int VK_HOME = 36;
inline constexpr int VK_LEFT = 37;
inline constexpr int VK_UP = 38;
inline constexpr int VK_RIGHT = 39;
inline constexpr int VK_DOWN = 40;
inline constexpr int VK_INSERT = 45;
inline constexpr int VK_DELETE = 46;
inline constexpr int VK_0 = 48;  // main keyboard digits 48..57
inline constexpr int VK_C = 67;  // letters are their capital's ASCII code
inline constexpr int VK_R = 82;
inline constexpr int VK_X = 88;
inline constexpr int VK_NUMPAD0 = 96;  // keypad digits 96..105
inline constexpr int VK_MULTIPLY = 106;
inline constexpr int VK_ADD = 107;
inline constexpr int VK_SUBTRACT = 109;
inline constexpr int VK_DECIMAL = 110;
inline constexpr int VK_DIVIDE = 111;
inline constexpr int VK_F1 = 112;
inline constexpr int VK_OEM_PLUS = 187;
inline constexpr int VK_OEM_COMMA = 188;
inline constexpr int VK_OEM_MINUS = 189;
inline constexpr int VK_OEM_PERIOD = 190;

// The application-level key filter that the main window installs on the
// application: it maps Qt key events to key codes (one table) and calls
// touche_enfoncee, after menu shortcuts have had their turn.
QObject* creer_filtre_clavier(QObject* parent);

void touche_enfoncee(int code, Modificateurs mods);  // FormKeyDown, with Windows virtual-key codes
void souris_enfoncee(int x, int y);                  // FormMouseDown
void molette_haut();                                 // FormMouseWheelUp, SpinButton1UpClick
void molette_bas();                                  // FormMouseWheelDown, SpinButton1DownClick
void pas_minuterie();                                // TimerTimer
void reglage_tempo_montrer();                        // tempo_menuClick
