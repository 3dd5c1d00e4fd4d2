#include "export/midi.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "model/piste.h"
#include "platform/fichier_texte.h"
#include "sound/LittleMidi.h"
#include "sound/evenements.h"

namespace {
static_assert(DIVISION_MIDI % UNITES_PAR_NOIRE == 0, "a unit must be whole ticks");
constexpr std::int64_t TICKS_PAR_UNITE = DIVISION_MIDI / UNITES_PAR_NOIRE;

void ajouter_32(std::string& o, std::uint32_t v) {
  for (int d = 24; d >= 0; d -= 8) o += static_cast<char>((v >> d) & 0xFF);
}

void ajouter_16(std::string& o, std::uint32_t v) {
  o += static_cast<char>((v >> 8) & 0xFF);
  o += static_cast<char>(v & 0xFF);
}

// Variable-length quantity: seven bits a byte, the high bit on all but the last.
void ajouter_vlq(std::string& o, std::uint64_t v) {
  char octets[10];
  int n = 0;
  octets[n++] = static_cast<char>(v & 0x7F);
  while (v >>= 7) octets[n++] = static_cast<char>(0x80 | (v & 0x7F));
  while (n > 0) o += octets[--n];
}

// A track's events with their absolute times, turned into delta times.
class Piste {
 public:
  void evenement(std::int64_t ticks, std::initializer_list<int> octets) {
    ajouter_vlq(donnees_, static_cast<std::uint64_t>(std::max<std::int64_t>(0, ticks - dernier_)));
    dernier_ = std::max(dernier_, ticks);
    for (int o : octets) donnees_ += static_cast<char>(o);
  }
  void meta(std::int64_t ticks, int type, const std::string& contenu) {
    evenement(ticks, {0xFF, type});
    ajouter_vlq(donnees_, contenu.size());
    donnees_ += contenu;
  }
  void ecrire(std::string& o, std::int64_t fin) {
    meta(fin, 0x2F, "");
    o += "MTrk";
    ajouter_32(o, static_cast<std::uint32_t>(donnees_.size()));
    o += donnees_;
  }

 private:
  std::string donnees_;
  std::int64_t dernier_ = 0;
};

std::string nom_de_l_instrument(const Cpiste& piste) {
  std::string famille, nom;
  nom_instrument(static_cast<std::uint8_t>(piste.instrument & 0xFF), famille, nom);
  return nom;
}
}  // namespace

std::string octets_midi(const DocumentExporte& document) {
  const ListeSon son = evenements_son(document.piste);
  const std::int64_t fin = son.duree * TICKS_PAR_UNITE;

  std::string o = "MThd";
  ajouter_32(o, 6);
  ajouter_16(o, 1);  // format 1: tracks played together
  ajouter_16(o, 2);
  ajouter_16(o, DIVISION_MIDI);

  Piste tempo;
  if (!document.titre.empty()) tempo.meta(0, 0x03, document.titre);
  // Microseconds per quarter note in 24 bits: the slowest tempo a file can hold is
  // about 3.6, which tempos 1 to 3 are written as.
  const int t = std::max(1, document.tempo);
  const auto us = static_cast<std::uint32_t>(std::min<long long>(std::llround(60000000.0 / t), 0xFFFFFF));
  tempo.meta(0, 0x51, {static_cast<char>(us >> 16), static_cast<char>((us >> 8) & 0xFF), static_cast<char>(us & 0xFF)});
  // 4/4, a click every quarter note, eight 32nd notes a quarter.
  tempo.meta(0, 0x58, {4, 2, 24, 8});
  tempo.ecrire(o, fin);

  Piste guitare;
  const std::string nom = nom_de_l_instrument(document.piste);
  if (!nom.empty()) guitare.meta(0, 0x03, nom);
  using Type = EvenementSon::Type;
  for (const EvenementSon& e : son.evenements) {
    const std::int64_t ticks = e.temps * TICKS_PAR_UNITE;
    switch (e.type) {
      case Type::programme:
        guitare.evenement(ticks, {0xC0 | e.canal, e.valeur});
        break;
      case Type::note:
        guitare.evenement(ticks, {0x90 | e.canal, e.valeur, e.velocite});
        break;
      case Type::fin_note:
        guitare.evenement(ticks, {0x80 | e.canal, e.valeur, 0});
        break;
      case Type::couper_notes:
        // Every note has its note-off: a file needs no all-notes-off.
        break;
    }
  }
  guitare.ecrire(o, fin);
  return o;
}

void ecrire_midi(const DocumentExporte& document, const std::string& nom_fichier) {
  ecrire_fichier(nom_fichier, octets_midi(document));
}
