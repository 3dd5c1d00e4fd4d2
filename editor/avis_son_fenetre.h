#pragma once
// The window's notice that playback has no sound (sound/avis_son.h): a few lines
// in the free right part of the tool panel for a few seconds, where they hide
// neither a button nor the tablature. It is a child of the window, never a window
// of its own, so it takes neither the focus nor the keyboard, and mouse clicks go
// through it.
class QWidget;

// Installs the notice in the window's tool panel.
void installer_avis_son_fenetre(QWidget* panneau);
