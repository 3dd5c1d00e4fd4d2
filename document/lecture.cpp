#include "document/lecture.h"

#include <algorithm>
#include <memory>
#include <string_view>

#include "document/etat.h"
#include "platform/fenetre.h"
#include "platform/fichier_texte.h"
#include "platform/message.h"
#include "platform/texte.h"

namespace {
constexpr const char* MESSAGE_INVALIDE = "Erreur à l'ouverture : ce n'est pas un fichier valable";

bool est_blanc(char c) { return static_cast<unsigned char>(c) <= 32; }

// Stops the reading after its one message; never leaves lire_document.
struct ArretLecture {};

class Lecteur {
 public:
  explicit Lecteur(const std::string& nom) : fichier_(nom) {}

  // Reads on until the current line is the marker or the file ends; the current
  // line itself is tested first.
  void chercher(std::string_view marqueur) {
    while (ligne != marqueur && !fichier_.fin()) fichier_.lire_ligne(ligne);
  }

  // The next line. A line past the end means a truncated file or a missing marker:
  // one message, then the reading stops with what it has built.
  void suivante() {
    if (fichier_.fin()) {
      afficher_message(MESSAGE_INVALIDE);
      throw ArretLecture{};
    }
    fichier_.lire_ligne(ligne);
  }

  bool fin() const { return fichier_.fin(); }

  std::string ligne;

 private:
  FichierTexteLecture fichier_;
};

void lire_piste(Lecteur& l) {
  l.chercher("[TAB]");
  l.suivante();
  int ignore = 1;
  int t = tempo;
  lire_deux_entiers(l.ligne, ignore, t);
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
  lire_trois_entiers(l.ligne, cordes, nbr_mesures, instrument);
  // Every packet the editor makes holds one note per string, and a packet holds 12.
  if (cordes < 1 || cordes > MAX_NOTES) {
    afficher_message(MESSAGE_INVALIDE);
    return;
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
      return;
    }
    l.chercher("[MESURE]");
    l.suivante();
    lire_entier_et_mot(l.ligne, nbr_paquets, mot);
    Cmesure* mesure = piste->ajouterMesure();
    for (int ip = 0; ip < nbr_paquets; ++ip) {
      if (mesure->Get_NbrPaquet() == MAX_PAQUETS) {
        mesure->ajouterPaquet(code);  // shows the capacity message
        return;
      }
      l.chercher("[PAQUET]");
      l.suivante();
      lire_entier_et_mot(l.ligne, nbr_notes, code);
      CPaquet* paquet = mesure->ajouterPaquet(code);
      l.chercher("[NOTE]");
      for (int in = 0; in < nbr_notes; ++in) {
        l.suivante();
        lire_entier_et_mot(l.ligne, corde, texte);
        if (texte == "VIDE") texte.clear();
        paquet->ajouterNote(corde, texte);
      }
    }
  }
}
}  // namespace

void lire_document(const std::string& nom) {
  Lecteur l(nom);
  l.chercher("[ENTETE] TABLATURE");
  if (l.fin()) {
    afficher_message(MESSAGE_INVALIDE);
    return;
  }
  try {
    lire_piste(l);
  } catch (const ArretLecture&) {
  }
}

void extraire_mot(std::string& ligne, std::string& mot) {
  const std::size_t n = ligne.size();
  std::size_t i = 0;
  while (i < n && est_blanc(ligne[i])) ++i;
  // A line of spaces or control characters holds no value, as an empty line.
  if (i == n) {
    ligne.clear();
    afficher_message(MESSAGE_INVALIDE);
    return;
  }
  const std::size_t debut = i;
  while (i < n && !est_blanc(ligne[i])) ++i;
  mot.assign(ligne, debut, i - debut);
  while (i < n && est_blanc(ligne[i])) ++i;
  ligne.erase(0, i);
}

void lire_entier_et_mot(std::string& ligne, int& i, std::string& w) {
  std::string texte = std::to_string(i);
  extraire_mot(ligne, texte);
  extraire_mot(ligne, w);
  i = texte_vers_entier(texte);
}

void lire_deux_entiers(std::string& ligne, int& a, int& b) {
  std::string ta = std::to_string(a);
  std::string tb = std::to_string(b);
  extraire_mot(ligne, ta);
  extraire_mot(ligne, tb);
  a = texte_vers_entier(ta);
  b = texte_vers_entier(tb);
}

void lire_trois_entiers(std::string& ligne, int& a, int& b, int& c) {
  std::string ta = std::to_string(a);
  std::string tb = std::to_string(b);
  std::string tc = std::to_string(c);
  extraire_mot(ligne, ta);
  extraire_mot(ligne, tb);
  extraire_mot(ligne, tc);
  a = texte_vers_entier(ta);
  b = texte_vers_entier(tb);
  c = texte_vers_entier(tc);
}
