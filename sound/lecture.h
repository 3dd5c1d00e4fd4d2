#pragma once
// Starting and stopping playback.

// Sends the instrument and strikes the current packet.
void lancer_lecture();
// Silences the strings, clears en_lecture and puts the Stop button down.
void arreter_lecture();
