/*
 * Reads a MusicXML score with a streaming parser and turns each part into a track, with times in
 * 64th notes. Both layouts, parts holding measures and measures holding parts, lead to the same
 * measure reader, which finds its part by id and continues from the state the previous measure
 * left there. A measure is first gathered as a flat list of notes placed in time; then one voice
 * of one staff is kept as beats and the rest is compared with it to count what is lost. Strings
 * and tuning are settled once everything has been read, as the facts they depend on may appear in
 * any measure.
 */
#include "import/lecteur_musicxml.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <set>
#include <utility>

namespace importation {

namespace {

// Far above a real score; a hostile file stops here instead of filling memory.
constexpr std::size_t MAX_NOTES_MESURE = 4096;
constexpr std::size_t MAX_PARTIES = 256;
constexpr std::size_t MESURES_GARDEES = 1000;  // the rest is only counted
constexpr std::int64_t MAX_DIVISIONS = 1 << 24;
constexpr double MAX_DUREE = 1e9;

std::string u8(const QString& s) { return s.toUtf8().toStdString(); }

// What a part says about one staff. lignes stays 0 when no line count was given, and finir() then
// assumes six.
struct Portee {
  int lignes = 0;
  std::map<int, int> accordage;  // line (1 lowest) -> pitch
  bool capo = false;
};

// One note as the measure lists it, placed in time.
struct NoteLue {
  Fraction debut;
  Fraction duree;
  QString voix;
  int portee = 1;
  bool silence = false;
  bool accord = false;
  bool nolet = false;
  bool liee = false;
  bool morte = false;
  // -1 stands for a note without a pitch, and string 0 for a note without a string number.
  int hauteur = -1;
  int corde = 0;
  int frette = 0;
};

// A part and the settings that hold until changed: divisions, signature and transposition set in
// one measure still apply in the following ones.
struct Partie {
  QString id;
  PisteSource piste;
  std::int64_t divisions = 1;
  int numerateur = 4;
  int denominateur = 4;
  int transposition = 0;
  std::map<int, Portee> portees;
  bool vu_technique = false;
  std::size_t mesures_lues = 0;
  bool canal_percussion = false;
};

class Lecteur {
 public:
  // fromRawData() does not copy, so the caller's bytes have to stay valid as long as the parser
  // reads.
  explicit Lecteur(std::string_view octets)
      : xml_(QByteArray::fromRawData(octets.data(), static_cast<qsizetype>(octets.size()))) {}

  PartitionSource lire() {
    if (!xml_.readNextStartElement()) erreur("ce n'est pas un fichier MusicXML");
    const QString racine = xml_.name().toString();
    if (racine != "score-partwise" && racine != "score-timewise")
      throw ErreurImport("ce n'est pas une partition MusicXML (élément " + u8(racine) + ")");
    const bool par_partie = racine == "score-partwise";
    // readNextStartElement() returns false at the end of the current element. A branch that leaves
    // its element half read would thus end the loop of the level above too early, hence the calls
    // to skipCurrentElement() where nothing is wanted.
    while (xml_.readNextStartElement()) {
      const auto nom = xml_.name();
      if (nom == u"part-list") {
        liste_parties();
      } else if (nom == u"work" || nom == u"movement-title" || nom == u"credit") {
        // A flag and not a count: title, work and credits together make one loss, added once at
        // the end.
        if (!u8(xml_.readElementText(QXmlStreamReader::IncludeChildElements)).empty()) titre_ = true;
      } else if (par_partie && nom == u"part") {
        Partie& p = partie(xml_.attributes().value("id").toString());
        while (xml_.readNextStartElement()) {
          if (xml_.name() == u"measure")
            mesure(p);
          else
            xml_.skipCurrentElement();
        }
      } else if (!par_partie && nom == u"measure") {
        while (xml_.readNextStartElement()) {
          if (xml_.name() == u"part")
            mesure(partie(xml_.attributes().value("id").toString()));
          else
            xml_.skipCurrentElement();
        }
      } else {
        xml_.skipCurrentElement();
      }
    }
    // The loops end in the same way on a syntax error as at the end of an element, so the
    // difference is made here, before any result is built.
    if (xml_.hasError()) erreur("MusicXML illisible");
    if (parties_.empty()) throw ErreurImport("aucune partie dans ce fichier MusicXML");

    PartitionSource r;
    r.tempo = tempo_ > 0 ? tempo_ : 120;
    r.pertes = pertes_;
    if (titre_) r.pertes.ajouter(Perte::textes);
    // finir() waits for the last measure because a tuning or a first string number can turn up
    // late and changes how the whole part is treated.
    for (Partie& p : parties_) {
      finir(p);
      r.pistes.push_back(std::move(p.piste));
    }
    return r;
  }

 private:
  [[noreturn]] void erreur(const std::string& quoi) {
    std::string t = quoi;
    if (xml_.hasError()) t += " : " + u8(xml_.errorString()) + " (ligne " + std::to_string(xml_.lineNumber()) + ")";
    throw ErreurImport(t);
  }

  std::string texte() { return u8(xml_.readElementText(QXmlStreamReader::IncludeChildElements).trimmed()); }

  // A whole number within bounds, else the file is refused.
  std::int64_t entier(std::int64_t min, std::int64_t max, const char* quoi) {
    bool ok = false;
    // Read as a double so that "8.0" is accepted too. The bounds are checked before rounding,
    // which keeps the conversion to an integer in range; 2.6 becomes 3.
    const double v = xml_.readElementText(QXmlStreamReader::IncludeChildElements).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < static_cast<double>(min) || v > static_cast<double>(max))
      throw ErreurImport(std::string("valeur incorrecte pour ") + quoi + " (ligne " +
                         std::to_string(xml_.lineNumber()) + ")");
    return static_cast<std::int64_t>(std::llround(v));
  }

  // An unknown id creates the part, so one missing from the part list is still read. The list is a
  // deque, whose growth at the end leaves references to earlier parts valid.
  Partie& partie(const QString& id) {
    for (Partie& p : parties_)
      if (p.id == id) return p;
    if (parties_.size() >= MAX_PARTIES) throw ErreurImport("trop de parties dans ce fichier MusicXML");
    parties_.push_back(Partie{});
    parties_.back().id = id;
    return parties_.back();
  }

  void liste_parties() {
    while (xml_.readNextStartElement()) {
      if (xml_.name() != u"score-part") {
        xml_.skipCurrentElement();
        continue;
      }
      Partie& p = partie(xml_.attributes().value("id").toString());
      while (xml_.readNextStartElement()) {
        const auto nom = xml_.name();
        if (nom == u"part-name") {
          p.piste.nom = texte();
        } else if (nom == u"score-instrument") {
          while (xml_.readNextStartElement()) {
            // texte() has already consumed the element, even when the sound is not a drum. The
            // test on the token type below keeps skipCurrentElement() from then swallowing the
            // rest of the parent.
            if (xml_.name() == u"instrument-sound" && texte().rfind("drum.", 0) == 0)
              p.canal_percussion = true;
            else if (xml_.tokenType() == QXmlStreamReader::StartElement)
              xml_.skipCurrentElement();
          }
        } else if (nom == u"midi-instrument") {
          while (xml_.readNextStartElement()) {
            const auto n = xml_.name();
            // The first program wins. The file counts from 1 to 128, the track from 0 to 127.
            if (n == u"midi-program" && p.piste.programme < 0)
              p.piste.programme = static_cast<int>(entier(1, 128, "midi-program")) - 1;
            else if (n == u"midi-channel")
              p.canal_percussion = p.canal_percussion || entier(1, 16, "midi-channel") == 10;
            else
              xml_.skipCurrentElement();
          }
        } else {
          xml_.skipCurrentElement();
        }
      }
    }
  }

  void attributs(Partie& p) {
    while (xml_.readNextStartElement()) {
      const auto nom = xml_.name();
      if (nom == u"divisions") {
        // At least 1, because duree_lue() divides by it.
        p.divisions = entier(1, MAX_DIVISIONS, "divisions");
      } else if (nom == u"time") {
        int num = 0;
        int den = 0;
        while (xml_.readNextStartElement()) {
          // Several beats elements add up as well, and unreadable text counts as 0: "3+2" over 8
          // gives 5/8.
          if (xml_.name() == u"beats") {
            // "3+2" adds up
            for (const QString& s : xml_.readElementText().split('+')) num += std::clamp(s.trimmed().toInt(), 0, 1000);
          } else if (xml_.name() == u"beat-type") {
            den = std::clamp(xml_.readElementText().trimmed().toInt(), 0, 1024);
          } else {
            xml_.skipCurrentElement();
          }
        }
        // When either number is missing or unreadable, the previous signature stays in force.
        if (num > 0 && den > 0) {
          p.numerateur = num;
          p.denominateur = den;
        }
      } else if (nom == u"transpose") {
        int chromatique = 0;
        int octave = 0;
        while (xml_.readNextStartElement()) {
          if (xml_.name() == u"chromatic")
            chromatique = static_cast<int>(entier(-127, 127, "chromatic"));
          else if (xml_.name() == u"octave-change")
            octave = static_cast<int>(entier(-10, 10, "octave-change"));
          else
            xml_.skipCurrentElement();
        }
        // In semitones, added to each pitch by note(). No chromatic step and an octave change of
        // -1 give -12.
        p.transposition = chromatique + 12 * octave;
      } else if (nom == u"staff-details") {
        bool ok = false;
        int numero = xml_.attributes().value("number").toInt(&ok);
        // Staff 1 is the default here as it is for notes, so a part with a single unnumbered staff
        // matches.
        if (!ok) numero = 1;
        Portee& portee = p.portees[std::clamp(numero, 1, 64)];
        while (xml_.readNextStartElement()) {
          const auto n = xml_.name();
          if (n == u"staff-lines") {
            portee.lignes = static_cast<int>(entier(0, 64, "staff-lines"));
          } else if (n == u"staff-tuning") {
            const int ligne = std::clamp(xml_.attributes().value("line").toInt(), 1, 64);
            int pas = -1;
            double alteration = 0;
            int octave = 4;
            while (xml_.readNextStartElement()) {
              if (xml_.name() == u"tuning-step")
                pas = demi_tons(texte());
              else if (xml_.name() == u"tuning-alter")
                alteration = static_cast<double>(entier(-2, 2, "tuning-alter"));
              else if (xml_.name() == u"tuning-octave")
                octave = static_cast<int>(entier(0, 9, "tuning-octave"));
              else
                xml_.skipCurrentElement();
            }
            // MIDI numbering, where C4 is 60: E in octave 2 gives 3 * 12 + 4 = 40. A step that is
            // not a letter from A to G leaves the line without a tuning.
            if (pas >= 0) portee.accordage[ligne] = (octave + 1) * 12 + pas + static_cast<int>(alteration);
          } else if (n == u"capo") {
            // Only the presence of a capo is remembered; finir() reports it as a loss.
            portee.capo = entier(0, 29, "capo") > 0;
          } else {
            xml_.skipCurrentElement();
          }
        }
      } else {
        xml_.skipCurrentElement();
      }
    }
  }

  static int demi_tons(const std::string& pas) {
    static const std::map<std::string, int> table = {{"C", 0}, {"D", 2}, {"E", 4}, {"F", 5},
                                                     {"G", 7}, {"A", 9}, {"B", 11}};
    auto i = table.find(pas);
    return i == table.end() ? -1 : i->second;
  }

  Fraction duree_lue(const Partie& p) {
    bool ok = false;
    // Divided by the divisions in force at this point of the measure. With 2 divisions, a duration
    // of 3 gives 48/2, that is 24: a dotted quarter note. MAX_DUREE keeps the product with 16 far
    // inside 64 bits.
    const double v = xml_.readElementText().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < 0 || v > MAX_DUREE)
      throw ErreurImport("durée incorrecte (ligne " + std::to_string(xml_.lineNumber()) + ")");
    // divisions count quarter notes, which are 16 sixty-fourths
    return Fraction::de(std::llround(v) * 16, p.divisions);
  }

  void notations(NoteLue& n, Comptes& pertes) {
    while (xml_.readNextStartElement()) {
      const auto nom = xml_.name();
      if (nom == u"technical") {
        while (xml_.readNextStartElement()) {
          const auto t = xml_.name();
          if (t == u"string") {
            n.corde = static_cast<int>(entier(1, 64, "string"));
          } else if (t == u"fret") {
            n.frette = static_cast<int>(entier(0, 99, "fret"));
          } else if (t == u"fingering" || t == u"pluck") {
            xml_.skipCurrentElement();
          } else {
            // A hammer-on or a similar effect is written once at its start and once at its stop;
            // leaving the stop out counts it once.
            if (xml_.attributes().value("type") != u"stop") pertes.ajouter(Perte::effets);
            xml_.skipCurrentElement();
          }
        }
      } else if (nom == u"tied") {
        // A tie is written both as a sound (tie) and as a sign (tied); either one marks the note
        // as held from the one before.
        if (xml_.attributes().value("type") == u"stop") n.liee = true;
        xml_.skipCurrentElement();
      } else if (nom == u"ornaments" || nom == u"articulations") {
        while (xml_.readNextStartElement()) {
          if (xml_.attributes().value("type") != u"stop" && xml_.attributes().value("type") != u"continue")
            pertes.ajouter(Perte::effets);
          xml_.skipCurrentElement();
        }
      } else if (nom == u"tuplet") {
        // Not a loss: the tuplet's duration is already in the note, and time-modification sets the
        // flag.
        xml_.skipCurrentElement();
      } else {
        // slides, glissandos, slurs (legato), arpeggios, fermatas, dynamics...
        const auto type = xml_.attributes().value("type");
        if (type != u"stop" && type != u"continue") pertes.ajouter(Perte::effets);
        xml_.skipCurrentElement();
      }
    }
  }

  // Reads a note to its end even when it is to be ignored, so that the parser stays in step, and
  // reports through ignoree that the caller has to drop it. Pitch is worked out after the loop,
  // once step, alteration and octave are all known.
  NoteLue note(Partie& p, Comptes& pertes, bool& ignoree) {
    NoteLue n;
    ignoree = false;
    int pas = -1;
    double alteration = 0;
    int octave = 4;
    bool hauteur = false;
    while (xml_.readNextStartElement()) {
      const auto nom = xml_.name();
      if (nom == u"chord") {
        n.accord = true;
        xml_.skipCurrentElement();
      } else if (nom == u"grace") {
        pertes.ajouter(Perte::effets);
        // Grace notes are dropped and count as effects; cue notes, below, count as notes of
        // another voice.
        ignoree = true;
        xml_.skipCurrentElement();
      } else if (nom == u"cue") {
        pertes.ajouter(Perte::voix);
        ignoree = true;
        xml_.skipCurrentElement();
      } else if (nom == u"pitch") {
        hauteur = true;
        while (xml_.readNextStartElement()) {
          if (xml_.name() == u"step")
            pas = demi_tons(texte());
          else if (xml_.name() == u"alter")
            alteration = xml_.readElementText().trimmed().toDouble();
          else if (xml_.name() == u"octave")
            octave = static_cast<int>(entier(0, 9, "octave"));
          else
            xml_.skipCurrentElement();
        }
      } else if (nom == u"unpitched") {
        // Marks the part as percussion only while no string number has been seen, since an
        // unpitched note in a tablature can still be placed on its string.
        p.piste.percussion = p.piste.percussion || !p.vu_technique;
        xml_.skipCurrentElement();
      } else if (nom == u"rest") {
        n.silence = true;
        xml_.skipCurrentElement();
      } else if (nom == u"duration") {
        n.duree = duree_lue(p);
      } else if (nom == u"tie") {
        if (xml_.attributes().value("type") == u"stop") n.liee = true;
        xml_.skipCurrentElement();
      } else if (nom == u"voice") {
        n.voix = xml_.readElementText().trimmed();
      } else if (nom == u"staff") {
        n.portee = static_cast<int>(entier(1, 64, "staff"));
      } else if (nom == u"time-modification") {
        n.nolet = true;
        xml_.skipCurrentElement();
      } else if (nom == u"notehead") {
        n.morte = xml_.readElementText().trimmed() == "x";
      } else if (nom == u"notations") {
        notations(n, pertes);
      } else if (nom == u"lyric") {
        pertes.ajouter(Perte::textes);
        xml_.skipCurrentElement();
      } else {
        xml_.skipCurrentElement();
      }
    }
    // A in octave 2 with a sharp, in a part that sounds an octave lower, gives 36 + 9 + 1 - 12 =
    // 34. Quarter tones are rounded to a semitone, and the clamp keeps the result a valid MIDI
    // pitch.
    if (hauteur && pas >= 0)
      n.hauteur = std::clamp(
          (octave + 1) * 12 + pas + static_cast<int>(std::lround(std::clamp(alteration, -3.0, 3.0))) + p.transposition,
          0, 127);
    // A single string number makes finir() treat the part as a tablature, even without a tuning.
    if (n.corde > 0) p.vu_technique = true;
    return n;
  }

  void direction(Comptes& pertes) {
    const bool une_seule = premiere_partie_;
    double metronome = -1;
    while (xml_.readNextStartElement()) {
      const auto nom = xml_.name();
      if (nom == u"direction-type") {
        while (xml_.readNextStartElement()) {
          const auto t = xml_.name();
          if (t == u"words" || t == u"rehearsal") {
            if (!texte().empty()) pertes.ajouter(Perte::textes);
          } else if (t == u"segno" || t == u"coda") {
            // Segno and coda concern the whole score and may be repeated in every part, so those
            // of the first part alone are counted.
            if (une_seule) pertes_.ajouter(Perte::reprises);
            xml_.skipCurrentElement();
          } else if (t == u"dynamics" || t == u"wedge" || t == u"pedal" || t == u"octave-shift") {
            if (xml_.attributes().value("type") != u"stop") pertes.ajouter(Perte::effets);
            xml_.skipCurrentElement();
          } else if (t == u"metronome") {
            metronome = tempo_metronome();
          } else {
            xml_.skipCurrentElement();
          }
        }
      } else if (nom == u"sound") {
        son();
      } else {
        xml_.skipCurrentElement();
      }
    }
    // Decided after the loop because the sound element follows the metronome mark. When both give
    // a tempo, the sound one wins and the mark is not noted as a second tempo.
    if (metronome > 0 && !son_vu_) noter_tempo(metronome);
    son_vu_ = false;
  }

  // Gives quarter notes a minute: a dotted quarter at 80 gives 120, as does a half note at 60. An
  // unknown unit gives 0, which direction() ignores.
  double tempo_metronome() {
    double unite = 0;
    double par_minute = 0;
    bool pointee = false;
    while (xml_.readNextStartElement()) {
      const auto t = xml_.name();
      if (t == u"beat-unit") {
        static const std::map<std::string, double> valeurs = {{"whole", 4},    {"half", 2},    {"quarter", 1},
                                                              {"eighth", 0.5}, {"16th", 0.25}, {"32nd", 0.125}};
        auto i = valeurs.find(texte());
        unite = i == valeurs.end() ? 0 : i->second;
      } else if (t == u"beat-unit-dot") {
        pointee = true;
        xml_.skipCurrentElement();
      } else if (t == u"per-minute") {
        par_minute = xml_.readElementText().trimmed().toDouble();
      } else {
        xml_.skipCurrentElement();
      }
    }
    if (pointee) unite *= 1.5;
    const double q = unite * par_minute;
    return std::isfinite(q) ? q : -1;
  }

  void noter_tempo(double t) {
    // Written as a negation so that NaN is refused too; the upper limit keeps the rounding within
    // an int.
    if (!(t > 0) || t > 1e6) return;
    const int arrondi = static_cast<int>(std::lround(t));
    // The first tempo met becomes the track's; later ones are only counted when they differ from
    // the one just before. 120, 90, 90, 120 makes two losses.
    if (tempo_ <= 0) {
      tempo_ = std::max(arrondi, 1);
      dernier_tempo_ = tempo_;
    } else if (arrondi != dernier_tempo_) {
      pertes_.ajouter(Perte::tempos);
      dernier_tempo_ = arrondi;
    }
  }

  void son() {
    const auto a = xml_.attributes();
    if (a.hasAttribute("tempo")) {
      son_vu_ = true;
      noter_tempo(a.value("tempo").toDouble());
    }
    // As with segno and coda, jumps are counted in the first part alone.
    if (premiere_partie_) {
      for (const char* saut : {"dacapo", "dalsegno", "tocoda", "fine", "segno", "coda"})
        if (a.hasAttribute(saut)) pertes_.ajouter(Perte::reprises);
    }
    xml_.skipCurrentElement();
  }

  // Walks through a measure with a time cursor: a note moves it forward, backup and forward
  // elements shift it, and a chord note leaves it in place. That is how voices written one after
  // the other end up side by side in time.
  void mesure(Partie& p) {
    premiere_partie_ = &p == &parties_.front();
    std::vector<NoteLue> notes;
    Fraction position;
    Fraction fin_mesure;
    Comptes& pertes = p.piste.pertes;
    Fraction dernier_debut;
    while (xml_.readNextStartElement()) {
      const auto nom = xml_.name();
      if (nom == u"attributes") {
        attributs(p);
      } else if (nom == u"note") {
        bool ignoree = false;
        NoteLue n = note(p, pertes, ignoree);
        if (ignoree) continue;
        if (notes.size() >= MAX_NOTES_MESURE) throw ErreurImport("trop de notes dans une mesure");
        if (n.accord) {
          // A chord note starts with the note before it, whose length has already moved the
          // cursor, so the start is kept apart.
          n.debut = dernier_debut;
        } else {
          n.debut = position;
          dernier_debut = position;
          position = position + n.duree;
        }
        if (fin_mesure < position) fin_mesure = position;
        notes.push_back(std::move(n));
      } else if (nom == u"backup" || nom == u"forward") {
        const bool recule = nom == u"backup";
        Fraction d;
        while (xml_.readNextStartElement()) {
          if (xml_.name() == u"duration")
            d = duree_lue(p);
          else
            xml_.skipCurrentElement();
        }
        // After a full 4/4 measure the cursor is at 64; a backup of 64 brings it to 0, where the
        // second voice begins.
        position = recule ? position - d : position + d;
        // A backup longer than what was read stops at the start of the measure, so no note gets a
        // negative time.
        if (position.num < 0) position = Fraction{};
        if (fin_mesure < position) fin_mesure = position;
      } else if (nom == u"direction") {
        direction(pertes);
      } else if (nom == u"sound") {
        son();
      } else if (nom == u"harmony" || nom == u"figured-bass") {
        pertes.ajouter(Perte::textes);
        xml_.skipCurrentElement();
      } else if (nom == u"barline") {
        while (xml_.readNextStartElement()) {
          const auto b = xml_.name();
          if (premiere_partie_ && (b == u"repeat" || (b == u"ending" && xml_.attributes().value("type") == u"start")))
            pertes_.ajouter(Perte::reprises);
          xml_.skipCurrentElement();
        }
      } else {
        xml_.skipCurrentElement();
      }
    }
    ++p.mesures_lues;
    // Tested after reading: the measures past the limit still have to be consumed, and changes of
    // settings in them are still applied.
    if (p.piste.mesures.size() >= MESURES_GARDEES) {
      pertes.ajouter(Perte::mesures_trop);
      return;
    }
    // Built once the measure is complete, so that a signature or tuning given in it is already in
    // place.
    p.piste.mesures.push_back(construire(p, notes));
  }

  // The staff that becomes the track: the one with a tuning (a TAB staff), else 1.
  static int portee_gardee(const Partie& p) {
    for (const auto& [numero, portee] : p.portees)
      if (!portee.accordage.empty()) return numero;
    return 1;
  }

  // Keeps one voice of one staff. The voice is that of the first note or rest written on the staff
  // and is chosen anew in each measure. When the staff has nothing in the measure, no beat is made
  // and the notes elsewhere count as lost.
  MesureSource construire(Partie& p, const std::vector<NoteLue>& notes) {
    MesureSource m;
    m.numerateur = p.numerateur;
    m.denominateur = p.denominateur;
    const int portee = portee_gardee(p);
    QString voix;
    bool voix_choisie = false;
    for (const NoteLue& n : notes) {
      if (n.portee == portee) {
        voix = n.voix;
        voix_choisie = true;
        break;
      }
    }
    // Starts and pitches of the kept notes. A multiset, because two strings can sound the same
    // pitch at once, and each has to match one note of the other staff.
    std::multiset<std::pair<std::pair<std::int64_t, std::int64_t>, int>> gardees;
    Fraction fin;
    for (const NoteLue& n : notes) {
      if (!voix_choisie || n.portee != portee || n.voix != voix) continue;
      if (!n.silence) gardees.insert({{n.debut.num, n.debut.den}, n.hauteur});
      // A chord note joins the beat already made and its own duration is not used. With no beat to
      // join, it starts one like any other note.
      if (n.accord && !m.temps.empty()) {
        if (!n.silence) m.temps.back().notes.push_back(note_source(n));
        continue;
      }
      // a gap that a <forward> left in the voice is a rest
      if (fin < n.debut) {
        TempsSource silence;
        // If the voice stopped at 16 and its next note starts at 32, a rest of 16 fills the gap;
        // without it all later notes would come too early.
        silence.duree = n.debut - fin;
        m.temps.push_back(silence);
      }
      TempsSource t;
      t.duree = n.duree;
      t.nolet = n.nolet;
      if (!n.silence) t.notes.push_back(note_source(n));
      m.temps.push_back(std::move(t));
      fin = n.debut + n.duree;
    }
    // Other voices and staves; a staff that repeats the kept one (standard notation
    // above its tablature) loses nothing.
    for (const NoteLue& n : notes) {
      if (voix_choisie && n.portee == portee && n.voix == voix) continue;
      if (n.silence) continue;
      auto i = gardees.find({{n.debut.num, n.debut.den}, n.hauteur});
      if (i != gardees.end())
        gardees.erase(i);
      else
        p.piste.pertes.ajouter(Perte::voix);
    }
    return m;
  }

  static NoteSource note_source(const NoteLue& n) {
    NoteSource s;
    s.corde = n.corde;
    s.frette = n.frette;
    s.hauteur = n.hauteur;
    s.morte = n.morte;
    s.liee = n.liee;
    return s;
  }

  // Settles whether the part is a tablature and, if so, its strings. It is one when the kept staff
  // has a tuning or when any note had a string number.
  void finir(Partie& p) {
    PisteSource& piste = p.piste;
    const int numero = portee_gardee(p);
    auto i = p.portees.find(numero);
    const bool tablature = i != p.portees.end() && !i->second.accordage.empty();
    if (i != p.portees.end() && i->second.capo) piste.pertes.ajouter(Perte::capo_ecrit);
    if (tablature || p.vu_technique) {
      piste.percussion = false;
      const Portee* portee = i != p.portees.end() ? &i->second : nullptr;
      int cordes = portee && portee->lignes > 0 ? portee->lignes : 6;
      if (portee && !portee->accordage.empty()) cordes = std::max(cordes, portee->accordage.rbegin()->first);
      piste.cordes = std::clamp(cordes, 1, 64);
      // staff lines count from the lowest; strings from the highest
      for (int c = 1; c <= piste.cordes; ++c) {
        const int ligne = piste.cordes + 1 - c;
        // Used where the file gives no tuning for the line: the standard one for six strings, then
        // a fourth lower for each further string, 35 for the seventh and 30 for the eighth.
        int h = c <= 6 ? ACCORDAGE_STANDARD[static_cast<std::size_t>(c - 1)] : 40 - 5 * (c - 6);
        if (portee) {
          auto a = portee->accordage.find(ligne);
          if (a != portee->accordage.end()) h = a->second;
        }
        piste.accordage.push_back(h);
      }
    } else {
      // No strings at all marks the track as one known by its pitches.
      piste.cordes = 0;
      // a pitched staff: strings are chosen from the pitches
      for (MesureSource& m : piste.mesures)
        for (TempsSource& t : m.temps)
          for (NoteSource& n : t.notes) n.corde = 0;
    }
    // Comes last so that a drum channel or drum sound prevails over the tablature case, which
    // clears the flag.
    if (p.canal_percussion) piste.percussion = true;
  }

  QXmlStreamReader xml_;
  // A deque, so that the reference mesure() holds and the address it compares with the first part
  // stay stable.
  std::deque<Partie> parties_;
  Comptes pertes_;
  int tempo_ = 0;
  int dernier_tempo_ = 0;
  bool titre_ = false;
  // Set by son() when it gives a tempo, read and cleared by direction().
  bool son_vu_ = false;
  bool premiere_partie_ = true;
};

}  // namespace

PartitionSource lire_musicxml(std::string_view octets) {
  // Checked here as well as when a file is loaded, because the bytes may come from elsewhere than
  // a file read by name.
  if (octets.size() > TAILLE_MAX_MUSICXML) throw ErreurImport("fichier MusicXML trop grand");
  Lecteur l(octets);
  return l.lire();
}

}  // namespace importation
