#pragma once
// The only place that talks to a MIDI device. Nothing here shows a message or
// throws: failures become midi_erreur texts.
#include <cstdint>
#include <memory>
#include <string>

// One MIDI output: what the four platform calls (open, short message, close, error
// text) become on Linux. Each returns 0 on success, else an error code whose text
// erreur_texte gives.
class SortieMidi {
 public:
  virtual ~SortieMidi() = default;
  virtual int ouvrir() = 0;
  virtual int envoyer(std::uint32_t message) = 0;
  virtual int fermer() = 0;
  virtual std::string erreur_texte(int code) const = 0;
  // What the output is, in words for the user (the About box); empty when unknown.
  virtual std::string description() const { return {}; }

  // What an open output plays now: 0 when it reaches its device, EN_ATTENTE while
  // it is still getting there, else the code of what keeps it silent (erreur_texte
  // gives the text). Outputs that cannot tell play.
  virtual int etat() { return 0; }
  // Called again on an open output: one that lost its device (an audio server
  // restarted) starts reaching it again. 0, or the code of a failure.
  virtual int reprendre() { return 0; }
  static constexpr int EN_ATTENTE = -1;
};

using HandleMidi = SortieMidi*;

extern bool midi_ouvert;
extern HandleMidi midi_sortie;
extern std::uint32_t midi_peripherique;
extern std::string midi_erreur;  // at most 255 characters

inline constexpr std::uint32_t MIDI_MAPPER = 0xFFFFFFFFu;
inline constexpr std::uint8_t PAS_DE_NOTE = 255;

// Chooses the output midi_ouvrir opens (see sound/sorties.h); without one, or
// after a null one, midi_ouvrir makes the built-in synthesizer. Closes the
// current output first.
void midi_choisir_sortie(std::unique_ptr<SortieMidi> sortie);

void midi_envoyer(HandleMidi sortie, std::uint8_t statut, std::uint8_t canal, std::uint8_t donnee1,
                  std::uint8_t donnee2);
// Opens the chosen output; an output already open is kept as it is, and brought
// back (midi_reprendre) when it lost its device.
void midi_ouvrir();
// Brings back the open output when it lost its device; nothing else.
void midi_reprendre();
void midi_fermer();
void midi_changer_instrument(std::uint8_t programme);
void midi_jouer_cordes(std::uint8_t c1, std::uint8_t c2, std::uint8_t c3, std::uint8_t c4, std::uint8_t c5,
                       std::uint8_t c6);
void midi_couper_notes();
void nom_instrument(std::uint8_t programme, std::string& famille, std::string& instrument);

// Whether anything is heard: en_attente before the first opening and while the
// output gets to its device; muet when no output opened or the open one plays
// nothing, the reason being then in midi_erreur.
enum class EtatSon { joue, en_attente, muet };
EtatSon midi_etat_son();
