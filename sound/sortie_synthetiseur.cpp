#include "sound/sortie_synthetiseur.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>
#include <utility>

#include "sound/metronome.h"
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

SortieSynthetiseur::SortieSynthetiseur(OptionsSynthetiseur options) : options_(std::move(options)) {}

SortieSynthetiseur::~SortieSynthetiseur() { liberer(); }

ReglagesAudio SortieSynthetiseur::reglages_audio() const {
  ReglagesAudio reglages = options_.audio;
  reglages.pilotes = options_.pilotes;
  reglages.serveur_pulseaudio = options_.serveur_pulseaudio;
  reglages.frequence = frequence_echantillonnage();
  return reglages;
}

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
  moteur_ = std::make_shared<MoteurSon>();
  moteur_->reglages = new_fluid_settings();
  if (moteur_->reglages != nullptr) {
    fluid_settings_setnum(moteur_->reglages, "synth.sample-rate", frequence_echantillonnage());
    if (!options_.peripherique_alsa.empty())
      fluid_settings_setstr(moteur_->reglages, "audio.alsa.device", options_.peripherique_alsa.c_str());
    moteur_->synth = new_fluid_synth(moteur_->reglages);
  }
  synth_ = moteur_->synth;
  if (synth_ == nullptr) {
    raison_ = journal_;
    liberer();
    return SYNTHETISEUR;
  }
  if (!options_.hors_ligne) {
    pilote_ = std::make_unique<PiloteAudio>(moteur_, reglages_audio());
    pilote_->ouvrir(options_.differee);
    if (!options_.differee) {
      std::string raison;
      const PiloteAudio::Etat etat = pilote_->etat(raison);
      if (etat != PiloteAudio::Etat::actif) {
        raison_ = raison;
        liberer();
        return etat == PiloteAudio::Etat::sans_reponse ? SANS_REPONSE : PAS_DE_PILOTE;
      }
    }
  }

  for (EnAttente& canal : en_attente_) canal = EnAttente{};
  pret_ = false;
  echec_signale_ = false;
  raison_chargement_.clear();
  chargement_.store(EN_COURS);
  try {
    chargeur_ = std::thread([this] { charger(); });
  } catch (const std::system_error& e) {
    raison_ = e.what();
    liberer();
    return SYNTHETISEUR;
  }
  return OK;
}

void SortieSynthetiseur::charger() {
  std::string journal;
  int id;
  {
    CaptureJournal capture_chargeur(journal);
    id = fluid_synth_sfload(synth_, police_.c_str(), 1);
  }
  std::lock_guard<std::mutex> verrou(attente_);
  if (id == FLUID_FAILED) {
    raison_chargement_ = police_ + " : " + journal;
    chargement_.store(ECHEC, std::memory_order_release);
    return;
  }
  // What was struck while loading sounds now, on the instrument chosen meanwhile.
  for (int canal = 0; canal < 16; ++canal) {
    if (en_attente_[canal].programme >= 0) fluid_synth_program_change(synth_, canal, en_attente_[canal].programme);
  }
  for (int canal = 0; canal < 16; ++canal) {
    for (const auto& [cle, velocite] : en_attente_[canal].notes) fluid_synth_noteon(synth_, canal, cle, velocite);
    en_attente_[canal] = EnAttente{};
  }
  chargement_.store(CHARGEE, std::memory_order_release);
}

// Takes in the loader's outcome once it has one; true when the SoundFont plays.
bool SortieSynthetiseur::prendre_chargement() {
  if (pret_) return !echec_;
  const int etat = chargement_.load(std::memory_order_acquire);
  if (etat == EN_COURS) return false;
  if (chargeur_.joinable()) chargeur_.join();
  pret_ = true;
  echec_ = etat == ECHEC;
  return !echec_;
}

// A message for a SoundFont still loading: only what will still count once it is
// loaded is kept, so a long load never ends in a heap of notes.
void SortieSynthetiseur::garder(int statut, int canal, int donnee1, int donnee2) {
  EnAttente& attente = en_attente_[canal];
  auto oublier = [&](int cle) {
    std::erase_if(attente.notes, [cle](const std::pair<int, int>& note) { return note.first == cle; });
  };
  switch (statut) {
    case 0xC0:
      attente.programme = donnee1;
      break;
    case 0x90:
      oublier(donnee1);
      // A click is right on its beat only: one heard late is dropped.
      if (canal != CANAL_PERCUSSION && donnee2 > 0 && attente.notes.size() < 16)
        attente.notes.emplace_back(donnee1, donnee2);
      break;
    case 0x80:
      oublier(donnee1);
      break;
    case 0xB0:
      if (donnee1 == 123 || donnee1 == 120) attente.notes.clear();  // all notes off, all sound off
      break;
    default:
      break;  // a bend or a pressure would be stale by then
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
  if (!pret_) {
    std::lock_guard<std::mutex> verrou(attente_);
    if (chargement_.load(std::memory_order_acquire) == EN_COURS) {
      garder(statut, canal, donnee1, donnee2);
      return OK;
    }
  }
  if (!prendre_chargement()) {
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
      // While nothing renders (the audio opening, or its server stopped), every
      // released note would wait to be rendered and sound all at once when the
      // audio comes back: cut them instead, so only the last strike is heard.
      if (donnee1 == 123 && pilote_ && !pilote_->rend())
        resultat = fluid_synth_all_sounds_off(synth_, canal);
      else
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
  // The audio first (it renders from the synthesizer), without waiting long for
  // a server that does not answer; the synthesizer goes with the last of them.
  pilote_.reset();
  synth_ = nullptr;
  moteur_.reset();
  pret_ = false;
  echec_ = false;
}

int SortieSynthetiseur::etat() {
  if (synth_ == nullptr) {
    raison_.clear();
    return FERMEE;
  }
  const bool charge = prendre_chargement();
  if (pret_ && !charge) {
    raison_ = raison_chargement_;
    return POLICE_ILLISIBLE;
  }
  if (!pilote_) return charge ? OK : EN_ATTENTE;
  std::string raison;
  switch (pilote_->etat(raison)) {
    case PiloteAudio::Etat::ouverture:
      return EN_ATTENTE;
    case PiloteAudio::Etat::actif:
      return charge ? OK : EN_ATTENTE;
    case PiloteAudio::Etat::echec:
      raison_ = raison;
      return PAS_DE_PILOTE;
    case PiloteAudio::Etat::sans_reponse:
      raison_ = raison;
      return SANS_REPONSE;
    case PiloteAudio::Etat::perdu:
      raison_ = raison;
      return SORTIE_PERDUE;
  }
  return OK;
}

int SortieSynthetiseur::reprendre() {
  if (synth_ == nullptr || !pilote_) return OK;
  // Only a lost or failed audio is opened anew.
  pilote_->ouvrir(options_.differee);
  return OK;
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
    case SANS_REPONSE:
      texte = "Le serveur de son ne répond pas";
      break;
    case SORTIE_PERDUE:
      texte = "Sortie audio perdue";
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
  const std::string pilote = pilote_ ? pilote_->nom_actif() : std::string();
  if (options_.hors_ligne)
    texte += ", sans sortie audio";
  else
    texte += pilote.empty() ? ", aucune sortie audio ouverte" : ", sortie audio " + pilote;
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

std::unique_ptr<SortieMidi> creer_sortie_synthetiseur() {
  // The window's output: opening the audio never holds up the window.
  OptionsSynthetiseur options;
  options.differee = true;
  return std::make_unique<SortieSynthetiseur>(std::move(options));
}
