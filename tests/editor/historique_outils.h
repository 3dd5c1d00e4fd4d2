#pragma once
// Documents written as text for the undo tests, their bytes as Save writes them, and
// commands run inside one history step as the window runs them.
#include <sstream>
#include <string>
#include <vector>

#include "document/commandes_fichier.h"
#include "document/historique.h"
#include "support/dossier_temporaire.h"
#include "test_edition_outils.h"

// A document: measures of packets "CODE(t1,t2,...)", one text per note ("" empty),
// the packets of a measure separated by spaces: {"N(5,,,,,) C.(,,,,,)", "R(,,,,,X)"}.
struct Texte {
  std::vector<std::string> mesures;
  int tempo = 120;
  int instrument = 27;
};

inline Cpiste piste_de(const Texte& t) {
  Cpiste piste(6);
  piste.instrument = t.instrument;
  for (const std::string& mesure : t.mesures) {
    Cmesure* m = piste.ajouterMesure();
    std::istringstream mots(mesure);
    std::string mot;
    while (mots >> mot) {
      const auto ouvrante = mot.find('(');
      CPaquet* p = m->ajouterPaquet(mot.substr(0, ouvrante));
      const std::string notes = mot.substr(ouvrante + 1, mot.size() - ouvrante - 2);
      std::size_t debut = 0;
      int corde = 1;
      for (;;) {
        const auto virgule = notes.find(',', debut);
        p->ajouterNote(corde++, notes.substr(debut, virgule - debut));
        if (virgule == std::string::npos) break;
        debut = virgule + 1;
      }
    }
  }
  return piste;
}

// The bytes Save writes for the track at the tempo.
inline std::string octets_piste(const Cpiste& piste, int tempo_document, const DossierTemporaire& dossier) {
  const int ancien = tempo;
  tempo = tempo_document;
  const std::string f = dossier.fichier("octets.cvn");
  piste.enregistrer(f);
  tempo = ancien;
  return lire_octets(f);
}

inline std::string octets_texte(const Texte& t, const DossierTemporaire& dossier) {
  return octets_piste(piste_de(t), t.tempo, dossier);
}

// What Save would write now.
inline std::string octets_document(const DossierTemporaire& dossier) { return octets_piste(*piste_1, tempo, dossier); }

// One command, as the window's error handler runs it.
template <class F>
void commande(F&& f) {
  CommandeHistorique c;
  f();
}

// A fresh editing state with the history on.
class HistoriqueTest : public EditionTest {
 protected:
  void SetUp() override {
    EditionTest::SetUp();
    historique_activer(true);
  }
  void TearDown() override {
    historique_activer(false);
    EditionTest::TearDown();
  }

  // Opens the document as Open does and puts the selection at depart; the history
  // starts from it.
  void charger(const Texte& t, Position depart = {1, 1, 1}, const std::string& nom = "document.cvn") {
    const std::string f = dossier.ecrire(nom, octets_texte(t, dossier));
    nom_fichier = f;
    ouvrir_document(f);
    placer(depart);
    historique_activer(true);
    fenetre.repeints = 0;
    messages.vider();
  }

  DossierTemporaire dossier;
};
