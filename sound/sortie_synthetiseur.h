#pragma once
// The built-in synthesizer: FluidSynth playing a General MIDI SoundFont through the
// desktop's audio. Loading the SoundFont takes a noticeable time (a few hundred
// milliseconds, more from a cold disk), so it is loaded on a thread of its own
// after ouvrir, which returns at once; what is struck meanwhile sounds when it is
// loaded: the last program change and the notes struck since the last
// all-notes-off of each channel (a later strike or a stop leaves nothing behind).
// The audio driver can be opened on a thread of its own as well (differee), the
// window's way: see sound/pilote_audio.h.
// Callers use it from one thread, like every output.
#include <fluidsynth.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sound/LittleMidi.h"
#include "sound/pilote_audio.h"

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
  // The audio driver opens on a thread of its own and ouvrir returns at once; its
  // failures come through etat. Otherwise ouvrir waits for it (at most delai).
  bool differee = false;
  // The rest of the audio's settings (buffers, bound); pilotes and the server
  // above take precedence over theirs.
  ReglagesAudio audio;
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
    SANS_REPONSE = 7,      // the audio server did not answer in time
    SORTIE_PERDUE = 8,     // the audio played, then went away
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
  int etat() override;
  int reprendre() override;

  // True once the SoundFont is loaded; waits at most the given time for it.
  bool attendre_pret(std::chrono::milliseconds delai);
  // The SoundFont being played (empty before ouvrir finds one).
  const std::string& police() const { return police_; }
  // Renders the next samples (hors_ligne only, once ready); false otherwise.
  bool rendre(float* gauche, float* droite, int nbr_echantillons);
  int frequence_echantillonnage() const { return 44100; }

 private:
  enum Chargement : int { EN_COURS, CHARGEE, ECHEC };
  // What a channel received while the SoundFont was loading and still counts.
  struct EnAttente {
    int programme = -1;                      // -1: none
    std::vector<std::pair<int, int>> notes;  // key, velocity
  };
  void liberer();
  bool prendre_chargement();
  void garder(int statut, int canal, int donnee1, int donnee2);
  void charger();  // the loader thread
  ReglagesAudio reglages_audio() const;

  OptionsSynthetiseur options_;
  std::shared_ptr<MoteurSon> moteur_;
  fluid_synth_t* synth_ = nullptr;  // moteur_'s, while open
  std::unique_ptr<PiloteAudio> pilote_;
  std::string police_;
  std::thread chargeur_;
  // The loader publishes its outcome and plays what was kept under this lock, so
  // nothing sent meanwhile falls between the two.
  std::mutex attente_;
  std::atomic<int> chargement_{EN_COURS};
  EnAttente en_attente_[16];
  std::string raison_chargement_;  // written by the loader before it publishes ECHEC
  bool pret_ = false;              // the SoundFont's state has been taken in (caller's thread)
  bool echec_ = false;             // loaded without success
  bool echec_signale_ = false;
  std::string raison_;   // the library's reason for the last failure
  std::string journal_;  // the library's log during the current call
};
