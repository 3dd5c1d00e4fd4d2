#pragma once
// The synthesizer's sound through a PulseAudio server (PipeWire serves the same
// protocol). The server asks for sound when its buffer runs low and the
// synthesizer renders exactly that much at once, so a struck note waits only for
// the stream's buffer, not for a block rendered ahead: about 12 ms from a key to
// the sound with a buffer that rides out a loaded machine, where FluidSynth's own
// driver needs a block as long as the buffer on top of it.
//
// Nothing here ever waits for the server: the connection runs on the library's
// own thread, and a server that stops answering leaves the stream silent until
// it answers again.
#include <fluidsynth.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;

class SortiePulse {
 public:
  enum class Etat { connexion, lecture, echec };

  // serveur: empty for the desktop's own; latence: the buffer asked of the server;
  // rendu: called on the library's thread after each piece of sound is rendered.
  SortiePulse(fluid_synth_t* synth, int frequence, const std::string& serveur, std::chrono::milliseconds latence,
              std::function<void()> rendu);
  ~SortiePulse();  // never waits for the server
  SortiePulse(const SortiePulse&) = delete;
  SortiePulse& operator=(const SortiePulse&) = delete;

  // Starts connecting; false (with the reason) when even that could not start.
  bool demarrer(std::string& raison);
  // Waits until the stream plays or fails, at most the given time; the state then.
  Etat attendre(std::chrono::milliseconds delai);
  Etat etat() const { return etat_.load(std::memory_order_acquire); }
  // Why it failed (or was lost), once etat is echec.
  std::string raison() const;
  // Stops attendre at once (the owner is going away).
  void interrompre();

 private:
  static void contexte_change(pa_context* contexte, void* moi);
  static void flux_change(pa_stream* flux, void* moi);
  static void ecrire(pa_stream* flux, std::size_t octets, void* moi);
  void echouer(const std::string& raison);  // on the library's thread, lock held
  void ouvrir_flux();

  fluid_synth_t* synth_;
  int frequence_;
  std::string serveur_;
  std::chrono::milliseconds latence_;
  std::function<void()> rendu_;
  pa_threaded_mainloop* boucle_ = nullptr;
  pa_context* contexte_ = nullptr;
  pa_stream* flux_ = nullptr;
  std::atomic<Etat> etat_{Etat::connexion};
  mutable std::mutex mutex_;
  std::condition_variable change_;
  bool interrompu_ = false;
  std::string raison_;
  bool temps_reel_tente_ = false;  // the library's thread only
};
