#pragma once
// What a reader of another program's file hands to the conversion: the tracks as
// that program stores them (its strings, tuning, durations), before anything is
// fitted into a Corvane track. No reader decides what is lost; it only counts what
// it met and could not pass on.
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace importation {

// A file that cannot be imported: what() says why, in French (UTF-8).
class ErreurImport : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An exact number of 64th notes (tuplets make thirds, fifths...). Checked
// arithmetic: a hostile file cannot overflow it, it is refused instead.
struct Fraction {
  std::int64_t num = 0;
  std::int64_t den = 1;

  static Fraction de(std::int64_t n, std::int64_t d);  // reduced; d > 0
  Fraction operator+(const Fraction& b) const;
  Fraction operator-(const Fraction& b) const;
  bool operator==(const Fraction& b) const { return num == b.num && den == b.den; }
  bool operator<(const Fraction& b) const;
  bool operator<=(const Fraction& b) const { return !(b < *this); }
  double valeur() const { return static_cast<double>(num) / static_cast<double>(den); }
};

// Kinds of what an import cannot keep, in the order the summary lists them.
enum class Perte {
  autres_pistes,
  voix,           // notes of a second voice or another staff of the track
  mesures_trop,   // beyond 1000 measures
  paquets_trop,   // beyond 64 packets in a measure
  notes_trop,     // beyond the strings of a packet
  signatures,     // measures in another time signature than 4/4
  nolets,         // tuplet values rounded to a code
  durees,         // other values no code holds: rounded or split
  liaisons,       // tied notes merged or struck again
  effets,         // bends, slides, hammer-ons, harmonics, grace notes, dynamics...
  textes,         // lyrics, texts, chord names, markers, title
  reprises,       // repeat signs, endings, jumps
  tempos,         // tempo changes after the first
  tempo_borne,    // first tempo outside 1..400
  capo_ecrit,     // a capo the frets are not counted from (left as written)
  accordage,      // other tuning: frets converted to the same pitch
  hors_cases,     // out of 0..29 on the standard tuning: nearest playable fret
  cordes_graves,  // strings 7..12: no pitch in Corvane, frets kept as written
  positions,      // notes with a pitch only: string and fret chosen
  instrument,     // no General MIDI program given
};
inline constexpr int NOMBRE_PERTES = static_cast<int>(Perte::instrument) + 1;

struct Comptes {
  std::array<int, NOMBRE_PERTES> n{};
  void ajouter(Perte p, int combien = 1) { n[static_cast<int>(p)] += combien; }
  int operator[](Perte p) const { return n[static_cast<int>(p)]; }
};

struct NoteSource {
  int corde = 0;       // 1 is the highest string; 0 when only the pitch is known
  int frette = 0;      // when corde > 0
  int hauteur = -1;    // sounding MIDI pitch when corde is 0
  bool morte = false;  // a dead note ("X")
  bool liee = false;   // continues the note before it on the same string
};

struct TempsSource {
  Fraction duree;  // in 64th notes
  bool nolet = false;
  std::vector<NoteSource> notes;  // none: a rest
};

struct MesureSource {
  int numerateur = 4;
  int denominateur = 4;
  std::vector<TempsSource> temps;
};

struct PisteSource {
  std::string nom;             // UTF-8
  int cordes = 0;              // strings of its tablature; 0 for a staff without one
  std::vector<int> accordage;  // sounding open pitch of strings 1..cordes
  int capo = 0;
  int programme = -1;  // General MIDI 0..127, -1 when not given
  bool percussion = false;
  std::vector<MesureSource> mesures;
  Comptes pertes;  // met while reading this track
};

struct PartitionSource {
  int tempo = 120;  // the first tempo, not yet brought into 1..400
  std::vector<PisteSource> pistes;
  Comptes pertes;  // met while reading, for every track alike (repeats, tempo changes)
};

// Standard tuning, string 1 (E4) to string 6 (E2), as MIDI pitches.
inline constexpr std::array<int, 6> ACCORDAGE_STANDARD = {64, 59, 55, 50, 45, 40};

}  // namespace importation
