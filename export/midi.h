#pragma once
// Standard MIDI File export: format 1, a tempo track then the guitar's track, made
// from the event list of playback (sound/evenements.h) with a note-off for every note.
#include <string>

#include "export/document_exporte.h"

// Ticks per quarter note: every duration code is a whole number of them.
inline constexpr int DIVISION_MIDI = 480;

// The file's bytes.
std::string octets_midi(const DocumentExporte& document);
// Writes them (ErreurES on failure, an earlier file left whole).
void ecrire_midi(const DocumentExporte& document, const std::string& nom_fichier);
