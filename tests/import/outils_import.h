/*
 * Builds small import inputs in memory and turns a converted track back into text that a test can
 * compare. Gp3::fichier and partition_xml each return a whole file as a string for the matching
 * reader, with note_tab supplying measure contents for the second; ecrire_archive writes its
 * entries to disk instead. After conversion, decrire shows the packets and perte searches the
 * summary. Gp3 only appends, so the order of its calls is the order of the bytes.
 */
#pragma once
// Helpers of the import tests: a track told as text, small Guitar Pro 3 files built
// byte by byte, MusicXML scores written in a few lines, .mxl archives.
#include <zip.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "import/conversion.h"
#include "model/piste.h"

// Every measure as "N[0,,,,,] C[,3,,,,]": each packet's code, then its notes' texts
// by string.
inline std::vector<std::string> decrire(const Cpiste& piste) {
  // Measures, packets and notes are numbered from 1 but the returned vector from 0, so measure 1
  // is element 0. A note with an empty text leaves nothing between its commas: a quarter rest on
  // six strings reads N[,,,,,].
  std::vector<std::string> r;
  for (int m = 1; m <= piste.Get_NbrMesure(); ++m) {
    const Cmesure* mesure = piste.Get_Mesure(m);
    std::string t;
    for (int k = 1; k <= mesure->Get_NbrPaquet(); ++k) {
      const CPaquet* p = mesure->Get_Paquet(k);
      if (k > 1) t += ' ';
      t += p->Get_Duree() + "[";
      for (int n = 1; n <= p->Get_NbrNote(); ++n) t += (n > 1 ? "," : "") + p->Get_Note(n)->Get_Texte();
      t += "]";
    }
    r.push_back(t);
  }
  return r;
}

// Whether one of the summary's lines begins with debut.
inline bool perte(const importation::ResultatImport& r, const std::string& debut) {
  for (const std::string& l : r.pertes)
    if (l.rfind(debut, 0) == 0) return true;
  return false;
}

// ---- Guitar Pro 3, as its format is described ----

struct NoteGp {
  int corde = 1;
  int frette = 0;
  int type = 1;  // 1 normal, 2 tied, 3 dead
};
struct TempsGp {
  // Goes out as one signed byte, so -2 is written 0xFE.
  int duree = 0;  // -2 whole ... 0 quarter ... 4 64th
  bool pointe = false;
  int nolet = 0;
  bool silence = false;
  std::vector<NoteGp> notes;
};
struct PisteGp {
  std::string nom = "Guitare";
  // Open-string MIDI pitches from string 1 down, 64 being E4. Seven at most, since the file has
  // seven tuning slots.
  std::vector<int> accordage = {64, 59, 55, 50, 45, 40};
  int capo = 0;
  int canal = 1;
  bool batterie = false;
  // A track with fewer measures than there are signatures is filled with whole rests; measures
  // beyond the signatures are not written.
  std::vector<std::vector<TempsGp>> mesures;
};

class Gp3 {
 public:
  std::string o;
  std::size_t position_nombre_mesures = 0;

  void octet(int v) { o += static_cast<char>(v & 0xFF); }
  void entier(int v) {
    // Lowest byte first: 25 gives 19 00 00 00 in hex. The unsigned cast fills with zeros when a
    // negative value is shifted.
    for (int i = 0; i < 4; ++i) octet(static_cast<int>(static_cast<std::uint32_t>(v) >> (8 * i)));
  }
  void chaine(const std::string& s) {
    // The integer counts the length byte as well as the text: "abc" gives 4, then 3, then the
    // letters; an empty string gives 1, then 0.
    entier(static_cast<int>(s.size()) + 1);
    octet(static_cast<int>(s.size()));
    o += s;
  }
  void fixe(const std::string& s, std::size_t taille) {
    octet(static_cast<int>(s.size()));
    o += s;
    // The field takes taille + 1 bytes whatever the text. The text must not be longer than taille,
    // as the subtraction is unsigned.
    o += std::string(taille - s.size(), '\0');
  }

  // signatures: (numerator, denominator) of each measure; programme on channel 1.
  static std::string fichier(int tempo, const std::vector<PisteGp>& pistes,
                             const std::vector<std::pair<int, int>>& signatures, int programme = 25,
                             std::size_t* position_mesures = nullptr) {
    Gp3 g;
    g.fixe("FICHIER GUITAR PRO v3.00", 30);
    for (int i = 0; i < 8; ++i) g.chaine("");
    g.entier(0);  // notices
    g.octet(0);   // triplet feel
    g.entier(tempo);
    g.entier(0);  // key
    for (int c = 0; c < 64; ++c) {
      g.entier(c == 0 ? programme : 0);
      for (int k = 0; k < 8; ++k) g.octet(k == 0 ? 13 : k == 1 ? 8 : 0);
    }
    if (position_mesures) *position_mesures = g.o.size();
    g.entier(static_cast<int>(signatures.size()));
    g.entier(static_cast<int>(pistes.size()));
    // No real signature is 0/0, so the first measure writes both numbers. Later ones write only
    // what changes: 4/4 then 3/4 gives flags 0x03 with 4 and 4, then 0x01 with 3 alone.
    std::pair<int, int> avant = {0, 0};
    for (const auto& s : signatures) {
      int d = (s.first != avant.first ? 0x01 : 0) | (s.second != avant.second ? 0x02 : 0);
      g.octet(d);
      if (d & 0x01) g.octet(s.first);
      if (d & 0x02) g.octet(s.second);
      avant = s;
    }
    for (const PisteGp& p : pistes) {
      g.octet(p.batterie ? 1 : 0);
      g.fixe(p.nom, 40);
      g.entier(static_cast<int>(p.accordage.size()));
      for (int c = 0; c < 7; ++c) g.entier(c < static_cast<int>(p.accordage.size()) ? p.accordage[c] : 0);
      g.entier(1);
      g.entier(p.canal);
      g.entier(p.canal);
      g.entier(24);
      g.entier(p.capo);
      g.entier(0);
    }
    for (std::size_t m = 0; m < signatures.size(); ++m) {
      for (const PisteGp& p : pistes) {
        const std::vector<TempsGp> vide = {TempsGp{-2, false, 0, true, {}}};
        const std::vector<TempsGp>& temps = m < p.mesures.size() ? p.mesures[m] : vide;
        g.entier(static_cast<int>(temps.size()));
        for (const TempsGp& t : temps) {
          g.octet((t.pointe ? 0x01 : 0) | (t.nolet ? 0x20 : 0) | (t.silence ? 0x40 : 0));
          if (t.silence) g.octet(2);
          g.octet(t.duree);
          if (t.nolet) g.entier(t.nolet);
          int masque = 0;
          // String 1 is bit 6 and string 7 is bit 0, so strings 1 and 6 together give 0x42.
          for (const NoteGp& n : t.notes) masque |= 1 << (7 - n.corde);
          g.octet(masque);
          // The notes carry no string number, so they must follow the mask in string order,
          // however t.notes lists them. Give at most one note per string, or more notes are
          // written than the mask announces.
          for (int c = 1; c <= 7; ++c) {
            for (const NoteGp& n : t.notes) {
              if (n.corde != c) continue;
              g.octet(0x20);
              g.octet(n.type);
              g.octet(n.frette);
            }
          }
        }
      }
    }
    return g.o;
  }
};

// ---- MusicXML ----

// A partwise score of one part; mesures are the contents of each <measure>.
inline std::string partition_xml(const std::vector<std::string>& mesures, const std::string& liste_parties = "",
                                 const std::string& attributs = "<divisions>4</divisions>") {
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"3.1\"><part-list>";
  s += liste_parties.empty() ? "<score-part id=\"P1\"><part-name>Guitare</part-name></score-part>" : liste_parties;
  s += "</part-list><part id=\"P1\">";
  for (std::size_t i = 0; i < mesures.size(); ++i) {
    s += "<measure number=\"" + std::to_string(i + 1) + "\">";
    if (i == 0) s += "<attributes>" + attributs + "</attributes>";
    s += mesures[i] + "</measure>";
  }
  return s + "</part></score-partwise>\n";
}

// A note of a TAB staff: duration in divisions (4 a quarter), string and fret.
inline std::string note_tab(int duree, int corde, int frette, const std::string& plus = "", bool accord = false) {
  // The pitch is C4 whatever the string and fret. A chord note shares the start of the note before
  // it.
  return std::string("<note>") + (accord ? "<chord/>" : "") + "<pitch><step>C</step><octave>4</octave></pitch>" +
         "<duration>" + std::to_string(duree) + "</duration>" + plus + "<notations><technical><string>" +
         std::to_string(corde) + "</string><fret>" + std::to_string(frette) + "</fret></technical></notations></note>";
}

// ---- .mxl ----

// An archive holding the named entries (name, content); a missing folder fails.
inline bool ecrire_archive(const std::string& nom, const std::vector<std::pair<std::string, std::string>>& entrees) {
  int erreur = 0;
  zip_t* z = zip_open(nom.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erreur);
  if (!z) return false;
  for (const auto& [chemin, contenu] : entrees) {
    // The final 0 leaves the buffer with the caller: libzip reads it only at zip_close, so entrees
    // must stay alive and unchanged until then.
    zip_source_t* s = zip_source_buffer(z, contenu.data(), contenu.size(), 0);
    if (!s || zip_file_add(z, chemin.c_str(), s, ZIP_FL_OVERWRITE) < 0) {
      // The archive owns a source only once zip_file_add succeeds; after a failure it is still
      // ours to free.
      zip_source_free(s);
      zip_discard(z);
      return false;
    }
  }
  return zip_close(z) == 0;
}
