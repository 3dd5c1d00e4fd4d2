#pragma once
// Audio export: the built-in synthesizer rendered offline (no audio device) from
// the event list of playback, into a WAV file of 44.1 kHz, 16-bit stereo.
#include <functional>
#include <string>

#include "export/document_exporte.h"
#include "sound/sortie_synthetiseur.h"

inline constexpr int FREQUENCE_WAV = 44100;
// What follows the end of the track, so that the last notes ring out.
inline constexpr double TRAINE_WAV_SECONDES = 2.0;

// Sample frames of the whole file: the track at its tempo, then the tail.
long long echantillons_wav(const DocumentExporte& document);

// Told how many sample frames of the whole are written; answers false to stop.
using ProgresWav = std::function<bool(long long ecrites, long long total)>;

// Thrown when the progress answered false: nothing was written, a file already at
// the name is as it was.
struct ExportWavAnnule {};

// Writes the file (ErreurES for the file itself; ErreurExport with nothing written
// when there is no SoundFont or the sound is too long for a WAV file). The options
// choose the SoundFonts tried; they are always rendered offline.
void ecrire_wav(const DocumentExporte& document, const std::string& nom_fichier,
                OptionsSynthetiseur options = OptionsSynthetiseur{}, const ProgresWav& progres = {});
