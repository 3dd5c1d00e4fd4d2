#pragma once
// The keyboard stays with the tablature. Alt is a fret modifier here (Alt+keypad
// digit writes 20..29), so a tap of Alt must not hand the keys to the menu bar; a
// menu closed with Escape, a dialog, a message box, the hidden tempo bar or another
// window must never keep them either. The drawing area takes the keyboard focus,
// and every path that could leave it elsewhere gives it back.
class TForm1;
class QWidget;

// Sets this up on the window (once, after its menus and controls exist).
void garder_clavier(TForm1& fenetre);

// Gives the keys back to the drawing area of the main window, and the window back
// its activation after a dialog or a message box (without a window manager, X gives
// the focus to the root window when such a window closes).
void rendre_clavier();
void rendre_clavier(TForm1& fenetre);
