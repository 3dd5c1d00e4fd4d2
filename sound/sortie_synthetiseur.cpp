#include "sound/sortie_synthetiseur.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>
#include <utility>

#include "sound/sortie_journal.h"
#include "sound/sorties.h"

namespace {

// A SoundFont (2 or 3) is a whole RIFF "sfbk" file. Checked before loading, as
// FluidSynth hands a file it cannot read to a second loader that complains on
// the console.
bool verifier_police(const std::string& chemin, std::string& raison) {
  std::ifstream fichier(chemin, std::ios::binary);
  unsigned char entete[12] = {};
  if (!fichier.read(reinterpret_cast<char*>(entete), sizeof entete)) {
    raison = chemin + " : fichier trop court";
    return false;
  }
  if (std::memcmp(entete, "RIFF", 4) != 0 || std::memcmp(entete + 8, "sfbk", 4) != 0) {
    raison = chemin + " : pas une police SoundFont";
    return false;
  }
  const std::uintmax_t annonce = 8u + (std::uintmax_t(entete[4]) | std::uintmax_t(entete[5]) << 8 |
                                       std::uintmax_t(entete[6]) << 16 | std::uintmax_t(entete[7]) << 24);
  std::error_code erreur;
  const std::uintmax_t taille = std::filesystem::file_size(chemin, erreur);
  if (erreur || taille < annonce) {
    raison = chemin + " : fichier tronqué";
    return false;
  }
  return true;
}

}  // namespace

SortieSynthetiseur::SortieSynthetiseur(OptionsSynthetiseur options) : options_(std::move(options)) {
  for (int& programme : programmes_) programme = -1;
}

SortieSynthetiseur::~SortieSynthetiseur() { liberer(); }

int SortieSynthetiseur::ouvrir() {
  if (synth_ != nullptr) return OK;
  installer_journal_son();
  raison_.clear();
  police_.clear();
  // The first sound file in the list; a damaged one gives way to the next.
  std::string raison_illisible;
  for (const std::string& chemin : options_.polices) {
    std::error_code erreur;
    if (!std::filesystem::is_regular_file(chemin, erreur)) continue;
    std::string raison;
    if (verifier_police(chemin, raison)) {
      police_ = chemin;
      break;
    }
    if (raison_illisible.empty()) raison_illisible = raison;
  }
  if (police_.empty() && !raison_illisible.empty()) {
    raison_ = raison_illisible;
    return POLICE_ILLISIBLE;
  }
  if (police_.empty()) {
    for (const std::string& chemin : options_.polices) raison_ += (raison_.empty() ? "" : ", ") + chemin;
    return PAS_DE_POLICE;
  }

  journal_.clear();
  CaptureJournal capture(journal_);
  reglages_ = new_fluid_settings();
  if (reglages_ != nullptr) {
    fluid_settings_setnum(reglages_, "synth.sample-rate", frequence_echantillonnage());
    if (!options_.serveur_pulseaudio.empty())
      fluid_settings_setstr(reglages_, "audio.pulseaudio.server", options_.serveur_pulseaudio.c_str());
    if (!options_.peripherique_alsa.empty())
      fluid_settings_setstr(reglages_, "audio.alsa.device", options_.peripherique_alsa.c_str());
    synth_ = new_fluid_synth(reglages_);
  }
  if (synth_ == nullptr) {
    raison_ = journal_;
    liberer();
    return SYNTHETISEUR;
  }
  if (!options_.hors_ligne) {
    for (const std::string& pilote : options_.pilotes) {
      if (pilote == "file") continue;
      fluid_settings_setstr(reglages_, "audio.driver", pilote.c_str());
      pilote_ = new_fluid_audio_driver(reglages_, synth_);
      if (pilote_ != nullptr) {
        pilote_nom_ = pilote;
        break;
      }
    }
    if (pilote_ == nullptr) {
      raison_ = journal_;
      liberer();
      return PAS_DE_PILOTE;
    }
  }

  for (int& programme : programmes_) programme = -1;
  pret_ = false;
  echec_signale_ = false;
  raison_chargement_.clear();
  chargement_.store(EN_COURS);
  try {
    chargeur_ = std::thread([this] {
      std::string journal;
      int id;
      {
        CaptureJournal capture_chargeur(journal);
        id = fluid_synth_sfload(synth_, police_.c_str(), 1);
      }
      if (id == FLUID_FAILED) {
        raison_chargement_ = police_ + " : " + journal;
        chargement_.store(ECHEC, std::memory_order_release);
      } else {
        chargement_.store(CHARGEE, std::memory_order_release);
      }
    });
  } catch (const std::system_error& e) {
    raison_ = e.what();
    liberer();
    return SYNTHETISEUR;
  }
  return OK;
}

// Takes in the loader's outcome once it has one; true when the SoundFont plays.
bool SortieSynthetiseur::prendre_chargement() {
  if (pret_) return !echec_;
  const int etat = chargement_.load(std::memory_order_acquire);
  if (etat == EN_COURS) return false;
  if (chargeur_.joinable()) chargeur_.join();
  pret_ = true;
  echec_ = etat == ECHEC;
  if (!echec_) appliquer_programmes();
  return !echec_;
}

void SortieSynthetiseur::appliquer_programmes() {
  for (int canal = 0; canal < 16; ++canal) {
    if (programmes_[canal] >= 0) fluid_synth_program_change(synth_, canal, programmes_[canal]);
    programmes_[canal] = -1;
  }
}

int SortieSynthetiseur::envoyer(std::uint32_t message) {
  if (synth_ == nullptr) {
    raison_.clear();
    return FERMEE;
  }
  const int statut = static_cast<int>(message & 0xF0u);
  const int canal = static_cast<int>(message & 0x0Fu);
  const int donnee1 = static_cast<int>((message >> 8) & 0x7Fu);
  const int donnee2 = static_cast<int>((message >> 16) & 0x7Fu);
  if (!prendre_chargement()) {
    if (!pret_) {
      // Not loaded yet: the instrument must still be right when it is; a note
      // struck now is lost, as on a device still starting.
      if (statut == 0xC0) programmes_[canal] = donnee1;
      return OK;
    }
    // The SoundFont could not be loaded: said once, then silence.
    if (echec_signale_) return OK;
    echec_signale_ = true;
    raison_ = raison_chargement_;
    return POLICE_ILLISIBLE;
  }

  journal_.clear();
  CaptureJournal capture(journal_);
  int resultat = FLUID_OK;
  switch (statut) {
    case 0x80:
      resultat = fluid_synth_noteoff(synth_, canal, donnee1);
      break;
    case 0x90:
      resultat = fluid_synth_noteon(synth_, canal, donnee1, donnee2);
      break;
    case 0xA0:
      resultat = fluid_synth_key_pressure(synth_, canal, donnee1, donnee2);
      break;
    case 0xB0:
      resultat = fluid_synth_cc(synth_, canal, donnee1, donnee2);
      break;
    case 0xC0:
      resultat = fluid_synth_program_change(synth_, canal, donnee1);
      break;
    case 0xD0:
      resultat = fluid_synth_channel_pressure(synth_, canal, donnee1);
      break;
    case 0xE0:
      resultat = fluid_synth_pitch_bend(synth_, canal, donnee1 | (donnee2 << 7));
      break;
    default:
      resultat = FLUID_FAILED;
      break;  // not a channel message
  }
  if (resultat == FLUID_FAILED) {
    raison_ = journal_;
    return ENVOI;
  }
  return OK;
}

int SortieSynthetiseur::fermer() {
  liberer();
  return OK;
}

void SortieSynthetiseur::liberer() {
  // The loader uses the synthesizer: it must be done before the synthesizer goes.
  if (chargeur_.joinable()) chargeur_.join();
  std::string journal;
  CaptureJournal capture(journal);
  if (pilote_ != nullptr) delete_fluid_audio_driver(pilote_);
  if (synth_ != nullptr) delete_fluid_synth(synth_);
  if (reglages_ != nullptr) delete_fluid_settings(reglages_);
  pilote_ = nullptr;
  synth_ = nullptr;
  reglages_ = nullptr;
  pret_ = false;
  echec_ = false;
}

std::string SortieSynthetiseur::erreur_texte(int code) const {
  std::string texte;
  switch (code) {
    case PAS_DE_POLICE:
      texte = "Aucune police General MIDI trouvée";
      break;
    case SYNTHETISEUR:
      texte = "Le synthétiseur n'a pas pu démarrer";
      break;
    case PAS_DE_PILOTE:
      texte = "Aucune sortie audio (pulseaudio, alsa)";
      break;
    case POLICE_ILLISIBLE:
      texte = "Police General MIDI illisible";
      break;
    case ENVOI:
      texte = "Message MIDI refusé par le synthétiseur";
      break;
    case FERMEE:
      texte = "Synthétiseur fermé";
      break;
    default:
      texte = "Erreur du synthétiseur " + std::to_string(code);
      break;
  }
  if (!raison_.empty()) texte += " : " + raison_;
  return texte;
}

std::string SortieSynthetiseur::description() const {
  if (synth_ == nullptr) return {};
  std::string texte = std::string("Synthétiseur intégré FluidSynth ") + fluid_version_str() + ", police " + police_;
  texte += options_.hors_ligne ? ", sans sortie audio" : ", sortie audio " + pilote_nom_;
  return texte;
}

bool SortieSynthetiseur::attendre_pret(std::chrono::milliseconds delai) {
  if (synth_ == nullptr) return false;
  const auto fin = std::chrono::steady_clock::now() + delai;
  while (chargement_.load(std::memory_order_acquire) == EN_COURS && std::chrono::steady_clock::now() < fin)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return prendre_chargement();
}

bool SortieSynthetiseur::rendre(float* gauche, float* droite, int nbr_echantillons) {
  if (!options_.hors_ligne || synth_ == nullptr || !prendre_chargement()) return false;
  return fluid_synth_write_float(synth_, nbr_echantillons, gauche, 0, 1, droite, 0, 1) == FLUID_OK;
}

std::unique_ptr<SortieMidi> creer_sortie_synthetiseur() { return std::make_unique<SortieSynthetiseur>(); }
