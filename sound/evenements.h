#pragma once
// What sounds when: a track walked as playback walks it (from its first packet
// holding a note, packet after packet, skipping what paquet_suivant skips), turned
// into timed MIDI events. The MIDI file and the WAV render are made from it, and
// playback's own timing can be checked against it.
#include <cstdint>
#include <string>
#include <vector>

class Cpiste;
class CPaquet;

// Time is counted in units of half a 64th note, so that every duration code is a
// whole number of them (a dotted 64th is 3): 32 units per quarter note.
inline constexpr int UNITES_PAR_NOIRE = 32;

// Units of a duration code: twice its value in 64th notes. A code nobody
// recognises plays for one timer tick, one 64th note, as in playback.
std::int64_t unites_code(const std::string& code);
// Timer ticks playback gives a packet of that code before it strikes the next one
// (one 64th note each; "4." is held for 2, an unknown code for 1).
int ticks_code(const std::string& code);

// One packet as playback reaches it.
struct PasLecture {
  int mesure = 0;  // 1-based positions in the track
  int paquet = 0;
  const CPaquet* p = nullptr;
  std::int64_t debut = 0;  // units from the start
  std::int64_t duree = 0;  // units
  int ticks = 0;           // ticks_code of its code
};

// The packets in playing order. Measures without packets and packets without notes
// take no time: playback passes over them.
std::vector<PasLecture> parcours_lecture(const Cpiste& piste);

struct EvenementSon {
  // At one time, in this order: a note that ends where the next one on its
  // string starts is released first.
  enum class Type : std::uint8_t {
    programme,     // program change
    fin_note,      // note off
    couper_notes,  // all notes off (controller 123) on the channel
    note,          // note on
  };
  std::int64_t temps = 0;  // units
  Type type = Type::note;
  std::uint8_t canal = 0;
  std::uint8_t valeur = 0;    // the note, or the program
  std::uint8_t velocite = 0;  // note on only
  bool operator==(const EvenementSon&) const = default;
};

struct ListeSon {
  std::vector<EvenementSon> evenements;  // by time; at one time in the order of Type
  std::int64_t duree = 0;                // units, to the end of the last packet
};

// Velocity of every strike, as in playback.
inline constexpr std::uint8_t VELOCITE_FRAPPE = 127;

// The events of a track. At 0 the instrument on the string channels (none when the
// low eight bits of its number are 128 or more, as playback sends none). Every
// packet silences the string channels at its start, as a strike or a rest does,
// then strikes its first six notes, note i on channel i − 1; a dead note "X" and a
// text without a pitch strike nothing. Each note ends when its packet does, and
// the strings are silenced again at the end, as the stop does.
ListeSon evenements_son(const Cpiste& piste);
