#pragma once
// The window's notice that playback has no sound (sound/avis_son.h): a line over
// the top of the tablature for a few seconds. It is a child of the window, never
// a window of its own, so it takes neither the focus nor the keyboard, and mouse
// clicks go through it to the tablature.
class QWidget;

// Installs the notice over the given area (the window's tablature).
void installer_avis_son_fenetre(QWidget* zone);
