#pragma once
// The metronome's clicks: where they fall in a measure, and how they sound. The
// placement is a pure function, so that whatever lays out "what sounds when" (the
// live playback here, a file export elsewhere) puts them at the same places.
#include <cstdint>
#include <vector>

class Cmesure;
class CPaquet;

inline constexpr int NOIRE_64 = 16;  // one beat: a quarter note in 64th notes

// General MIDI percussion: channel 10 (9 counted from 0), and two wood blocks,
// the high one for beat 1.
inline constexpr std::uint8_t CANAL_PERCUSSION = 9;
inline constexpr std::uint8_t NOTE_CLIC_ACCENT = 76;  // Hi Wood Block
inline constexpr std::uint8_t NOTE_CLIC = 77;         // Low Wood Block
inline constexpr std::uint8_t VELOCITE_CLIC_ACCENT = 127;
inline constexpr std::uint8_t VELOCITE_CLIC = 90;
inline constexpr std::uint8_t KIT_STANDARD = 0;  // program of the standard drum kit

struct Clic {
  double position;  // in 64th notes from the start of its measure
  bool accent;      // beat 1
  bool operator==(const Clic&) const = default;
};

// The clicks of a measure lasting `longueur` 64th notes that fall in [debut, fin):
// one on every quarter note from the measure's start, beat 1 accented, none at or
// after the measure's end. A measure that does not fill its 4/4 keeps its beats
// where they fall; one that goes beyond goes on counting quarter notes.
std::vector<Clic> clics_entre(double longueur, double debut, double fin);

// Every click of a measure, from its packets' durations.
std::vector<Clic> clics_mesure(const Cmesure& mesure);

// Where a packet starts in its measure, in 64th notes (the durations before it);
// the measure's length when the packet is not in it.
double debut_paquet(const Cmesure& mesure, const CPaquet* paquet);

// The two messages of a click, in the order they are sent: the standard kit on the
// percussion channel again (the instrument's program changes reach all sixteen
// channels and pick another kit on some synthesizers), then the note-on. No
// note-off: a drum sound ends by itself, and a synthesizer refuses the note-off of
// a sound already over.
struct MessagesClic {
  std::uint32_t kit;
  std::uint32_t note;
};
MessagesClic messages_clic(bool accent);

// Sounds a click through the open MIDI output (nothing when it is closed).
void midi_clic(bool accent);
