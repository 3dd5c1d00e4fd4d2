/*
 * Turns a document into MusicXML text, built line by line in memory and then handed to the file
 * writer in one piece. The track is first flattened into playback steps; consecutive steps with
 * the same measure number form one measure, and each step becomes a note, a chord or a rest. The
 * first measure also carries the tuning, time signature and tempo. The MusicXML schema fixes the
 * order of elements inside a note, so the helpers run in that order: chord mark, pitch or rest,
 * duration, notehead, notations.
 */
#include "export/musicxml.h"

#include <QString>
#include <array>
#include <cstdint>

#include "model/duree.h"
#include "model/note.h"
#include "model/piste.h"
#include "platform/fichier_texte.h"
#include "sound/LittleMidi.h"
#include "sound/evenements.h"

namespace {
static_assert(DIVISIONS_MUSICXML == UNITES_PAR_NOIRE, "durations are written in the event list's units");

// Works byte by byte, which is sound in UTF-8: every byte of a multibyte character is 0x80 or
// above and cannot match a markup character. Invalid sequences have already become replacement
// characters by then.
std::string echapper(const std::string& texte) {
  // File names may hold any bytes: keep the text well-formed UTF-8.
  const std::string utf8 = QString::fromUtf8(texte.data(), static_cast<qsizetype>(texte.size())).toUtf8().toStdString();
  std::string r;
  for (char c : utf8) {
    switch (c) {
      case '&':
        r += "&amp;";
        break;
      case '<':
        r += "&lt;";
        break;
      case '>':
        r += "&gt;";
        break;
      case '"':
        r += "&quot;";
        break;
      // The cast matters where char is signed: bytes from 0x80 up would be negative, pass the test
      // below 0x20 and turn accented letters into spaces. Line breaks become spaces too; tabs
      // stay.
      default:
        // XML 1.0 has no place for control characters.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
          r += ' ';
        } else {
          r += c;
        }
    }
  }
  return r;
}

// A pitch as MusicXML spells it: a letter, semitones added to it (0 or 1 here), and an octave in
// which MIDI 60 is C4.
struct Hauteur {
  char step;
  int alter;
  int octave;
};

// Sharps, as a guitarist reads frets.
Hauteur hauteur_de(int midi) {
  static constexpr std::array<std::pair<char, int>, 12> noms = {{{'C', 0},
                                                                 {'C', 1},
                                                                 {'D', 0},
                                                                 {'D', 1},
                                                                 {'E', 0},
                                                                 {'F', 0},
                                                                 {'F', 1},
                                                                 {'G', 0},
                                                                 {'G', 1},
                                                                 {'A', 0},
                                                                 {'A', 1},
                                                                 {'B', 0}}};
  // The pitch must not be negative, since a negative remainder would become a huge index. Example:
  // 61 gives remainder 1, so C with alter 1, and 61 / 12 - 1 = 4, so C sharp 4.
  const auto& n = noms[static_cast<std::size_t>(midi % 12)];
  return {n.first, n.second, midi / 12 - 1};
}

// The note type of a code, and whether it is dotted; an unknown code plays as a
// 64th note, as in playback.
std::pair<const char*, bool> type_de(const std::string& code) {
  static constexpr std::array<const char*, 7> types = {"64th", "32nd", "16th", "eighth", "quarter", "half", "whole"};
  const int p = position_code(code);
  // Codes go in pairs, plain then dotted, from position 1: 9 gives index 4, a plain quarter, and
  // 10 gives index 4 again, dotted. Position 0 needs its own case, as the parity test would give
  // it a dot.
  if (p == 0) return {"64th", false};
  return {types[static_cast<std::size_t>((p - 1) / 2)], p % 2 == 0};
}

class Ecrivain {
 public:
  void ligne(int retrait, const std::string& texte) {
    texte_.append(static_cast<std::size_t>(2 * retrait), ' ');
    texte_ += texte;
    texte_ += '\n';
  }
  std::string& texte() { return texte_; }

 private:
  std::string texte_;
};

void ecrire_hauteur(Ecrivain& e, int midi) {
  const Hauteur h = hauteur_de(midi);
  std::string p = "<pitch><step>";
  p += h.step;
  p += "</step>";
  if (h.alter) p += "<alter>" + std::to_string(h.alter) + "</alter>";
  p += "<octave>" + std::to_string(h.octave) + "</octave></pitch>";
  e.ligne(4, p);
}

// The duration counts divisions, 32 to a quarter, so a plain eighth lasts 16. Players follow this
// number; type and dot only set how the note is drawn.
void ecrire_duree(Ecrivain& e, const PasLecture& l) {
  const auto [type, pointe] = type_de(l.p->Get_Duree());
  e.ligne(4, "<duration>" + std::to_string(l.duree) + "</duration>");
  e.ligne(4, "<voice>1</voice>");
  e.ligne(4, std::string("<type>") + type + "</type>");
  if (pointe) e.ligne(4, "<dot/>");
}

// The notes of a packet that can be written: those playback strikes with a pitch,
// and the dead notes, on strings that have a tuning.
std::vector<const Cnote*> notes_ecrites(const CPaquet& p) {
  // The pointers refer to notes owned by the packet and are valid no longer than it is. An empty
  // result makes the caller write a rest.
  std::vector<const Cnote*> notes;
  // Notes are numbered from 1, and at most six are read.
  const int n = std::min(6, p.Get_NbrNote());
  for (int i = 1; i <= n; ++i) {
    const Cnote* note = p.Get_Note(i);
    const std::string& t = note->Get_Texte();
    if (t.empty()) continue;
    if (t == "X" ? hauteur_corde_a_vide(note->Get_Corde()) >= 0 : note->Get_Hauteur() < SANS_HAUTEUR)
      notes.push_back(note);
  }
  return notes;
}

void ecrire_paquet(Ecrivain& e, const PasLecture& l) {
  const std::vector<const Cnote*> notes = notes_ecrites(*l.p);
  // The rest keeps the packet's full duration, so what follows still starts on time.
  if (notes.empty()) {
    e.ligne(3, "<note>");
    e.ligne(4, "<rest/>");
    ecrire_duree(e, l);
    e.ligne(3, "</note>");
    return;
  }
  bool premiere = true;
  for (const Cnote* note : notes) {
    const bool morte = note->Get_Texte() == "X";
    e.ligne(3, "<note>");
    // Marks a note as starting together with the one before. Without it the notes of a chord would
    // follow each other and lengthen the measure.
    if (!premiere) e.ligne(4, "<chord/>");
    premiere = false;
    // A dead note stands on its open string, drawn as an X.
    ecrire_hauteur(e, morte ? hauteur_corde_a_vide(note->Get_Corde()) : note->Get_Hauteur());
    ecrire_duree(e, l);
    if (morte) e.ligne(4, "<notehead>x</notehead>");
    e.ligne(4, "<notations>");
    e.ligne(5, "<technical>");
    e.ligne(6, "<string>" + std::to_string(note->Get_Corde()) + "</string>");
    // The fret is the distance in semitones from the open string: pitch 67 on a string tuned to 64
    // is fret 3.
    e.ligne(6, "<fret>" + std::to_string(morte ? 0 : note->Get_Hauteur() - hauteur_corde_a_vide(note->Get_Corde())) +
                   "</fret>");
    e.ligne(5, "</technical>");
    e.ligne(4, "</notations>");
    e.ligne(3, "</note>");
  }
}

void ecrire_attributs(Ecrivain& e, const DocumentExporte& d) {
  const int cordes = d.piste.Get_NbrCorde();
  e.ligne(3, "<attributes>");
  e.ligne(4, "<divisions>" + std::to_string(DIVISIONS_MUSICXML) + "</divisions>");
  e.ligne(4, "<key><fifths>0</fifths></key>");
  e.ligne(4, "<time><beats>4</beats><beat-type>4</beat-type></time>");
  e.ligne(4, "<clef><sign>TAB</sign><line>5</line></clef>");
  e.ligne(4, "<staff-details>");
  e.ligne(5, "<staff-lines>" + std::to_string(cordes) + "</staff-lines>");
  // Line 1 is the lowest string, the track's last.
  for (int ligne = 1; ligne <= cordes; ++ligne) {
    const int a_vide = hauteur_corde_a_vide(cordes + 1 - ligne);
    if (a_vide < 0) continue;
    const Hauteur h = hauteur_de(a_vide);
    std::string t = "<staff-tuning line=\"" + std::to_string(ligne) + "\"><tuning-step>";
    t += h.step;
    t += "</tuning-step>";
    if (h.alter) t += "<tuning-alter>" + std::to_string(h.alter) + "</tuning-alter>";
    t += "<tuning-octave>" + std::to_string(h.octave) + "</tuning-octave></staff-tuning>";
    e.ligne(5, t);
  }
  e.ligne(4, "</staff-details>");
  e.ligne(3, "</attributes>");
  // The tempo is written twice: the metronome mark is what a reader sees, the sound element what a
  // player obeys.
  const std::string t = std::to_string(d.tempo);
  e.ligne(3, "<direction placement=\"above\">");
  e.ligne(4, "<direction-type>");
  e.ligne(5, "<metronome><beat-unit>quarter</beat-unit><per-minute>" + t + "</per-minute></metronome>");
  e.ligne(4, "</direction-type>");
  e.ligne(4, "<sound tempo=\"" + t + "\"/>");
  e.ligne(3, "</direction>");
}
}  // namespace

std::string texte_musicxml(const DocumentExporte& d) {
  Ecrivain e;
  e.ligne(0, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>");
  e.ligne(0,
          "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 4.0 Partwise//EN\" "
          "\"http://www.musicxml.org/dtds/partwise.dtd\">");
  e.ligne(0, "<score-partwise version=\"4.0\">");
  e.ligne(1, "<work><work-title>" + echapper(d.titre) + "</work-title></work>");
  e.ligne(1, "<identification><encoding><software>Corvane</software></encoding></identification>");

  std::string famille, instrument;
  // Only the low byte holds the program. Values from 128 up are no MIDI program, so the instrument
  // entries are left out for them.
  const int programme = d.piste.instrument & 0xFF;
  nom_instrument(static_cast<std::uint8_t>(programme), famille, instrument);
  e.ligne(1, "<part-list>");
  e.ligne(2, "<score-part id=\"P1\">");
  e.ligne(3, "<part-name>" + echapper(instrument.empty() ? "Guitare" : instrument) + "</part-name>");
  if (programme < 128) {
    e.ligne(3, "<score-instrument id=\"P1-I1\"><instrument-name>" + echapper(instrument) +
                   "</instrument-name></score-instrument>");
    // MusicXML counts programs from 1 where MIDI counts from 0: program 24 is written 25.
    e.ligne(3, "<midi-instrument id=\"P1-I1\"><midi-channel>1</midi-channel><midi-program>" +
                   std::to_string(programme + 1) + "</midi-program></midi-instrument>");
  }
  e.ligne(2, "</score-part>");
  e.ligne(1, "</part-list>");

  e.ligne(1, "<part id=\"P1\">");
  const std::vector<PasLecture> pas = parcours_lecture(d.piste);
  // A measure holds what its packets last, short or long: MusicXML takes a measure
  // of any length, and the time signature stays 4/4.
  bool premiere = true;
  // The inner loop does the advancing. It takes at least the step that gave the measure number, so
  // the outer loop ends.
  for (std::size_t i = 0; i < pas.size();) {
    const int mesure = pas[i].mesure;
    e.ligne(2, "<measure number=\"" + std::to_string(mesure) + "\">");
    if (premiere) ecrire_attributs(e, d);
    premiere = false;
    for (; i < pas.size() && pas[i].mesure == mesure; ++i) ecrire_paquet(e, pas[i]);
    // Running out of steps is what identifies the last measure, which closes with the final
    // barline.
    if (i == pas.size()) e.ligne(3, "<barline location=\"right\"><bar-style>light-heavy</bar-style></barline>");
    e.ligne(2, "</measure>");
  }
  if (premiere) {
    // Nothing to play: one empty measure keeps the part valid.
    e.ligne(2, "<measure number=\"1\">");
    ecrire_attributs(e, d);
    e.ligne(2, "</measure>");
  }
  e.ligne(1, "</part>");
  e.ligne(0, "</score-partwise>");
  // The accessor returns a reference, so without the move the whole text would be copied.
  return std::move(e.texte());
}

// The text is complete before the file writer is called, so a failure while building it does not
// touch the file.
void ecrire_musicxml(const DocumentExporte& document, const std::string& nom_fichier) {
  ecrire_fichier(nom_fichier, texte_musicxml(document));
}
