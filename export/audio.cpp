/*
 * Plays a track's event list into the offline synthesizer and stores the sound as a WAV file.
 * Event times become absolute sample frames; the sound up to an event's frame is rendered in
 * blocks before its message is sent, so the message takes effect at the right place. The length is
 * worked out first, because the header with the sizes goes in ahead of the samples. An exception
 * on the way skips the final validation of the file.
 */
#include "export/audio.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/fichier_texte.h"
#include "sound/evenements.h"

namespace {
constexpr int CANAUX = 2;
constexpr int OCTETS_ECHANTILLON = 2;
constexpr int BLOC = 4096;
// A RIFF file counts its bytes in 32 bits.
constexpr long long DONNEES_MAX = 0xFFFFFFFFLL - 36;

// Sample frame of a time in units at the tempo.
long long trame(std::int64_t unites, int tempo) {
  // A tempo of zero or less counts as 1, which keeps the division below defined.
  const long long t = std::max(1, tempo);
  const long long par_minute = 60LL * FREQUENCE_WAV;
  // Doubling both sides and adding half the divisor rounds to the nearest frame: one quarter note
  // at tempo 120 gives 60 * 44100 / 120 = 22050. Working from absolute times keeps rounding errors
  // from adding up.
  return (static_cast<long long>(unites) * par_minute * 2 + t * UNITES_PAR_NOIRE) / (2 * t * UNITES_PAR_NOIRE);
}

long long trames_traine() { return std::llround(TRAINE_WAV_SECONDES * FREQUENCE_WAV); }

void ajouter_32(std::string& o, std::uint32_t v) {
  for (int d = 0; d < 32; d += 8) o += static_cast<char>((v >> d) & 0xFF);
}
void ajouter_16(std::string& o, std::uint32_t v) {
  o += static_cast<char>(v & 0xFF);
  o += static_cast<char>((v >> 8) & 0xFF);
}

std::string entete(long long trames) {
  // Fits in 32 bits only because ecrire_wav has checked the size against DONNEES_MAX beforehand.
  const auto donnees = static_cast<std::uint32_t>(trames * CANAUX * OCTETS_ECHANTILLON);
  std::string o = "RIFF";
  // The 36 bytes are what follows this field before the samples: 4 for "WAVE", 24 for the format
  // chunk, 8 for the data chunk's header.
  ajouter_32(o, 36 + donnees);
  o += "WAVEfmt ";
  ajouter_32(o, 16);
  ajouter_16(o, 1);  // PCM
  ajouter_16(o, CANAUX);
  ajouter_32(o, FREQUENCE_WAV);
  ajouter_32(o, FREQUENCE_WAV * CANAUX * OCTETS_ECHANTILLON);
  ajouter_16(o, CANAUX * OCTETS_ECHANTILLON);
  ajouter_16(o, 8 * OCTETS_ECHANTILLON);
  o += "data";
  ajouter_32(o, donnees);
  return o;
}

// Packs a short MIDI message with the status in the low byte: note 60 at velocity 100 on channel 0
// gives 0x643C90.
std::uint32_t message(const EvenementSon& e) {
  using Type = EvenementSon::Type;
  std::uint32_t statut = 0, d1 = e.valeur, d2 = 0;
  switch (e.type) {
    case Type::programme:
      statut = 0xC0;
      break;
    case Type::note:
      statut = 0x90;
      d2 = e.velocite;
      break;
    case Type::fin_note:
      statut = 0x80;
      break;
    case Type::couper_notes:
      statut = 0xB0;
      // Controller 123 is "all notes off"; it takes the place of the event's own value.
      d1 = 123;
      break;
  }
  return (statut | e.canal) | d1 << 8 | d2 << 16;
}

// Renders the synthesizer up to a sample frame into the file.
class Rendu {
 public:
  Rendu(SortieSynthetiseur& synth, FichierEcriture& fichier, const ProgresWav& progres, long long total)
      : synth_(synth), fichier_(fichier), progres_(progres), total_(total), gauche_(BLOC), droite_(BLOC) {
    octets_.reserve(BLOC * CANAUX * OCTETS_ECHANTILLON);
  }
  // Does nothing when fin is already reached, so events on the same frame are sent one after the
  // other with no sound between.
  void jusqua(long long fin) {
    while (position_ < fin) {
      const int n = static_cast<int>(std::min<long long>(BLOC, fin - position_));
      if (!synth_.rendre(gauche_.data(), droite_.data(), n))
        throw ErreurExport("Le synthétiseur n'a pas pu rendre le son : aucun fichier WAV écrit.");
      octets_.clear();
      for (int i = 0; i < n; ++i) {
        for (float v : {gauche_[static_cast<std::size_t>(i)], droite_[static_cast<std::size_t>(i)]}) {
          // Samples beyond full scale are clipped instead of wrapping round: 1.5 becomes 32767.
          const long e = std::clamp(std::lround(v * 32767.0f), -32768L, 32767L);
          ajouter_16(octets_, static_cast<std::uint32_t>(e) & 0xFFFF);
        }
      }
      fichier_.ecrire(octets_);
      position_ += n;
      if (progres_ && !progres_(position_, total_)) throw ExportWavAnnule{};
    }
  }

 private:
  SortieSynthetiseur& synth_;
  FichierEcriture& fichier_;
  const ProgresWav& progres_;
  long long total_;
  std::vector<float> gauche_, droite_;
  std::string octets_;
  long long position_ = 0;
};
}  // namespace

long long echantillons_wav(const DocumentExporte& document) {
  return trame(evenements_son(document.piste).duree, document.tempo) + trames_traine();
}

void ecrire_wav(const DocumentExporte& document, const std::string& nom_fichier, OptionsSynthetiseur options,
                const ProgresWav& progres) {
  const ListeSon son = evenements_son(document.piste);
  const long long fin = trame(son.duree, document.tempo);
  const long long total = fin + trames_traine();
  if (total * CANAUX * OCTETS_ECHANTILLON > DONNEES_MAX)
    throw ErreurExport("Le morceau est trop long pour un fichier WAV (plus de 6 h 45 au tempo " +
                       std::to_string(document.tempo) + ") : aucun fichier écrit.");

  // The target first: a wrong folder is said at once, before the SoundFont loads.
  FichierEcriture fichier(nom_fichier);
  options.hors_ligne = true;
  SortieSynthetiseur synth(std::move(options));
  if (const int code = synth.ouvrir(); code != SortieSynthetiseur::OK)
    throw ErreurExport(synth.erreur_texte(code) + " : aucun fichier WAV écrit.");
  if (!synth.attendre_pret(std::chrono::seconds(120))) {
    // A loading that failed gives its reason to the first message sent.
    const int code = synth.envoyer(0x7BB0);
    throw ErreurExport((code != SortieSynthetiseur::OK ? synth.erreur_texte(code)
                                                       : std::string("La police General MIDI ne se charge pas")) +
                       " : aucun fichier WAV écrit.");
  }

  fichier.ecrire(entete(total));
  // A first call at zero lets the caller stop before any sound is rendered.
  if (progres && !progres(0, total)) throw ExportWavAnnule{};
  Rendu rendu(synth, fichier, progres, total);
  for (const EvenementSon& e : son.evenements) {
    rendu.jusqua(trame(e.temps, document.tempo));
    if (const int code = synth.envoyer(message(e)); code != SortieSynthetiseur::OK)
      throw ErreurExport(synth.erreur_texte(code) + " : aucun fichier WAV écrit.");
  }
  // Renders what remains after the last event, including the tail.
  rendu.jusqua(total);
  fichier.valider();
}
