#pragma once
// The built-in synthesizer: FluidSynth playing a General MIDI SoundFont through the
// desktop's audio. Loading the SoundFont takes a noticeable time (a few hundred
// milliseconds, more from a cold disk), so it is loaded on a thread of its own
// after ouvrir, which returns at once; until it is loaded, notes are dropped and
// program changes are kept (the last one per channel) and applied when it is.
// Callers use it from one thread, like every output.
#include <fluidsynth.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "sound/LittleMidi.h"

struct OptionsSynthetiseur {
  // The first of these files that exists is loaded.
  std::vector<std::string> polices = {"/usr/share/sounds/sf3/default-GM.sf3", "/usr/share/sounds/sf2/default-GM.sf2",
                                      "/usr/share/sounds/sf2/TimGM6mb.sf2"};
  // Tried in this order; "file" would write a WAV file in the working folder.
  std::vector<std::string> pilotes = {"pulseaudio", "alsa"};
  std::string serveur_pulseaudio;  // empty: the desktop's own
  std::string peripherique_alsa;   // empty: ALSA's "default"
  // No audio driver at all: the owner renders the sound with rendre (tests, benchmarks).
  bool hors_ligne = false;
};

class SortieSynthetiseur : public SortieMidi {
 public:
  enum Code : int {
    OK = 0,
    PAS_DE_POLICE = 1,     // no SoundFont file
    SYNTHETISEUR = 2,      // FluidSynth could not be set up
    PAS_DE_PILOTE = 3,     // no audio device
    POLICE_ILLISIBLE = 4,  // the SoundFont could not be loaded
    ENVOI = 5,             // FluidSynth refused the message
    FERMEE = 6,            // not open
  };

  explicit SortieSynthetiseur(OptionsSynthetiseur options = {});
  ~SortieSynthetiseur() override;
  SortieSynthetiseur(const SortieSynthetiseur&) = delete;
  SortieSynthetiseur& operator=(const SortieSynthetiseur&) = delete;

  int ouvrir() override;
  int envoyer(std::uint32_t message) override;
  int fermer() override;
  std::string erreur_texte(int code) const override;
  std::string description() const override;

  // True once the SoundFont is loaded; waits at most the given time for it.
  bool attendre_pret(std::chrono::milliseconds delai);
  // The SoundFont being played (empty before ouvrir finds one).
  const std::string& police() const { return police_; }
  // Renders the next samples (hors_ligne only, once ready); false otherwise.
  bool rendre(float* gauche, float* droite, int nbr_echantillons);
  int frequence_echantillonnage() const { return 44100; }

 private:
  enum Chargement : int { EN_COURS, CHARGEE, ECHEC };
  void liberer();
  bool prendre_chargement();
  void appliquer_programmes();

  OptionsSynthetiseur options_;
  fluid_settings_t* reglages_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  fluid_audio_driver_t* pilote_ = nullptr;
  std::string police_;
  std::string pilote_nom_;  // the audio driver that opened
  std::thread chargeur_;
  std::atomic<int> chargement_{EN_COURS};
  std::string raison_chargement_;  // written by the loader before it publishes ECHEC
  bool pret_ = false;              // the SoundFont's state has been taken in (caller's thread)
  bool echec_ = false;             // loaded without success
  bool echec_signale_ = false;
  int programmes_[16];   // kept until ready; -1: none
  std::string raison_;   // the library's reason for the last failure
  std::string journal_;  // the library's log during the current call
};
