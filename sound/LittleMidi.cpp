/*
 * Drives one MIDI output at a time and keeps its state in globals. sortie_choisie owns the output,
 * while midi_sortie only borrows it between a successful opening and the closing. midi_ouvrir has
 * to succeed before notes or instruments have an effect: the functions that send them return
 * quietly while midi_ouvert is false. A failure code is turned into text by the output itself and
 * kept in midi_erreur, where a later failure replaces it and a success leaves it standing.
 */
#include "sound/LittleMidi.h"

#include <string>
#include <utility>

#include "sound/sorties.h"

bool midi_ouvert = false;
HandleMidi midi_sortie = nullptr;
std::uint32_t midi_peripherique = 0;
std::string midi_erreur;

namespace {

// The output midi_ouvrir opens; made on first use when nobody chose one.
std::unique_ptr<SortieMidi> sortie_choisie;
// Lets midi_etat_son tell an output nobody has tried to open, which is still awaited, from one
// that was tried and is not open.
bool ouverture_tentee = false;  // by midi_ouvrir, since the output was chosen

// midi_erreur holds at most 255 characters; a cut never splits a UTF-8 sequence.
void noter_erreur(std::string texte) {
  constexpr std::size_t MAXI = 255;
  if (texte.size() > MAXI) {
    // texte[fin] is the first byte dropped. While it is a continuation byte the cut moves back:
    // for a two-byte character at 254 and 255, fin becomes 254 and the whole character goes.
    std::size_t fin = MAXI;
    while (fin > 0 && (static_cast<unsigned char>(texte[fin]) & 0xC0) == 0x80) --fin;
    texte.resize(fin);
  }
  midi_erreur = std::move(texte);
}

// Each family covers eight consecutive programs, so the index is the program divided by 8.
constexpr const char* FAMILLES[16] = {
    "Piano",          "Chromatic Percussion", "Organ", "Guitar",     "Bass",      "Strings",   "Ensemble",
    "Brass (Cuivre)", "Reed (Roseau)",        "Pipe",  "Synth Lead", "Synth Pad", "Synth F/X", "Ethnic",
    "Percussive",     "Sound Effects",
};

// Indexed by the program number counted from 0: program 25 is "Acoustic guitar (steel)", and 25 /
// 8 = 3 gives the family "Guitar".
constexpr const char* INSTRUMENTS[128] = {
    // 0..7
    "Acoustic grand piano",
    "Bright acoustic piano",
    "Electric grand piano",
    "Honky-tonk piano",
    "Rhodes piano",
    "Chorused piano",
    "Harpsichord",
    "Clavinet",
    // 8..15
    "Celesta",
    "Glockenspiel",
    "Music box",
    "Vibraphone",
    "Marimba",
    "Xylophone",
    "Tubular bells",
    "Dulcimer",
    // 16..23
    "Hammond organ",
    "Percussive organ",
    "Rock organ",
    "Church organ",
    "Reed organ",
    "Accordion",
    "Harmonica",
    "Tango accordion",
    // 24..31
    "Acoustic guitar (nylon)",
    "Acoustic guitar (steel)",
    "Electric guitar (jazz)",
    "Electric guitar (clean)",
    "Electric guitar (muted)",
    "Overdriven guitar",
    "Distortion guitar",
    "Guitar harmonics",
    // 32..39
    "Acoustic bass",
    "Electric bass (finger)",
    "Electric bass (pick)",
    "Fretless bass",
    "Slap bass 1",
    "Slap bass 2",
    "Synth bass 1",
    "Synth bass 2",
    // 40..47
    "Violin",
    "Viola",
    "Cello",
    "Contrabass",
    "Tremolo strings",
    "Pizzicato strings",
    "Orchestral harp",
    "Timpani",
    // 48..55
    "String ensemble 1",
    "String ensemble 2",
    "Synth. strings 1",
    "Synth. strings 2",
    "Choir Aahs",
    "Voice Oohs",
    "Synth voice",
    "Orchestra hit",
    // 56..63
    "Trumpet",
    "Trombone",
    "Tuba",
    "Muted trumpet",
    "French horn",
    "Brass section",
    "Synth. brass 1",
    "Synth. brass 2",
    // 64..71
    "Soprano sax",
    "Alto sax",
    "Tenor sax",
    "Baritone sax",
    "Oboe",
    "English horn",
    "Bassoon",
    "Clarinet",
    // 72..79
    "Piccolo",
    "Flute",
    "Recorder",
    "Pan flute",
    "Bottle blow",
    "Shakuhachi",
    "Whistle",
    "Ocarina",
    // 80..87
    "Lead 1 (square)",
    "Lead 2 (sawtooth)",
    "Lead 3 (calliope lead)",
    "Lead 4 (chiff lead)",
    "Lead 5 (charang)",
    "Lead 6 (voice)",
    "Lead 7 (fifths)",
    "Lead 8 (brass + lead)",
    // 88..95
    "Pad 1 (new age)",
    "Pad 2 (warm)",
    "Pad 3 (polysynth)",
    "Pad 4 (choir)",
    "Pad 5 (bowed)",
    "Pad 6 (metallic)",
    "Pad 7 (halo)",
    "Pad 8 (sweep)",
    // 96..103
    "Rain",
    "Soundtrack",
    "Crystal",
    "Atmosphere",
    "Brightness",
    "Goblins",
    "Echoes",
    "Sci-Fi",
    // 104..111
    "Sitar",
    "Banjo",
    "Shamisen",
    "Koto",
    "Kalimba",
    "Bagpipe",
    "Fiddle",
    "Shanai",
    // 112..119
    "Tinker Bell",
    "Agogo",
    "Steel Drums",
    "Wood Block",
    "Taiko Drum",
    "Melodic Tom",
    "Synth Drum",
    "Reverse Cymbal",
    // 120..127
    "Guitar fret noise",
    "Breath noise",
    "Seashore",
    "Bird tweet",
    "Telephone ring",
    "Helicopter",
    "Applause",
    "Gunshot",
};

}  // namespace

void midi_choisir_sortie(std::unique_ptr<SortieMidi> sortie) {
  // The closing must come before sortie_choisie is assigned: midi_sortie points to the object
  // which that assignment destroys.
  if (midi_ouvert && midi_sortie != nullptr) {
    const int code = midi_sortie->fermer();
    if (code != 0) noter_erreur(midi_sortie->erreur_texte(code));
  }
  // The state is reset even when the closing failed, because the old output is about to disappear
  // and must not stay reachable through midi_sortie.
  midi_ouvert = false;
  midi_sortie = nullptr;
  sortie_choisie = std::move(sortie);
  ouverture_tentee = false;
}

void midi_envoyer(HandleMidi sortie, std::uint8_t statut, std::uint8_t canal, std::uint8_t donnee1,
                  std::uint8_t donnee2) {
  if (sortie == nullptr) return;
  // Packs the short message with the status and channel in the low byte, then the two data bytes.
  // Note 64 at velocity 127 on channel 2 gives 0x92 + 256 * 64 + 65536 * 127 = 0x7F4092.
  const std::uint32_t message = static_cast<std::uint32_t>(statut | canal) +
                                256u * static_cast<std::uint32_t>(donnee1) +
                                65536u * static_cast<std::uint32_t>(donnee2);
  const int code = sortie->envoyer(message);
  if (code != 0) noter_erreur(sortie->erreur_texte(code));
}

void midi_ouvrir() {
  midi_peripherique = MIDI_MAPPER;
  if (!sortie_choisie) sortie_choisie = creer_sortie_synthetiseur();
  if (!sortie_choisie) return;
  ouverture_tentee = true;
  // The window opens the output each time it becomes active: an output already
  // open is kept rather than opened a second time.
  if (midi_ouvert && midi_sortie == sortie_choisie.get()) {
    midi_reprendre();
    return;
  }
  // On failure midi_ouvert stays false, so the next call tries the same output again.
  const int code = sortie_choisie->ouvrir();
  if (code == 0) {
    midi_sortie = sortie_choisie.get();
    midi_ouvert = true;
  } else {
    noter_erreur(sortie_choisie->erreur_texte(code));
  }
}

void midi_reprendre() {
  if (!midi_ouvert || midi_sortie == nullptr) return;
  const int code = midi_sortie->reprendre();
  if (code != 0) noter_erreur(midi_sortie->erreur_texte(code));
}

EtatSon midi_etat_son() {
  if (!midi_ouvert || midi_sortie == nullptr) return ouverture_tentee ? EtatSon::muet : EtatSon::en_attente;
  const int code = midi_sortie->etat();
  if (code == 0) return EtatSon::joue;
  // EN_ATTENTE is not an error: it is tested before a text is asked for, so that waiting leaves
  // midi_erreur untouched.
  if (code == SortieMidi::EN_ATTENTE) return EtatSon::en_attente;
  // Noted again at each call, so a caller that gets muet from here can read the current reason in
  // midi_erreur straight away.
  noter_erreur(midi_sortie->erreur_texte(code));
  return EtatSon::muet;
}

void midi_fermer() {
  if (!midi_ouvert || midi_sortie == nullptr) return;
  const int code = midi_sortie->fermer();
  // If the closing fails the output still counts as open, and a later call can try again.
  if (code == 0) {
    midi_ouvert = false;
    midi_sortie = nullptr;
  } else {
    noter_erreur(midi_sortie->erreur_texte(code));
  }
}

void midi_changer_instrument(std::uint8_t programme) {
  if (!midi_ouvert) return;
  // A MIDI data byte has seven bits; from 128 on, the value would have the high bit that marks a
  // status byte.
  if (programme >= 128) {
    noter_erreur("Instrument inconnu (0..127) : " + std::to_string(programme));
    return;
  }
  // All sixteen channels get the program, not just the six that carry strings. A program change
  // has one data byte, so the last argument is 0.
  for (std::uint8_t canal = 0; canal < 16; ++canal) midi_envoyer(midi_sortie, 0xC0, canal, programme, 0);
}

void midi_jouer_cordes(std::uint8_t c1, std::uint8_t c2, std::uint8_t c3, std::uint8_t c4, std::uint8_t c5,
                       std::uint8_t c6) {
  if (!midi_ouvert) return;
  // Must precede the strikes: sent after them, it would silence the new notes.
  midi_couper_notes();
  const std::uint8_t cordes[6] = {c1, c2, c3, c4, c5, c6};
  // Each string has its own channel, c1 on channel 0 up to c6 on channel 5. A string without a
  // note sends nothing and stays silent after the cut above.
  for (std::uint8_t canal = 0; canal < 6; ++canal) {
    if (cordes[canal] != PAS_DE_NOTE) midi_envoyer(midi_sortie, 0x90, canal, cordes[canal], 127);
  }
}

void midi_couper_notes() {
  if (!midi_ouvert) return;
  // Controller 123 releases whatever sounds on a channel, so the notes struck earlier need not be
  // remembered.
  for (std::uint8_t canal = 0; canal < 6; ++canal) midi_envoyer(midi_sortie, 0xB0, canal, 123, 0);
}

void nom_instrument(std::uint8_t programme, std::string& famille, std::string& instrument) {
  if (programme >= 128) {
    famille.clear();
    instrument.clear();
    return;
  }
  famille = FAMILLES[programme / 8];
  instrument = INSTRUMENTS[programme];
}
