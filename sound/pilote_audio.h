#pragma once
// The synthesizer's way to the speakers: opened, watched and opened again without
// ever holding up the window. An audio server can take seconds to answer, or
// never answer while it is stopped, and it can go away (a restart): opening runs
// on a thread of its own within a bound, the state says when the sound is lost,
// and a new opening brings it back.
#include <fluidsynth.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// The synthesizer and its settings. The threads that open and run the audio hold
// them too: a driver stuck in a server that does not answer is left behind at
// close and takes them down when it comes back.
struct MoteurSon {
  MoteurSon() = default;
  ~MoteurSon();
  MoteurSon(const MoteurSon&) = delete;
  MoteurSon& operator=(const MoteurSon&) = delete;
  fluid_settings_t* reglages = nullptr;
  fluid_synth_t* synth = nullptr;
};

struct ReglagesAudio {
  // Tried in this order: "pulseaudio" is our own stream, any other name one of
  // FluidSynth's drivers ("alsa", ...); "file" never (it writes into the
  // working folder).
  std::vector<std::string> pilotes = {"pulseaudio", "alsa"};
  std::string serveur_pulseaudio;  // empty: the desktop's own
  int frequence = 44100;
  // PulseAudio: the buffer from the synthesizer to the speaker. Measured on a
  // two-core machine with every core busy: 15 ms plays without a gap (about
  // 12 ms from a key to the sound), 10 ms had a gap now and then.
  std::chrono::milliseconds latence{15};
  // FluidSynth's drivers render a period ahead into a buffer of so many periods;
  // its default of 64 frames breaks up on a loaded machine.
  int periode = 256;
  int nbr_periodes = 2;
  // An opening not done by then is taken for a server that does not answer.
  std::chrono::milliseconds delai{3000};
};

class PiloteAudio {
 public:
  enum class Etat {
    ouverture,     // being opened
    actif,         // sound reaches the server or device
    echec,         // nothing could be opened
    sans_reponse,  // the server did not answer within the bound (it may still)
    perdu,         // it played, then the server or device went away
  };

  PiloteAudio(std::shared_ptr<MoteurSon> moteur, ReglagesAudio reglages);
  // Waits a moment at most: whatever is stuck in a server is left to finish alone.
  ~PiloteAudio();
  PiloteAudio(const PiloteAudio&) = delete;
  PiloteAudio& operator=(const PiloteAudio&) = delete;

  // Opens the audio, on a thread of its own when differe (the caller goes on at
  // once) or here, waiting at most the bound. An audio that plays, or is being
  // opened, is left as it is; a lost or failed one is opened anew.
  void ouvrir(bool differe);
  // The state now, with the reason when it is not ouverture or actif.
  Etat etat(std::string& raison);
  // The driver that plays ("pulseaudio", "alsa", ...); empty while none does.
  std::string nom_actif() const;
  // True when sound was rendered a moment ago: a note struck now will be heard
  // at once rather than when the audio comes back.
  bool rend() const;

  struct Partage;  // with the opening thread and the audio's own thread

 private:
  std::shared_ptr<Partage> partage_;
  std::thread ouvreur_;
};
