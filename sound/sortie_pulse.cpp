#include "sound/sortie_pulse.h"

#include <pthread.h>
#include <pulse/pulseaudio.h>
#include <sched.h>

#include <utility>

namespace {

// A request smaller than this is rendered with the next one: the server asks
// often, and a few milliseconds of granularity are not heard.
constexpr std::uint32_t TRAMES_MINIMUM = 128;
constexpr std::size_t OCTETS_PAR_TRAME = 2 * sizeof(float);
// Above every ordinary thread, as FluidSynth's own drivers put theirs, and below
// the sound server's: a busy machine then never makes the stream run dry.
constexpr int PRIORITE_TEMPS_REEL = 10;

std::string texte_erreur(pa_context* contexte) {
  return std::string("PulseAudio : ") + pa_strerror(contexte != nullptr ? pa_context_errno(contexte) : PA_ERR_UNKNOWN);
}

}  // namespace

SortiePulse::SortiePulse(fluid_synth_t* synth, int frequence, const std::string& serveur,
                         std::chrono::milliseconds latence, std::function<void()> rendu)
    : synth_(synth), frequence_(frequence), serveur_(serveur), latence_(latence), rendu_(std::move(rendu)) {}

SortiePulse::~SortiePulse() {
  interrompre();
  if (boucle_ == nullptr) return;
  pa_threaded_mainloop_lock(boucle_);
  if (flux_ != nullptr) {
    pa_stream_set_write_callback(flux_, nullptr, nullptr);
    pa_stream_set_state_callback(flux_, nullptr, nullptr);
    pa_stream_disconnect(flux_);
    pa_stream_unref(flux_);
    flux_ = nullptr;
  }
  if (contexte_ != nullptr) {
    pa_context_set_state_callback(contexte_, nullptr, nullptr);
    pa_context_disconnect(contexte_);
    pa_context_unref(contexte_);
    contexte_ = nullptr;
  }
  pa_threaded_mainloop_unlock(boucle_);
  // The loop only ever waits in poll(): it stops at once, whatever the server does.
  pa_threaded_mainloop_stop(boucle_);
  pa_threaded_mainloop_free(boucle_);
}

bool SortiePulse::demarrer(std::string& raison) {
  boucle_ = pa_threaded_mainloop_new();
  if (boucle_ == nullptr) {
    raison = "PulseAudio : pas de boucle d'événements";
    return false;
  }
  pa_proplist* proprietes = pa_proplist_new();
  pa_proplist_sets(proprietes, PA_PROP_APPLICATION_NAME, "Corvane");
  pa_proplist_sets(proprietes, PA_PROP_APPLICATION_ID, "corvane");
  contexte_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(boucle_), "Corvane", proprietes);
  pa_proplist_free(proprietes);
  if (contexte_ == nullptr) {
    raison = "PulseAudio : pas de contexte";
    return false;
  }
  pa_context_set_state_callback(contexte_, contexte_change, this);
  // Never start a sound server of our own: the desktop's is the one to use.
  if (pa_context_connect(contexte_, serveur_.empty() ? nullptr : serveur_.c_str(), PA_CONTEXT_NOAUTOSPAWN, nullptr) <
      0) {
    raison = texte_erreur(contexte_);
    return false;
  }
  if (pa_threaded_mainloop_start(boucle_) < 0) {
    raison = "PulseAudio : la boucle d'événements n'a pas démarré";
    return false;
  }
  return true;
}

SortiePulse::Etat SortiePulse::attendre(std::chrono::milliseconds delai) {
  std::unique_lock<std::mutex> verrou(mutex_);
  change_.wait_for(verrou, delai, [this] { return interrompu_ || etat_.load() != Etat::connexion; });
  return etat_.load();
}

std::string SortiePulse::raison() const {
  std::lock_guard<std::mutex> verrou(mutex_);
  return raison_;
}

void SortiePulse::interrompre() {
  {
    std::lock_guard<std::mutex> verrou(mutex_);
    interrompu_ = true;
  }
  change_.notify_all();
}

void SortiePulse::echouer(const std::string& raison) {
  {
    std::lock_guard<std::mutex> verrou(mutex_);
    if (etat_.load() == Etat::echec) return;
    raison_ = raison;
    etat_.store(Etat::echec, std::memory_order_release);
  }
  change_.notify_all();
}

void SortiePulse::contexte_change(pa_context* contexte, void* moi) {
  auto* sortie = static_cast<SortiePulse*>(moi);
  switch (pa_context_get_state(contexte)) {
    case PA_CONTEXT_READY:
      sortie->ouvrir_flux();
      break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
      sortie->echouer(texte_erreur(contexte));
      break;
    default:
      break;
  }
}

void SortiePulse::ouvrir_flux() {
  pa_sample_spec format;
  format.format = PA_SAMPLE_FLOAT32NE;
  format.rate = static_cast<std::uint32_t>(frequence_);
  format.channels = 2;
  pa_proplist* proprietes = pa_proplist_new();
  pa_proplist_sets(proprietes, PA_PROP_MEDIA_ROLE, "music");
  flux_ = pa_stream_new_with_proplist(contexte_, "Corvane", &format, nullptr, proprietes);
  pa_proplist_free(proprietes);
  if (flux_ == nullptr) {
    echouer(texte_erreur(contexte_));
    return;
  }
  pa_stream_set_state_callback(flux_, flux_change, this);
  pa_stream_set_write_callback(flux_, ecrire, this);
  pa_buffer_attr tampon;
  tampon.maxlength = static_cast<std::uint32_t>(-1);
  tampon.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(
      static_cast<pa_usec_t>(std::chrono::duration_cast<std::chrono::microseconds>(latence_).count()), &format));
  tampon.prebuf = static_cast<std::uint32_t>(-1);
  tampon.minreq = TRAMES_MINIMUM * OCTETS_PAR_TRAME;
  tampon.fragsize = static_cast<std::uint32_t>(-1);
  // The latency asked for is the whole way to the speaker, server side included.
  if (pa_stream_connect_playback(flux_, nullptr, &tampon, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) < 0)
    echouer(texte_erreur(contexte_));
}

void SortiePulse::flux_change(pa_stream* flux, void* moi) {
  auto* sortie = static_cast<SortiePulse*>(moi);
  switch (pa_stream_get_state(flux)) {
    case PA_STREAM_READY: {
      {
        std::lock_guard<std::mutex> verrou(sortie->mutex_);
        if (sortie->etat_.load() == Etat::connexion) sortie->etat_.store(Etat::lecture, std::memory_order_release);
      }
      sortie->change_.notify_all();
      break;
    }
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
      sortie->echouer(texte_erreur(sortie->contexte_));
      break;
    default:
      break;
  }
}

void SortiePulse::ecrire(pa_stream* flux, std::size_t octets, void* moi) {
  auto* sortie = static_cast<SortiePulse*>(moi);
  if (!sortie->temps_reel_tente_) {
    // The library's thread renders the sound: real-time where the system allows
    // it (a user without the right keeps ordinary scheduling, silently).
    sortie->temps_reel_tente_ = true;
    sched_param parametres{};
    parametres.sched_priority = PRIORITE_TEMPS_REEL;
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &parametres);
  }
  while (octets >= OCTETS_PAR_TRAME) {
    void* donnees = nullptr;
    std::size_t taille = octets;
    if (pa_stream_begin_write(flux, &donnees, &taille) < 0 || donnees == nullptr) break;
    const std::size_t trames = taille / OCTETS_PAR_TRAME;
    if (trames == 0) {
      pa_stream_cancel_write(flux);
      break;
    }
    // Interleaved left and right in the server's own buffer.
    fluid_synth_write_float(sortie->synth_, static_cast<int>(trames), donnees, 0, 2, donnees, 1, 2);
    pa_stream_write(flux, donnees, trames * OCTETS_PAR_TRAME, nullptr, 0, PA_SEEK_RELATIVE);
    octets -= trames * OCTETS_PAR_TRAME;
  }
  if (sortie->rendu_) sortie->rendu_();
}
