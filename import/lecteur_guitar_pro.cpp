/*
 * Decodes a Guitar Pro 3, 4 or 5 file in one forward pass: a bounds-checked cursor supplies
 * numbers and texts, and the reader class asks for them in the order the file stores them. The
 * version comes first, since it decides which fields exist; then texts, tempo, channels, measure
 * headers and tracks, and last the beats, measure by measure and track by track. Fields with no
 * use here are still read or skipped, because the cursor's position alone tells where the next
 * field starts. What is dropped is counted, per track or for the whole piece.
 */
#include "import/lecteur_guitar_pro.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace importation {

namespace {

// A cursor over the file's bytes (little-endian numbers) that refuses to go past
// the end.
class Octets {
 public:
  // Keeps a view and not a copy, so the bytes have to outlive the cursor.
  explicit Octets(std::string_view d) : d_(d) {}

  std::size_t position() const { return pos_; }
  std::size_t reste() const { return d_.size() - pos_; }

  [[noreturn]] void refuser(const std::string& pourquoi) const {
    throw ErreurImport("fichier Guitar Pro illisible : " + pourquoi + " (octet " + std::to_string(pos_) + ")");
  }

  // pos_ never passes the size, so reste() cannot wrap around. Comparing n with what is left also
  // avoids computing pos_ + n, which could overflow for a huge n.
  void exiger(std::size_t n) const {
    if (n > reste()) refuser("fin du fichier atteinte");
  }
  void sauter(std::size_t n) {
    exiger(n);
    pos_ += n;
  }
  std::uint8_t octet() {
    exiger(1);
    return static_cast<std::uint8_t>(d_[pos_++]);
  }
  // The detour through int8_t gives the sign: byte 0xFF becomes -1, which table_de_mixage() relies
  // on to see that a value does not change.
  int signe() { return static_cast<std::int8_t>(octet()); }
  int court() {
    exiger(2);
    const auto* p = reinterpret_cast<const unsigned char*>(d_.data() + pos_);
    pos_ += 2;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
  }
  int entier() {
    exiger(4);
    const auto* p = reinterpret_cast<const unsigned char*>(d_.data() + pos_);
    pos_ += 4;
    const std::uint32_t v = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                            (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    return static_cast<std::int32_t>(v);
  }
  // A count of items of at least taille_min bytes each: never more than the file holds.
  std::size_t compte(std::size_t taille_min, const char* quoi) {
    const int n = entier();
    // The remaining size is divided, rather than n multiplied, so a huge count cannot overflow.
    // With 20 bytes left and items of 9 bytes, 2 passes and 3 is refused.
    if (n < 0 || static_cast<std::size_t>(n) > reste() / std::max<std::size_t>(taille_min, 1))
      refuser(std::string("nombre incorrect de ") + quoi + " (" + std::to_string(n) + ")");
    return static_cast<std::size_t>(n);
  }
  std::string brut(std::size_t n) {
    exiger(n);
    std::string s(d_.substr(pos_, n));
    pos_ += n;
    return s;
  }
  // A length byte, then a field of fixed size holding that many characters.
  std::string chaine_fixe(std::size_t taille) {
    // The whole field is consumed whatever the length byte says, so the cursor lands on the next
    // field. The min keeps resize() from lengthening the text when the byte claims more than the
    // field holds.
    const std::size_t l = octet();
    std::string s = brut(taille);
    s.resize(std::min(l, taille));
    return s;
  }
  // A length byte, then that many characters.
  std::string chaine_octet() { return brut(octet()); }
  // An integer (the size of what follows), then a length byte and the characters.
  std::string chaine_entier_octet() {
    const int taille = entier();
    if (taille < 0 || static_cast<std::size_t>(taille) > reste()) refuser("longueur de texte incorrecte");
    // A size of 0 does not end the field: a length byte is still there and has to be consumed.
    if (taille == 0) return chaine_octet();
    const std::size_t l = octet();
    // The size counts the length byte too: 6 means that byte and 5 characters. All of them are
    // consumed even when the length byte announces fewer.
    std::string s = brut(static_cast<std::size_t>(taille) - 1);
    s.resize(std::min(l, s.size()));
    return s;
  }
  // An integer length, then the characters.
  std::string chaine_entier() {
    const int l = entier();
    if (l < 0 || static_cast<std::size_t>(l) > reste()) refuser("longueur de texte incorrecte");
    return brut(static_cast<std::size_t>(l));
  }

 private:
  std::string_view d_;
  std::size_t pos_ = 0;
};

// Windows-1252 (or Latin-1) as Guitar Pro stores its texts, to UTF-8.
std::string utf8(const std::string& s) {
  std::string r;
  for (unsigned char c : s) {
    // A zero byte ends the text, whatever follows it in the field.
    if (c == 0) break;
    if (c < 0x80) {
      r += static_cast<char>(c);
    } else {
      // The byte is taken as the code point of the same number, which below 0x100 fits in two
      // UTF-8 bytes: 0xE9 gives C3 A9.
      r += static_cast<char>(0xC0 | (c >> 6));
      r += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return r;
}

struct Canal {
  int programme = 0;
};

// The time signature in force in a measure; 4/4 holds until a header says otherwise.
struct EnTeteMesure {
  int numerateur = 4;
  int denominateur = 4;
};

// A track being read, with the state that has to last from one measure to the next. Its source
// part is moved into the result at the end.
struct PisteGp {
  PisteSource source;
  int cordes = 6;
  std::array<int, 7> derniere_frette{};  // of each string, for tied notes
  int derniere_nuance = -1;
};

// Reads one file, once: lire() moves the tracks out. Losses tied to a track go to that track's own
// tally, while texts, repeats and tempo changes go to pertes_, the tally of the piece.
class LecteurGp {
 public:
  explicit LecteurGp(std::string_view octets) : donnees_(octets), o_(octets) {}

  PartitionSource lire() {
    version();
    informations();
    if (version_ >= 500) {
      paroles();
      if (version_ >= 510) o_.sauter(19);  // master volume and equalizer
      mise_en_page();
      o_.chaine_entier_octet();  // tempo's name
    } else {
      o_.octet();  // triplet feel of the whole piece
      if (version_ >= 400) paroles();
    }
    const int tempo = o_.entier();
    // The starting tempo is the reference against which table_de_mixage() recognises a real
    // change.
    tempo_courant_ = tempo;
    if (version_ >= 510) o_.octet();  // tempo hidden
    if (version_ >= 400) {
      o_.sauter(5);  // key and octave
    } else {
      o_.sauter(4);  // key
    }
    // Channels have to be read before the tracks, as piste() looks up its instrument in them.
    canaux();
    if (version_ >= 500) o_.sauter(38 + 4);  // musical directions, master reverb
    const std::size_t nbr_mesures = o_.compte(1, "mesures");
    const std::size_t nbr_pistes = o_.compte(1, "pistes");
    if (nbr_mesures == 0) o_.refuser("aucune mesure");
    if (nbr_pistes == 0 || nbr_pistes > 127) o_.refuser("nombre incorrect de pistes");
    std::vector<EnTeteMesure> entetes;
    EnTeteMesure courant;
    // courant is passed by reference and carries the signature along: a header that states no
    // signature repeats the previous one.
    for (std::size_t i = 0; i < nbr_mesures; ++i) entetes.push_back(entete_mesure(i, courant));
    for (std::size_t i = 0; i < nbr_pistes; ++i) pistes_.push_back(piste(i));
    if (version_ >= 500) o_.sauter(version_ == 500 ? 2 : 1);
    // The measure loop is the outer one because the beats are stored that way: measure 1 of every
    // track, then measure 2 of every track, and so on.
    for (std::size_t m = 0; m < nbr_mesures; ++m) {
      for (PisteGp& p : pistes_) {
        MesureSource mesure;
        mesure.numerateur = entetes[m].numerateur;
        mesure.denominateur = entetes[m].denominateur;
        temps(p, mesure, true);
        if (version_ >= 500) {
          // From version 5 on, a second voice follows the first. It is decoded into a throwaway
          // measure so that its notes can be counted and the cursor moves past it.
          MesureSource seconde;
          temps(p, seconde, false);
          o_.octet();  // line break
        }
        // Measures beyond the 1000th are decoded all the same, since the next track's beats start
        // where they end; they are then counted as lost instead of kept.
        if (p.source.mesures.size() < 1000)
          p.source.mesures.push_back(std::move(mesure));
        else
          p.source.pertes.ajouter(Perte::mesures_trop);
      }
    }
    PartitionSource r;
    r.tempo = tempo;
    r.pertes = pertes_;
    for (PisteGp& p : pistes_) r.pistes.push_back(std::move(p.source));
    return r;
  }

 private:
  void version() {
    // The version field is one length byte plus 30 characters, hence 31 bytes and a first byte of
    // at most 30. The size is tested first so that a tiny file gets this message and not the
    // cursor's.
    if (o_.reste() < 31 || o_.octet() > 30) throw ErreurImport("ce n'est pas un fichier Guitar Pro 3, 4 ou 5");
    // The test above consumed a byte, so the cursor starts over.
    o_ = Octets(donnees_);
    const std::string v = o_.chaine_fixe(30);
    static const std::pair<const char*, int> versions[] = {
        {"FICHIER GUITAR PRO v3.00", 300}, {"FICHIER GUITAR PRO v4.00", 400}, {"FICHIER GUITAR PRO v4.06", 406},
        {"FICHIER GUITAR PRO L4.06", 406}, {"FICHIER GUITAR PRO v5.00", 500}, {"FICHIER GUITAR PRO v5.10", 510},
    };
    for (const auto& [texte, numero] : versions) {
      if (v == texte) {
        version_ = numero;
        return;
      }
    }
    // The right prefix with an unlisted number gets a message that names the version found;
    // anything else is reported as not being such a file.
    if (v.rfind("FICHIER GUITAR", 0) == 0)
      throw ErreurImport("version de Guitar Pro non prise en charge : " + utf8(v) + " (seules 3, 4 et 5 le sont)");
    throw ErreurImport("ce n'est pas un fichier Guitar Pro 3, 4 ou 5");
  }

  void texte_perdu(const std::string& s) {
    if (!s.empty()) pertes_.ajouter(Perte::textes);
  }

  void informations() {
    // title, subtitle, artist, album, (words,) music, copyright, tab, instructions
    const int champs = version_ >= 500 ? 9 : 8;
    bool titre = false;
    // The read stands to the left of || on purpose: with titre first, the fields after the first
    // non-empty one would not be read and the cursor would fall behind. However many fields are
    // filled, they count as one loss.
    for (int i = 0; i < champs; ++i) titre = !o_.chaine_entier_octet().empty() || titre;
    if (titre) pertes_.ajouter(Perte::textes);
    // 5 is the smallest notice possible: a four-byte size and a length byte.
    const std::size_t notices = o_.compte(5, "lignes de notice");
    for (std::size_t i = 0; i < notices; ++i) texte_perdu(o_.chaine_entier_octet());
  }

  void paroles() {
    o_.entier();  // track of the lyrics
    for (int i = 0; i < 5; ++i) {
      o_.entier();
      texte_perdu(o_.chaine_entier());
    }
  }

  void mise_en_page() {
    o_.sauter(7 * 4 + 2);
    for (int i = 0; i < 10; ++i) o_.chaine_entier_octet();
  }

  // The table has 64 entries, 4 ports of 16 channels, which is the layout piste() indexes.
  void canaux() {
    for (Canal& c : canaux_) {
      c.programme = o_.entier();
      o_.sauter(8);  // volume, pan, chorus, reverb, phaser, tremolo, two blank bytes
    }
  }

  EnTeteMesure entete_mesure(std::size_t indice, EnTeteMesure& courant) {
    if (version_ >= 500 && indice > 0) o_.octet();
    const int drapeaux = o_.octet();
    if (drapeaux & 0x01) courant.numerateur = o_.octet();
    if (drapeaux & 0x02) courant.denominateur = o_.octet();
    if (courant.numerateur < 1 || courant.numerateur > 32) o_.refuser("signature incorrecte");
    // A power of two has no bit in common with the number below it: 8 & 7 is 0, while 6 & 5 is 4
    // and is refused.
    if (courant.denominateur < 1 || courant.denominateur > 64 ||
        (courant.denominateur & (courant.denominateur - 1)) != 0)
      o_.refuser("signature incorrecte");
    // Repeat start and repeat end each count, so a measure carrying both adds 2.
    if (drapeaux & 0x0C) pertes_.ajouter(Perte::reprises, ((drapeaux & 0x04) ? 1 : 0) + ((drapeaux & 0x08) ? 1 : 0));
    if (drapeaux & 0x08) o_.octet();  // repeat count
    // Before version 5 the alternate ending comes ahead of the marker; from version 5 it comes
    // after the key signature. The same flag is therefore tested in two places, of which a given
    // version uses one.
    if (version_ < 500 && (drapeaux & 0x10)) alternative();
    if (drapeaux & 0x20) {
      texte_perdu(o_.chaine_entier_octet());
      o_.sauter(4);  // colour
    }
    if (drapeaux & 0x40) o_.sauter(2);  // key signature
    if (version_ >= 500) {
      if (drapeaux & 0x10) alternative();
      if (drapeaux & 0x03) o_.sauter(4);  // beaming
      // One byte sits here either way: alternative() has consumed it when the flag is set, and
      // this line does otherwise.
      if (!(drapeaux & 0x10)) o_.octet();
      o_.octet();  // triplet feel
    }
    return courant;
  }

  void alternative() {
    o_.octet();
    pertes_.ajouter(Perte::reprises);
  }

  PisteGp piste(std::size_t indice) {
    // Version 5.00 has this extra byte before every track, 5.10 before the first alone.
    if (version_ >= 500 && (indice == 0 || version_ == 500)) o_.octet();
    PisteGp p;
    const int drapeaux = o_.octet();
    p.source.nom = utf8(o_.chaine_fixe(40));
    const int cordes = o_.entier();
    if (cordes < 1 || cordes > 7) o_.refuser("nombre de cordes incorrect (" + std::to_string(cordes) + ")");
    p.cordes = cordes;
    p.source.cordes = cordes;
    // Seven tunings are stored whatever the number of strings, so all are read and the first ones
    // kept, from string 1 on.
    for (int c = 0; c < 7; ++c) {
      const int h = o_.entier();
      if (c < cordes) {
        if (h < 0 || h > 127) o_.refuser("accordage incorrect");
        p.source.accordage.push_back(h);
      }
    }
    const int port = o_.entier();
    const int canal = o_.entier();
    o_.entier();  // effects channel
    o_.entier();  // frets
    const int capo = o_.entier();
    o_.sauter(4);  // colour
    if (capo < 0 || capo > 29) o_.refuser("capodastre incorrect");
    p.source.capo = capo;
    // Port and channel count from 1: port 2, channel 3 gives entry 18. Outside these bounds the
    // lookup is left out and the instrument keeps its default value.
    if (port >= 1 && port <= 4 && canal >= 1 && canal <= 16) {
      const int programme = canaux_[static_cast<std::size_t>((port - 1) * 16 + (canal - 1))].programme;
      if (programme >= 0 && programme <= 127) p.source.programme = programme;
    }
    // Channel 10 is the drum channel in General MIDI, so it marks a track as percussion even
    // without the flag.
    p.source.percussion = (drapeaux & 0x01) != 0 || canal == 10;
    if (version_ >= 510) {
      o_.sauter(49);
      o_.chaine_entier_octet();
      o_.chaine_entier_octet();
    } else if (version_ == 500) {
      o_.sauter(44);
    }
    return p;
  }

  // Duration of a beat in 64th notes.
  Fraction duree(int code, bool pointee, int nolet) {
    if (code < -2 || code > 4) o_.refuser("durée incorrecte (" + std::to_string(code) + ")");
    // Codes run from -2, a whole note (64), to 4, a 64th note (1), halving at each step. A quarter
    // note, code 0, is 16; dotted it becomes 48/2, that is 24; in a triplet it becomes 32/3, which
    // is why the result is a fraction.
    std::int64_t num = std::int64_t{64} >> (code + 2);
    std::int64_t den = 1;
    if (pointee) {
      num *= 3;
      den *= 2;
    }
    if (nolet > 0) {
      // n notes in the time of the power of two below n
      static const std::array<int, 14> normales = {0, 1, 1, 2, 2, 4, 4, 4, 8, 8, 8, 8, 8, 8};
      // The table stops at 13 notes, and larger groups are refused before they can index past its
      // end.
      if (nolet >= static_cast<int>(normales.size())) o_.refuser("nolet incorrect (" + std::to_string(nolet) + ")");
      num *= normales[static_cast<std::size_t>(nolet)];
      den *= nolet;
    }
    return Fraction::de(num, den);
  }

  void bend() {
    o_.octet();
    o_.entier();
    // The curve is skipped, not kept. compte() with the same 9 bytes a point guarantees that the
    // product below stays within the file.
    const std::size_t points = o_.compte(9, "points de bend");
    o_.sauter(points * 9);
  }

  void accord() {
    if (version_ >= 400) {
      if (o_.octet() == 1) {
        o_.sauter(106);
        return;
      }
    } else if (o_.octet() != 0) {
      // Refused instead of skipped: with a diagram of unhandled size, every later read would start
      // at the wrong byte.
      o_.refuser("diagramme d'accord de Guitar Pro 3 non pris en charge");
    }
    o_.chaine_entier_octet();
    // The six fret numbers are present only when the integer before them, read here, is not 0.
    if (o_.entier() != 0) o_.sauter(6 * 4);
  }

  int effets_temps(Comptes& pertes) {
    const int d1 = o_.octet();
    const int d2 = version_ >= 400 ? o_.octet() : 0;
    // Each flag set counts as one lost effect, whether or not it brings data with it.
    int n = __builtin_popcount(static_cast<unsigned>(d1)) + __builtin_popcount(static_cast<unsigned>(d2));
    if (d1 & 0x20) {
      o_.octet();
      if (version_ < 400) o_.entier();
    }
    // The tests follow the order of the data and not that of the bits: a bend from the second flag
    // byte lies between two fields of the first.
    if (d2 & 0x04) bend();
    if (d1 & 0x40) o_.sauter(2);
    if (d2 & 0x02) o_.octet();
    pertes.ajouter(Perte::effets, n);
    return n;
  }

  void table_de_mixage(Comptes& pertes, int& tempo_courant) {
    if (o_.signe() >= 0) pertes.ajouter(Perte::effets);  // instrument change
    if (version_ >= 500) o_.sauter(16);
    // Each of the six values that is not negative has one more byte, stored after the tempo. The
    // count is kept until then: with two changes, two bytes are skipped.
    int changes = 0;
    for (int i = 0; i < 6; ++i)
      if (o_.signe() >= 0) ++changes;
    if (version_ >= 500) o_.chaine_entier_octet();
    const int tempo = o_.entier();
    pertes.ajouter(Perte::effets, changes);
    o_.sauter(static_cast<std::size_t>(changes));
    if (tempo >= 0) {
      o_.octet();
      if (version_ >= 510) o_.octet();
      // The running tempo is shared by all tracks, so the same change written again on another
      // track is not counted twice.
      if (tempo != tempo_courant) pertes_.ajouter(Perte::tempos);
      tempo_courant = tempo;
    }
    if (version_ >= 400) o_.octet();  // applied to every track
    if (version_ >= 500) {
      o_.octet();  // wah
      if (version_ >= 510) {
        o_.chaine_entier_octet();
        o_.chaine_entier_octet();
      }
    }
  }

  void effets_note(Comptes& pertes) {
    const int d1 = o_.octet();
    const int d2 = version_ >= 400 ? o_.octet() : 0;
    // The masks leave out the bits that are not counted as effects: the top three of the first
    // byte and the top one of the second.
    pertes.ajouter(Perte::effets, __builtin_popcount(static_cast<unsigned>(d1 & 0x1F)) +
                                      __builtin_popcount(static_cast<unsigned>(d2 & 0x7F)));
    if (d1 & 0x01) bend();
    if (d1 & 0x10) o_.sauter(version_ >= 500 ? 5 : 4);  // grace note
    if (d2 & 0x04) o_.octet();                          // tremolo picking
    if (d2 & 0x08) o_.octet();                          // slide
    if (d2 & 0x10) {
      const int type = o_.signe();
      // Harmonics carry extra data from version 5 on, and only for types 2 and 3.
      if (version_ >= 500) {
        if (type == 2) o_.sauter(3);
        if (type == 3) o_.octet();
      }
    }
    if (d2 & 0x20) o_.sauter(2);  // trill
  }

  NoteSource note(PisteGp& p, int corde, Comptes& pertes) {
    NoteSource n;
    n.corde = corde;
    const int drapeaux = o_.octet();
    // Without flag 0x20 the note has neither type nor fret, and stands as a normal note on fret 0.
    int type = 1;
    if (drapeaux & 0x20) type = o_.octet();
    if (type < 1 || type > 3) o_.refuser("type de note incorrect (" + std::to_string(type) + ")");
    if (version_ < 500 && (drapeaux & 0x01)) o_.sauter(2);  // own duration and tuplet
    if (drapeaux & 0x10) {
      const int nuance = o_.signe();
      // The first dynamic of a track sets the level and costs nothing; each later change counts as
      // one effect.
      if (p.derniere_nuance >= 0 && nuance != p.derniere_nuance) pertes.ajouter(Perte::effets);
      p.derniere_nuance = nuance;
    }
    int frette = 0;
    // Type and fret depend on the same flag but are read apart, because the duration and dynamic
    // fields lie between them.
    if (drapeaux & 0x20) frette = o_.signe();
    if (frette < 0 || frette > 99) o_.refuser("case incorrecte (" + std::to_string(frette) + ")");
    if (drapeaux & 0x80) o_.sauter(2);  // fingering
    if (version_ >= 500) {
      if (drapeaux & 0x01) o_.sauter(8);
      o_.octet();
    }
    if (drapeaux & 0x04) pertes.ajouter(Perte::effets);  // ghost note
    if (drapeaux & 0x40) pertes.ajouter(Perte::effets);  // accent
    if (drapeaux & 0x08) effets_note(pertes);
    n.morte = type == 3;
    n.liee = type == 2;
    int& derniere = p.derniere_frette[static_cast<std::size_t>(corde - 1)];
    // A tied note takes its fret from the last note struck on the same string, not from the file.
    // A dead note leaves that memory alone, so a tie after it still finds the earlier fret.
    n.frette = n.liee ? derniere : frette;
    if (!n.morte) derniere = n.frette;
    return n;
  }

  void temps(PisteGp& p, MesureSource& mesure, bool gardee) {
    Comptes& pertes = p.source.pertes;
    // A beat takes at least 3 bytes: flags, duration and string mask.
    const std::size_t nombre = o_.compte(3, "temps");
    if (nombre > 1024) o_.refuser("trop de temps dans une mesure");
    for (std::size_t i = 0; i < nombre; ++i) {
      const int drapeaux = o_.octet();
      if (drapeaux & 0x80) o_.refuser("temps incorrect");
      if (drapeaux & 0x40) o_.octet();  // empty beat or rest
      const int code = o_.signe();
      int nolet = 0;
      if (drapeaux & 0x20) nolet = o_.entier();
      TempsSource t;
      t.duree = duree(code, drapeaux & 0x01, nolet);
      t.nolet = nolet > 1;
      if (drapeaux & 0x02) {
        accord();
        pertes.ajouter(Perte::textes);
      }
      if (drapeaux & 0x04) texte_perdu(o_.chaine_entier_octet());
      if (drapeaux & 0x08) effets_temps(pertes);
      if (drapeaux & 0x10) table_de_mixage(pertes, tempo_courant_);
      const int cordes = o_.octet();
      for (int c = 1; c <= 7; ++c) {
        // String 1 is bit 6 and string 7 is bit 0: a mask of 0x41 means notes on strings 1 and 7,
        // read in that order.
        if (!(cordes & (1 << (7 - c)))) continue;
        if (c > p.cordes) o_.refuser("note sur une corde que la piste n'a pas");
        NoteSource n = note(p, c, pertes);
        // Notes under an empty beat or a rest are decoded to advance the cursor, then left out, so
        // the beat stays silent.
        if (!(drapeaux & 0x40)) t.notes.push_back(n);
      }
      if (version_ >= 500) {
        const int d2 = o_.court();
        if (d2 & 0x0800) o_.octet();
      }
      if (gardee) {
        mesure.temps.push_back(std::move(t));
      } else {
        // For a voice that is not kept, its notes are the loss; its rests cost nothing.
        pertes.ajouter(Perte::voix, static_cast<int>(t.notes.size()));
      }
    }
  }

  std::string_view donnees_;
  Octets o_;
  int version_ = 0;
  std::array<Canal, 64> canaux_{};
  std::vector<PisteGp> pistes_;
  Comptes pertes_;
  int tempo_courant_ = -1;
};

}  // namespace

PartitionSource lire_guitar_pro(std::string_view octets) {
  if (octets.size() > TAILLE_MAX_GUITAR_PRO) throw ErreurImport("fichier Guitar Pro trop grand");
  LecteurGp l(octets);
  return l.lire();
}

}  // namespace importation
