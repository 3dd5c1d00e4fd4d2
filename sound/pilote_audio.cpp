#include "sound/pilote_audio.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <utility>

#include "sound/sortie_journal.h"
#include "sound/sortie_pulse.h"

namespace {

using Horloge = std::chrono::steady_clock;

// A driver that rendered nothing for this long no longer plays...
constexpr auto SILENCE_PERTE = std::chrono::seconds(1);
// ...and one that rendered within this time will play what is struck now.
constexpr auto SILENCE_RENDU = std::chrono::milliseconds(150);
// What closing waits for a thread stuck in a server before leaving it behind.
constexpr auto ATTENTE_FERMETURE = std::chrono::milliseconds(1000);

std::int64_t maintenant() { return Horloge::now().time_since_epoch().count(); }

}  // namespace

MoteurSon::~MoteurSon() {
  std::string journal;
  CaptureJournal capture(journal);
  if (synth != nullptr) delete_fluid_synth(synth);
  if (reglages != nullptr) delete_fluid_settings(reglages);
}

struct PiloteAudio::Partage {
  explicit Partage(std::shared_ptr<MoteurSon> m, ReglagesAudio r) : moteur(std::move(m)), reglages(std::move(r)) {}
  ~Partage() { liberer_pilotes(); }

  void liberer_pilotes() {
    std::unique_ptr<SortiePulse> p;
    fluid_audio_driver_t* f = nullptr;
    {
      std::lock_guard<std::mutex> verrou(mutex);
      p = std::move(pulse);
      f = fluidsynth;
      fluidsynth = nullptr;
    }
    p.reset();
    if (f != nullptr) {
      std::string journal;
      CaptureJournal capture(journal);
      delete_fluid_audio_driver(f);  // joins its thread, which may be stuck in a device
    }
  }

  void noter_rendu() { dernier_rendu.store(maintenant(), std::memory_order_relaxed); }

  // Declared first, destroyed last: the drivers render from its synthesizer.
  std::shared_ptr<MoteurSon> moteur;
  const ReglagesAudio reglages;

  std::mutex mutex;
  Etat etat = Etat::echec;
  std::string raison;
  Horloge::time_point debut;        // of the current opening
  bool ouverture_en_cours = false;  // the opening's code has not returned yet
  bool abandon = false;             // the owner is gone
  SortiePulse* pulse_en_attente = nullptr;
  std::string tente;  // the driver being tried, as the reason when it does not answer
  std::string actif;  // the driver that opened
  std::unique_ptr<SortiePulse> pulse;
  fluid_audio_driver_t* fluidsynth = nullptr;
  std::atomic<std::int64_t> dernier_rendu{0};
};

namespace {

int rendre_fluidsynth(void* donnees, int longueur, int nbr_effets, float* effets[], int nbr_sorties, float* sorties[]) {
  auto* partage = static_cast<PiloteAudio::Partage*>(donnees);
  const int resultat = fluid_synth_process(partage->moteur->synth, longueur, nbr_effets, effets, nbr_sorties, sorties);
  partage->noter_rendu();
  return resultat;
}

// One opening: every driver in turn until one plays. Runs on the opening thread
// (or the caller's, when not deferred) and may block there in a driver.
void ouvrir_pilotes(const std::shared_ptr<PiloteAudio::Partage>& p) {
  using Etat = PiloteAudio::Etat;
  installer_journal_son();
  std::string journal;
  CaptureJournal capture(journal);
  // What is left of an earlier opening goes first; closing it may wait on a device.
  p->liberer_pilotes();

  std::string nom_tente;
  auto conclure = [&](Etat etat, std::string raison, std::unique_ptr<SortiePulse> pulse,
                      fluid_audio_driver_t* fluidsynth) {
    std::unique_lock<std::mutex> verrou(p->mutex);
    p->pulse_en_attente = nullptr;
    p->ouverture_en_cours = false;
    if (p->abandon) {
      verrou.unlock();
      pulse.reset();
      if (fluidsynth != nullptr) delete_fluid_audio_driver(fluidsynth);
      return;
    }
    p->etat = etat;
    p->raison = std::move(raison);
    p->actif = nom_tente;
    p->pulse = std::move(pulse);
    p->fluidsynth = fluidsynth;
  };

  std::string raisons;
  auto ajouter = [&](const std::string& raison) {
    if (raison.empty()) return;
    if (!raisons.empty()) raisons += " ; ";
    raisons += raison;
  };
  for (const std::string& nom : p->reglages.pilotes) {
    if (nom == "file") continue;
    nom_tente = nom;
    {
      std::lock_guard<std::mutex> verrou(p->mutex);
      p->tente = nom == "pulseaudio" ? "PulseAudio" : nom;
    }
    if (nom == "pulseaudio") {
      auto pulse =
          std::make_unique<SortiePulse>(p->moteur->synth, p->reglages.frequence, p->reglages.serveur_pulseaudio,
                                        p->reglages.latence, [partage = p.get()] { partage->noter_rendu(); });
      std::string raison;
      if (!pulse->demarrer(raison)) {
        ajouter(raison);
        continue;
      }
      {
        std::lock_guard<std::mutex> verrou(p->mutex);
        if (p->abandon) return;
        p->pulse_en_attente = pulse.get();
      }
      switch (pulse->attendre(p->reglages.delai)) {
        case SortiePulse::Etat::lecture:
          conclure(Etat::actif, {}, std::move(pulse), nullptr);
          return;
        case SortiePulse::Etat::connexion:
          // A server that takes the connection and never answers (stopped, or
          // overloaded). The stream stays: it plays if the server comes back.
          // ALSA would go to the same server on a desktop, and block in it.
          conclure(Etat::sans_reponse, "PulseAudio", std::move(pulse), nullptr);
          return;
        case SortiePulse::Etat::echec:
          ajouter(pulse->raison());
          break;
      }
      {
        std::lock_guard<std::mutex> verrou(p->mutex);
        p->pulse_en_attente = nullptr;
      }
      continue;
    }
    fluid_settings_setstr(p->moteur->reglages, "audio.driver", nom.c_str());
    fluid_settings_setint(p->moteur->reglages, "audio.period-size", p->reglages.periode);
    fluid_settings_setint(p->moteur->reglages, "audio.periods", p->reglages.nbr_periodes);
    journal.clear();
    fluid_audio_driver_t* pilote = new_fluid_audio_driver2(p->moteur->reglages, rendre_fluidsynth, p.get());
    if (pilote != nullptr) {
      p->noter_rendu();  // its thread starts rendering now
      conclure(Etat::actif, {}, nullptr, pilote);
      return;
    }
    ajouter(journal);
  }
  conclure(Etat::echec, raisons, nullptr, nullptr);
}

}  // namespace

PiloteAudio::PiloteAudio(std::shared_ptr<MoteurSon> moteur, ReglagesAudio reglages)
    : partage_(std::make_shared<Partage>(std::move(moteur), std::move(reglages))) {}

PiloteAudio::~PiloteAudio() {
  {
    std::lock_guard<std::mutex> verrou(partage_->mutex);
    partage_->abandon = true;
    if (partage_->pulse_en_attente != nullptr) partage_->pulse_en_attente->interrompre();
  }
  // The opening thread and the closing of the drivers may both wait on a server:
  // a thread of their own does them, and is left behind if it takes too long.
  struct Fin {
    std::mutex mutex;
    std::condition_variable signal;
    bool faite = false;
  };
  auto fin = std::make_shared<Fin>();
  std::thread fermeture([p = std::move(partage_), ouvreur = std::move(ouvreur_), fin]() mutable {
    if (ouvreur.joinable()) ouvreur.join();
    p->liberer_pilotes();
    p.reset();
    {
      std::lock_guard<std::mutex> verrou(fin->mutex);
      fin->faite = true;
    }
    fin->signal.notify_all();
  });
  std::unique_lock<std::mutex> verrou(fin->mutex);
  if (fin->signal.wait_for(verrou, ATTENTE_FERMETURE, [&] { return fin->faite; })) {
    verrou.unlock();
    fermeture.join();
  } else {
    fermeture.detach();
  }
}

PiloteAudio::Etat PiloteAudio::etat(std::string& raison) {
  Partage& p = *partage_;
  std::lock_guard<std::mutex> verrou(p.mutex);
  raison.clear();
  switch (p.etat) {
    case Etat::ouverture:
      if (Horloge::now() - p.debut <= p.reglages.delai) return Etat::ouverture;
      raison = p.tente;
      return Etat::sans_reponse;
    case Etat::sans_reponse:
      // The server may answer late: the stream left waiting then plays or fails.
      if (p.pulse && p.pulse->etat() == SortiePulse::Etat::lecture) {
        p.etat = Etat::actif;
        return Etat::actif;
      }
      if (p.pulse && p.pulse->etat() == SortiePulse::Etat::echec) {
        p.etat = Etat::echec;
        p.raison = p.pulse->raison();
        raison = p.raison;
        return Etat::echec;
      }
      raison = p.raison;
      return Etat::sans_reponse;
    case Etat::actif:
      if (p.pulse && p.pulse->etat() == SortiePulse::Etat::echec) {
        p.etat = Etat::perdu;
        p.raison = p.pulse->raison();
      } else if (p.fluidsynth != nullptr &&
                 Horloge::now().time_since_epoch().count() - p.dernier_rendu.load(std::memory_order_relaxed) >
                     std::chrono::duration_cast<Horloge::duration>(SILENCE_PERTE).count()) {
        // FluidSynth's drivers end their thread on a device error without a word.
        p.etat = Etat::perdu;
        p.raison = "le pilote ne joue plus";
      } else {
        return Etat::actif;
      }
      raison = p.raison;
      return Etat::perdu;
    case Etat::echec:
    case Etat::perdu:
      raison = p.raison;
      return p.etat;
  }
  return p.etat;
}

void PiloteAudio::ouvrir(bool differe) {
  {
    std::string raison;
    const Etat e = etat(raison);
    if (e != Etat::echec && e != Etat::perdu) return;
    std::lock_guard<std::mutex> verrou(partage_->mutex);
    // A thread still stuck in a driver of an earlier opening: no second one.
    if (partage_->ouverture_en_cours) return;
    partage_->etat = Etat::ouverture;
    partage_->raison.clear();
    partage_->debut = Horloge::now();
    partage_->ouverture_en_cours = true;
  }
  if (ouvreur_.joinable()) ouvreur_.join();  // done: ouverture_en_cours was false
  if (!differe) {
    ouvrir_pilotes(partage_);
    return;
  }
  try {
    ouvreur_ = std::thread([p = partage_] { ouvrir_pilotes(p); });
  } catch (const std::system_error& e) {
    std::lock_guard<std::mutex> verrou(partage_->mutex);
    partage_->etat = Etat::echec;
    partage_->raison = e.what();
    partage_->ouverture_en_cours = false;
  }
}

std::string PiloteAudio::nom_actif() const {
  std::lock_guard<std::mutex> verrou(partage_->mutex);
  return partage_->etat == Etat::actif ? partage_->actif : std::string();
}

bool PiloteAudio::rend() const {
  const std::int64_t ecart = maintenant() - partage_->dernier_rendu.load(std::memory_order_relaxed);
  return ecart < std::chrono::duration_cast<Horloge::duration>(SILENCE_RENDU).count();
}
