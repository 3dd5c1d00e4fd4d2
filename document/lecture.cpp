#include "document/lecture.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>
#include <optional>
#include <string_view>

#include "document/etat.h"
#include "platform/erreurs.h"
#include "platform/fenetre.h"
#include "platform/fichier_texte.h"
#include "platform/message.h"
#include "platform/texte.h"

namespace {
constexpr const char* MESSAGE_INVALIDE = "Erreur à l'ouverture : ce n'est pas un fichier valable";

bool est_blanc(char c) { return static_cast<unsigned char>(c) <= 32; }

// extraire_mot on a view of the line: the reader works on views into the file's
// text, without copying lines or shifting what is left of them.
bool extraire(std::string_view& ligne, std::string_view& mot) {
  const std::size_t n = ligne.size();
  std::size_t i = 0;
  while (i < n && est_blanc(ligne[i])) ++i;
  // A line of spaces or control characters holds no value, as an empty line.
  if (i == n) {
    ligne = {};
    afficher_message(MESSAGE_INVALIDE);
    return false;
  }
  const std::size_t debut = i;
  while (i < n && !est_blanc(ligne[i])) ++i;
  mot = ligne.substr(debut, i - debut);
  while (i < n && est_blanc(ligne[i])) ++i;
  ligne.remove_prefix(i);
  return true;
}

// An integer variable read from the line: a missing word leaves it as it was. The
// words of a line are all taken before any is converted.
struct Entier {
  int& valeur;
  std::string_view mot{};
  bool present = false;

  void extraire_de(std::string_view& ligne) { present = extraire(ligne, mot) || present; }
  void convertir() {
    if (present) valeur = texte_vers_entier(mot);
  }
};

void extraire_texte(std::string_view& ligne, std::string& mot) {
  std::string_view m;
  if (extraire(ligne, m)) mot.assign(m);
}

void entier_et_mot(std::string_view& ligne, int& i, std::string& w) {
  Entier e{i};
  e.extraire_de(ligne);
  extraire_texte(ligne, w);
  e.convertir();
}

void deux_entiers(std::string_view& ligne, int& a, int& b) {
  Entier ea{a}, eb{b};
  ea.extraire_de(ligne);
  eb.extraire_de(ligne);
  ea.convertir();
  eb.convertir();
}

void trois_entiers(std::string_view& ligne, int& a, int& b, int& c) {
  Entier ea{a}, eb{b}, ec{c};
  ea.extraire_de(ligne);
  eb.extraire_de(ligne);
  ec.extraire_de(ligne);
  ea.convertir();
  eb.convertir();
  ec.convertir();
}

// What a note's text or a packet's code may hold when read. The editor writes at
// most two characters ("29", "X", "N."); a file may bring longer words, kept whole
// up to this bound so that an odd text survives a save, and never so long that a
// message, a drawing or an export of it stalls.
constexpr std::size_t MOT_LU_MAX = 16;

// An integer and a word, as entier_et_mot, the word cut to the bound (and never
// copied whole).
void entier_et_mot_borne(std::string_view& ligne, int& i, std::string& w) {
  Entier e{i};
  e.extraire_de(ligne);
  std::string_view m;
  if (extraire(ligne, m)) w.assign(m.substr(0, MOT_LU_MAX));
  e.convertir();
}

// The text of a note read on a string. Past the bound, a fret that is an integer
// (leading zeros, a sign) becomes its number in decimal, which gives the same pitch,
// and one that is not fails as the whole word does; on a string without pitch,
// where nothing is converted, the text is cut.
std::string texte_note_lu(int corde, std::string_view mot) {
  if (mot.size() <= MOT_LU_MAX) return std::string(mot);
  if (hauteur_corde_a_vide(corde) >= 0) return std::to_string(texte_vers_entier(mot));
  return std::string(mot.substr(0, MOT_LU_MAX));
}

void note_lue(std::string_view& ligne, int& corde, std::string& texte) {
  Entier e{corde};
  e.extraire_de(ligne);
  std::string_view m;
  const bool present = extraire(ligne, m);
  e.convertir();
  if (present) texte = texte_note_lu(corde, m);
}

// Stops the reading after its one message; never leaves lire_document.
struct ArretLecture {};

class Lecteur {
 public:
  explicit Lecteur(FichierTexteLecture& fichier) : fichier_(fichier) {}

  // Reads on until the current line is the marker or the file ends; the current
  // line itself is tested first.
  void chercher(std::string_view marqueur) {
    while (ligne != marqueur && !fichier_.fin()) ligne = fichier_.lire_ligne_vue();
  }

  // The next line. A line past the end means a truncated file or a missing marker:
  // one message, then the reading stops with what it has built.
  void suivante() {
    if (fichier_.fin()) {
      afficher_message(MESSAGE_INVALIDE);
      throw ArretLecture{};
    }
    ligne = fichier_.lire_ligne_vue();
  }

  bool fin() const { return fichier_.fin(); }

  std::string_view ligne;

 private:
  FichierTexteLecture& fichier_;
};

// False when the file is refused or the reading had to stop before its end.
bool lire_piste(Lecteur& l) {
  l.chercher("[TAB]");
  l.suivante();
  int ignore = 1;
  const int tempo_avant = tempo;
  int t = tempo;
  deux_entiers(l.ligne, ignore, t);
  // The track bar's own bounds; also keeps the interval from dividing by zero.
  tempo = std::clamp(t, TEMPO_MIN, TEMPO_MAX);
  appliquer_intervalle_timer();
  if (Form1) Form1->set_position_tempo(tempo);

  l.chercher("[PISTE]");
  l.suivante();
  // Values for a track line without them: a new document's strings and instrument,
  // and nothing to read.
  int cordes = 6;
  int nbr_mesures = 0;
  int instrument = 27;
  trois_entiers(l.ligne, cordes, nbr_mesures, instrument);
  // Every packet the editor makes holds one note per string, and a packet holds 12.
  if (cordes < 1 || cordes > MAX_NOTES) {
    // A refused file changes nothing, its tempo included.
    tempo = tempo_avant;
    appliquer_intervalle_timer();
    if (Form1) Form1->set_position_tempo(tempo);
    afficher_message(MESSAGE_INVALIDE);
    return false;
  }
  auto piste = std::make_shared<Cpiste>(cordes);
  piste->instrument = instrument;
  piste_1 = piste;

  // The reader's variables live for the whole reading: a missing value keeps the
  // one read before it.
  int nbr_paquets = 0;
  int nbr_notes = 0;
  int corde = 1;
  std::string mot;
  std::string code = "N";
  std::string texte;
  for (int im = 0; im < nbr_mesures; ++im) {
    if (piste->Get_NbrMesure() == MAX_MESURES) {
      piste->ajouterMesure();  // shows the capacity message
      return false;
    }
    l.chercher("[MESURE]");
    l.suivante();
    entier_et_mot_borne(l.ligne, nbr_paquets, mot);
    Cmesure* mesure = piste->ajouterMesure();
    for (int ip = 0; ip < nbr_paquets; ++ip) {
      if (mesure->Get_NbrPaquet() == MAX_PAQUETS) {
        mesure->ajouterPaquet(code);  // shows the capacity message
        return false;
      }
      l.chercher("[PAQUET]");
      l.suivante();
      entier_et_mot_borne(l.ligne, nbr_notes, code);
      CPaquet* paquet = mesure->ajouterPaquet(code);
      l.chercher("[NOTE]");
      for (int in = 0; in < nbr_notes; ++in) {
        l.suivante();
        note_lue(l.ligne, corde, texte);
        if (texte == "VIDE") texte.clear();
        paquet->ajouterNote(corde, texte);
      }
    }
  }
  return true;
}
}  // namespace

bool lire_document(const std::string& nom) {
  std::optional<FichierTexteLecture> fichier;
  try {
    fichier.emplace(nom);
  } catch (const ErreurFichierTropGrand&) {
    // No document is that large: refused as a file that is not one.
    afficher_message(MESSAGE_INVALIDE);
    return false;
  }
  Lecteur l(*fichier);
  l.chercher("[ENTETE] TABLATURE");
  if (l.fin()) {
    afficher_message(MESSAGE_INVALIDE);
    return false;
  }
  try {
    return lire_piste(l);
  } catch (const ArretLecture&) {
    return false;
  } catch (const std::bad_alloc&) {
    // The track read so far stays; the error ends the reading as a failure of the
    // platform does.
    throw ErreurES(texte_erreur_es(ENOMEM), nom);
  }
}

// The public forms take the words off the front of the line itself, also when a
// conversion then fails.
namespace {
template <typename F>
void sur_la_ligne(std::string& ligne, F lire) {
  std::string_view reste = ligne;
  try {
    lire(reste);
  } catch (...) {
    ligne.erase(0, ligne.size() - reste.size());
    throw;
  }
  ligne.erase(0, ligne.size() - reste.size());
}
}  // namespace

void extraire_mot(std::string& ligne, std::string& mot) {
  sur_la_ligne(ligne, [&](std::string_view& l) { extraire_texte(l, mot); });
}

void lire_entier_et_mot(std::string& ligne, int& i, std::string& w) {
  sur_la_ligne(ligne, [&](std::string_view& l) { entier_et_mot(l, i, w); });
}

void lire_deux_entiers(std::string& ligne, int& a, int& b) {
  sur_la_ligne(ligne, [&](std::string_view& l) { deux_entiers(l, a, b); });
}

void lire_trois_entiers(std::string& ligne, int& a, int& b, int& c) {
  sur_la_ligne(ligne, [&](std::string_view& l) { trois_entiers(l, a, b, c); });
}
