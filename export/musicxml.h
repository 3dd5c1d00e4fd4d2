#pragma once
// MusicXML 4.0 export (partwise, uncompressed): one guitar part on a TAB staff,
// each packet a note, a chord or a rest, walked as playback walks the track.
#include <string>

#include "export/document_exporte.h"

// Divisions of a quarter note: every duration code is a whole number of them.
inline constexpr int DIVISIONS_MUSICXML = 32;

std::string texte_musicxml(const DocumentExporte& document);  // UTF-8, LF line ends
void ecrire_musicxml(const DocumentExporte& document, const std::string& nom_fichier);
