#pragma once
// The fretboard view behind the "Manche" button: a one-off drawing over the
// tablature, gone at the next repaint.

inline constexpr int X_MANCHE = 50;
inline constexpr int Y_MANCHE = 250;

// Nut at x, first string line at y + 6, the strings of piste_courante and 29 frets
// spaced as on a real neck. Draws on canevas_courant; nothing without one.
void dessiner_manche(int x, int y);
