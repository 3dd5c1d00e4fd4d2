// Long random sequences of commands with undo and redo among them, each command one
// history step as the window runs it. After every step: the selection is valid; a
// command that changed the document added exactly one step and one that changed
// nothing added none; an undo gives back the document of the point before and puts
// the selection where that step began, a redo the document after it and where it
// ended. At the end, undoing everything gives back the first document byte for byte,
// and redoing everything the last one.
#include <deque>
#include <functional>
#include <random>

#include "editor/commandes_edition.h"
#include "editor/historique_fenetre.h"
#include "editor/navigation.h"
#include "historique_outils.h"
#include "model/duree.h"
#include "sound/instruments.h"
#include "sound/lecture.h"

namespace {

int au_hasard(std::mt19937& g, int bas, int haut) { return std::uniform_int_distribution<int>(bas, haut)(g); }

std::string frette_au_hasard(std::mt19937& g) {
  const int t = au_hasard(g, 0, 9);
  if (t == 0) return "X";
  if (t < 3) return "";
  return std::to_string(au_hasard(g, 0, 29));
}

enum class Sorte { commande, annuler, retablir };

struct Operation {
  const char* nom;
  int poids;
  Sorte sorte;
  std::function<void(std::mt19937&)> faire;
};

const Operation OPERATIONS[] = {
    {"paquet_precedent", 5, Sorte::commande, [](auto&) { paquet_precedent(); }},
    {"paquet_suivant", 8, Sorte::commande, [](auto&) { paquet_suivant(); }},
    {"mesure_precedente", 2, Sorte::commande, [](auto&) { mesure_precedente(); }},
    {"mesure_suivante", 2, Sorte::commande, [](auto&) { mesure_suivante(); }},
    {"premiere_mesure", 1, Sorte::commande, [](auto&) { premiere_mesure(); }},
    {"derniere_mesure", 1, Sorte::commande, [](auto&) { derniere_mesure(); }},
    {"corde_suivante", 3, Sorte::commande, [](auto&) { corde_suivante(); }},
    {"commande_ajouter_mesure", 2, Sorte::commande, [](auto&) { commande_ajouter_mesure(); }},
    {"commande_ajouter_paquet", 3, Sorte::commande, [](auto&) { commande_ajouter_paquet(); }},
    {"commande_inserer_mesure", 2, Sorte::commande, [](auto&) { commande_inserer_mesure(); }},
    {"commande_inserer_paquet", 3, Sorte::commande, [](auto&) { commande_inserer_paquet(); }},
    {"commande_supprimer_mesure", 2, Sorte::commande, [](auto&) { commande_supprimer_mesure(); }},
    {"commande_supprimer", 5, Sorte::commande, [](auto&) { commande_supprimer(); }},
    {"supprimerPaquet", 1, Sorte::commande, [](auto&) { mesure_courante->supprimerPaquet(paquet_courant); }},
    {"effacerNotes", 2, Sorte::commande, [](auto&) { paquet_courant->effacerNotes(); }},
    {"dupliquer_paquet", 3, Sorte::commande, [](auto&) { dupliquer_paquet(); }},
    {"commande_augmenter_duree", 1, Sorte::commande, [](auto&) { commande_augmenter_duree(); }},
    {"commande_diminuer_duree", 1, Sorte::commande, [](auto&) { commande_diminuer_duree(); }},
    {"commande_pointe", 1, Sorte::commande, [](auto&) { commande_pointe(); }},
    {"commande_duree", 2, Sorte::commande,
     [](std::mt19937& g) {
       static const char* const lettres[] = {"4", "3", "2", "C", "N", "B", "R"};
       commande_duree(lettres[au_hasard(g, 0, 6)]);
     }},
    {"Set_Texte", 8, Sorte::commande, [](std::mt19937& g) { note_courante->Set_Texte(frette_au_hasard(g)); }},
    {"choisir_instrument", 1, Sorte::commande, [](std::mt19937& g) { choisir_instrument(au_hasard(g, 25, 28)); }},
    {"commande_lecture", 1, Sorte::commande, [](auto&) { commande_lecture(); }},
    {"pas de lecture", 3, Sorte::commande,
     [](auto&) {
       if (!en_lecture) return;
       paquet_suivant();
       if (en_lecture) lancer_lecture();
     }},
    {"commande_nouveau", 1, Sorte::commande, [](auto&) { commande_nouveau(); }},
    {"commande_fermer", 1, Sorte::commande, [](auto&) { commande_fermer(); }},
    {"annuler", 14, Sorte::annuler, [](auto&) { commande_annuler(); }},
    {"retablir", 7, Sorte::retablir, [](auto&) { commande_retablir(); }},
};

// Everything the document file holds, and the pitches.
std::string empreinte() {
  std::string e = std::to_string(tempo) + "|" + std::to_string(piste_1->Get_NbrCorde()) + "|" +
                  std::to_string(piste_1->instrument) + "|";
  for (int m = 1; m <= piste_1->Get_NbrMesure(); ++m) {
    const Cmesure* mesure = piste_1->Get_Mesure(m);
    e += "[";
    for (int p = 1; p <= mesure->Get_NbrPaquet(); ++p) {
      const CPaquet* paquet = mesure->Get_Paquet(p);
      e += paquet->Get_Duree() + "(";
      for (int n = 1; n <= paquet->Get_NbrNote(); ++n) {
        const Cnote* note = paquet->Get_Note(n);
        e += std::to_string(note->Get_Corde()) + ":" + note->Get_Texte() + ":" + std::to_string(note->Get_Hauteur()) +
             ",";
      }
      e += ")";
    }
    e += "]";
  }
  return e;
}

// As the other random test's documents: short, empty and over-full packets, measures
// without packets, unknown codes, near the capacities.
void document_au_hasard(std::mt19937& g, int sorte) {
  std::vector<std::string> mesures;
  if (sorte == 1) mesures.push_back(paquets("4", 62));
  if (sorte == 2) mesures = repeter("R", 993);
  const int nombre = au_hasard(g, 1, 6);
  for (int m = 0; m < nombre; ++m) {
    std::string mesure;
    const int nbr_paquets = au_hasard(g, 0, 9) == 0 ? 0 : au_hasard(g, 1, 5);
    for (int p = 0; p < nbr_paquets; ++p) {
      std::string code = au_hasard(g, 0, 19) == 0 ? "Z" : std::string(CODES_DUREE[au_hasard(g, 0, 13)]);
      const int t = au_hasard(g, 0, 19);
      const int notes = t < 13 ? 6 : t < 17 ? au_hasard(g, 1, 5) : t < 18 ? 0 : au_hasard(g, 7, 9);
      mesure += (p ? " " : "") + code + "/" + std::to_string(notes);
    }
    mesures.push_back(mesure);
  }
  mesures.push_back("N");
  construire(mesures, {static_cast<int>(mesures.size()), 1, 1});
  for (int m = 1; m <= piste_courante->Get_NbrMesure(); ++m) {
    Cmesure* mesure = piste_courante->Get_Mesure(m);
    for (int p = 1; p <= mesure->Get_NbrPaquet(); ++p) {
      CPaquet* paquet = mesure->Get_Paquet(p);
      for (int n = 1; n <= paquet->Get_NbrNote(); ++n) paquet->Get_Note(n)->Set_Texte(frette_au_hasard(g));
    }
  }
  for (int i = au_hasard(g, 0, 20); i > 0; --i) paquet_precedent();
  for (int i = au_hasard(g, 0, 5); i > 0; --i) corde_suivante();
}

// The operation that writes a fret, which a following one into the same note joins.
bool saisie(const std::string& nom) { return nom == "Set_Texte"; }

bool message_attendu(const std::string& m) {
  return m == "Cmesure.ajouterPaquet : Nbr maxi de paquet atteind" ||
         m == "Cpiste.ajouterMesure : Nbr maxi de mesure atteind";
}

class InvariantHistorique : public HistoriqueTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(InvariantHistorique, AnnulerToutRendLePremierDocument) {
  const unsigned graine = GetParam();
  std::mt19937 g(graine);
  document_au_hasard(g, static_cast<int>(graine % 3));
  historique_activer(true);
  messages.vider();
  const std::string premier = octets_document(dossier);

  int total = 0;
  for (const Operation& op : OPERATIONS) total += op.poids;
  // The document at each point of the history, and where each step began and ended.
  std::vector<std::string> etats{empreinte()};
  std::vector<Position> debuts{{}};
  std::vector<Position> fins{{}};
  std::deque<std::string> trace;

  for (int pas = 0; pas < 3000; ++pas) {
    int tirage = au_hasard(g, 1, total);
    const Operation* op = OPERATIONS;
    while (tirage > op->poids) tirage -= (op++)->poids;
    trace.push_back(std::to_string(pas) + ":" + op->nom);
    if (trace.size() > 30) trace.pop_front();
    std::string texte;
    for (const std::string& t : trace) texte += t + " ";
    SCOPED_TRACE(texte);

    const std::size_t avant = historique_position();
    const Position depart = position();
    commande([&] { op->faire(g); });
    const std::size_t apres = historique_position();
    const std::string document = empreinte();

    ASSERT_EQ(piste_courante, piste_1);
    const Position p = position();
    ASSERT_TRUE(p.mesure && p.paquet && p.note) << "the selection left the track at step " << pas;
    switch (op->sorte) {
      case Sorte::commande:
        if (apres == avant && document != etats[avant]) {
          // A second fret in the note just written: the last step takes it in.
          ASSERT_TRUE(avant > 0 && saisie(op->nom)) << "a change without a step at " << pas;
          etats.resize(apres + 1);
          debuts.resize(apres + 1);
          fins.resize(apres + 1);
          etats[apres] = document;
          fins[apres] = p;
        } else if (apres + 1 == avant) {
          // ... and gave the note its text back: no step left.
          ASSERT_TRUE(saisie(op->nom)) << "a step lost at " << pas;
          ASSERT_EQ(document, etats[apres]) << "step " << pas;
          etats.resize(apres + 1);
          debuts.resize(apres + 1);
          fins.resize(apres + 1);
        } else if (apres == avant) {
          ASSERT_EQ(document, etats[avant]);
        } else {
          ASSERT_EQ(apres, avant + 1) << "step " << pas;
          ASSERT_NE(document, etats[avant]) << "a step without a change at " << pas;
          etats.resize(apres);
          debuts.resize(apres);
          fins.resize(apres);
          etats.push_back(document);
          debuts.push_back(depart);
          fins.push_back(p);
        }
        break;
      case Sorte::annuler:
        ASSERT_EQ(apres, avant == 0 ? 0 : avant - 1);
        ASSERT_EQ(document, etats[apres]) << "undo at step " << pas;
        if (avant > 0) {
          ASSERT_EQ(p, debuts[avant]) << "undo at step " << pas;
        }
        break;
      case Sorte::retablir:
        ASSERT_EQ(apres, std::min(avant + 1, etats.size() - 1));
        ASSERT_EQ(document, etats[apres]) << "redo at step " << pas;
        if (apres > avant) {
          ASSERT_EQ(p, fins[apres]) << "redo at step " << pas;
        }
        break;
    }
    // Once playback ran off the end no note is marked until the selection moves; an
    // undo or redo always marks the note it selects.
    const std::vector<Position> marques = notes_marquees();
    if (!marques.empty() || (op->sorte != Sorte::commande && apres != avant)) {
      ASSERT_EQ(marques, std::vector<Position>{p}) << "step " << pas;
    }
    for (const std::string& m : messages.messages) ASSERT_TRUE(message_attendu(m)) << m << " at step " << pas;
    messages.vider();
  }

  while (historique_peut_annuler()) {
    const std::size_t avant = historique_position();
    const std::string libelle = historique_libelle_annuler();
    commande(commande_annuler);
    ASSERT_EQ(historique_position(), avant - 1) << "undo of " << libelle;
    ASSERT_EQ(empreinte(), etats[avant - 1]) << "undo of " << libelle;
  }
  EXPECT_EQ(empreinte(), etats.front());
  EXPECT_EQ(octets_document(dossier), premier);
  while (historique_peut_retablir()) commande(commande_retablir);
  EXPECT_EQ(empreinte(), etats.back());
  EXPECT_EQ(historique_position(), etats.size() - 1);
}

INSTANTIATE_TEST_SUITE_P(Graines, InvariantHistorique, ::testing::Range(1u, 16u));

}  // namespace
