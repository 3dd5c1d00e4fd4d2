// Long random sequences of moves, edits and commands, checking the selection after
// every step: the four references exist and contain one another, and the current
// note is the one marked note (none only after playback ran off the end, until the
// selection moves).
#include <deque>
#include <random>

#include "editor/commandes_edition.h"
#include "editor/navigation.h"
#include "model/duree.h"
#include "sound/lecture.h"
#include "test_edition_outils.h"

namespace {

struct Operation {
  const char* nom;
  int poids;
  void (*faire)(std::mt19937&);
};

int au_hasard(std::mt19937& g, int bas, int haut) { return std::uniform_int_distribution<int>(bas, haut)(g); }

std::string frette_au_hasard(std::mt19937& g) {
  const int t = au_hasard(g, 0, 9);
  if (t == 0) return "X";
  if (t < 3) return "";
  return std::to_string(au_hasard(g, 0, 29));
}

void deplacer(void (*f)()) { f(); }

const Operation OPERATIONS[] = {
    {"premier_paquet", 2, [](std::mt19937&) { deplacer(premier_paquet); }},
    {"dernier_paquet", 2, [](std::mt19937&) { deplacer(dernier_paquet); }},
    {"paquet_precedent", 6, [](std::mt19937&) { deplacer(paquet_precedent); }},
    {"paquet_suivant", 8, [](std::mt19937&) { deplacer(paquet_suivant); }},
    {"premiere_mesure", 1, [](std::mt19937&) { deplacer(premiere_mesure); }},
    {"derniere_mesure", 1, [](std::mt19937&) { deplacer(derniere_mesure); }},
    {"mesure_precedente", 3, [](std::mt19937&) { deplacer(mesure_precedente); }},
    {"mesure_suivante", 3, [](std::mt19937&) { deplacer(mesure_suivante); }},
    {"corde_precedente", 3, [](std::mt19937&) { deplacer(corde_precedente); }},
    {"corde_suivante", 3, [](std::mt19937&) { deplacer(corde_suivante); }},
    {"commande_navigation", 1, [](std::mt19937&) { commande_navigation(paquet_suivant); }},
    {"commande_ajouter_mesure", 2, [](std::mt19937&) { commande_ajouter_mesure(); }},
    {"commande_ajouter_paquet", 3, [](std::mt19937&) { commande_ajouter_paquet(); }},
    {"commande_inserer_mesure", 2, [](std::mt19937&) { commande_inserer_mesure(); }},
    {"commande_inserer_paquet", 3, [](std::mt19937&) { commande_inserer_paquet(); }},
    {"commande_supprimer_mesure", 1, [](std::mt19937&) { commande_supprimer_mesure(); }},
    {"commande_supprimer", 5, [](std::mt19937&) { commande_supprimer(); }},
    // Also the measure's only packet, which the commands never remove this way.
    {"supprimerPaquet", 2, [](std::mt19937&) { mesure_courante->supprimerPaquet(paquet_courant); }},
    {"effacerNotes", 2, [](std::mt19937&) { paquet_courant->effacerNotes(); }},
    {"dupliquer_paquet", 3, [](std::mt19937&) { dupliquer_paquet(); }},
    {"commande_augmenter_duree", 1, [](std::mt19937&) { commande_augmenter_duree(); }},
    {"commande_diminuer_duree", 1, [](std::mt19937&) { commande_diminuer_duree(); }},
    {"commande_pointe", 1, [](std::mt19937&) { commande_pointe(); }},
    {"commande_duree", 2,
     [](std::mt19937& g) {
       static const char* const lettres[] = {"4", "3", "2", "C", "N", "B", "R"};
       commande_duree(lettres[au_hasard(g, 0, 6)]);
     }},
    {"Set_Texte", 6, [](std::mt19937& g) { note_courante->Set_Texte(frette_au_hasard(g)); }},
    {"verifier_mesures", 1, [](std::mt19937&) { verifier_mesures(); }},
    {"commande_lecture", 1, [](std::mt19937&) { commande_lecture(); }},
    {"commande_stop", 1, [](std::mt19937&) { commande_stop(); }},
    // What the playback timer does once a packet has lasted.
    {"pas de lecture", 6,
     [](std::mt19937&) {
       if (!en_lecture) return;
       paquet_suivant();
       if (en_lecture) lancer_lecture();
     }},
};

// A document as a file may bring it: packets with fewer (or more) notes than strings,
// packets without notes, measures without packets, unknown codes; some seeds start
// near the capacity of a measure or of the track.
void document_au_hasard(std::mt19937& g, int sorte) {
  std::vector<std::string> mesures;
  if (sorte == 1) mesures.push_back(paquets("4", 62));
  if (sorte == 2) mesures = repeter("R", 993);  // with at most seven more: 1000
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
  mesures.push_back("N");  // at least one note to start from
  construire(mesures, {static_cast<int>(mesures.size()), 1, 1});
  for (int m = 1; m <= piste_courante->Get_NbrMesure(); ++m) {
    Cmesure* mesure = piste_courante->Get_Mesure(m);
    for (int p = 1; p <= mesure->Get_NbrPaquet(); ++p) {
      CPaquet* paquet = mesure->Get_Paquet(p);
      for (int n = 1; n <= paquet->Get_NbrNote(); ++n) paquet->Get_Note(n)->Set_Texte(frette_au_hasard(g));
    }
  }
  // Start somewhere in the middle.
  for (int i = au_hasard(g, 0, 20); i > 0; --i) paquet_precedent();
  for (int i = au_hasard(g, 0, 5); i > 0; --i) corde_suivante();
}

bool message_attendu(const std::string& m) {
  return m == "Cmesure.ajouterPaquet : Nbr maxi de paquet atteind" ||
         m == "Cpiste.ajouterMesure : Nbr maxi de mesure atteind" || m == "Vérification validée" ||
         (m.rfind("La Mesure ", 0) == 0 && m.find(" n'est pas correcte.") != std::string::npos);
}

class Invariant : public EditionTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(Invariant, LaSelectionResteValide) {
  const unsigned graine = GetParam();
  std::mt19937 g(graine);
  document_au_hasard(g, static_cast<int>(graine % 3));
  verifier_selection_marquee();
  messages.vider();

  int total = 0;
  for (const Operation& op : OPERATIONS) total += op.poids;
  std::deque<std::string> historique;  // the last steps, for the failure message
  const Cnote* sans_marque = nullptr;  // the note left unmarked by the end of playback

  for (int pas = 0; pas < 3000; ++pas) {
    int tirage = au_hasard(g, 1, total);
    const Operation* op = OPERATIONS;
    while (tirage > op->poids) tirage -= (op++)->poids;
    historique.push_back(std::to_string(pas) + ":" + op->nom);
    if (historique.size() > 30) historique.pop_front();
    const bool jouait = en_lecture;
    op->faire(g);

    std::string trace;
    for (const std::string& h : historique) trace += h + " ";
    SCOPED_TRACE(trace);
    ASSERT_EQ(piste_courante, piste_1) << "step " << pas << " " << op->nom;
    const Position p = position();
    ASSERT_NE(p.mesure, 0) << "mesure_courante left the track at step " << pas << " " << op->nom;
    ASSERT_NE(p.paquet, 0) << "paquet_courant left its measure at step " << pas << " " << op->nom;
    ASSERT_NE(p.note, 0) << "note_courante left its packet at step " << pas << " " << op->nom;
    const std::vector<Position> marques = notes_marquees();
    // paquet_suivant (the tick's and the menu's) stops at the end of the track.
    const std::string nom = op->nom;
    const bool suivant = nom == "pas de lecture" || nom == "paquet_suivant" || nom == "commande_navigation";
    if (jouait && !en_lecture && suivant) sans_marque = note_courante;
    if (marques.empty() && sans_marque == note_courante) continue;
    sans_marque = nullptr;
    ASSERT_EQ(marques, std::vector<Position>{p}) << "step " << pas << " " << op->nom;
    for (const std::string& m : messages.messages) ASSERT_TRUE(message_attendu(m)) << m << " at step " << pas;
    messages.vider();
  }
}

INSTANTIATE_TEST_SUITE_P(Graines, Invariant, ::testing::Range(1u, 16u));

}  // namespace
