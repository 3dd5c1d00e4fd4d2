// The practice aids with the MIDI recorder: where the metronome's clicks fall, the
// count-in before the first strike, the loop over the measure, and plain playback
// untouched while they are off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "editor/commandes_edition.h"
#include "editor/entrees.h"
#include "editor/test_edition_outils.h"
#include "sound/metronome.h"
#include "sound/pratique.h"
#include "sound/sortie_enregistreur.h"

namespace {

TEST(PlacementDesClics, UnClicParNoireDepuisLeDebutDeLaMesure) {
  struct Cas {
    const char* nom;
    double longueur, debut, fin;
    std::vector<Clic> clics;
  };
  const Cas cas[] = {
      {"4/4 pleine", 64, 0, 64, {{0, true}, {16, false}, {32, false}, {48, false}}},
      {"incomplete : les temps qu'elle contient", 40, 0, 64, {{0, true}, {16, false}, {32, false}}},
      {"depassee : on compte encore", 80, 0, 80, {{0, true}, {16, false}, {32, false}, {48, false}, {64, false}}},
      {"la fin est exclue", 64, 0, 16, {{0, true}}},
      {"un temps au milieu de l'intervalle", 64, 15, 17, {{16, false}}},
      {"pas de temps entre deux", 64, 16.5, 17.5, {}},
      {"un temps a la fin d'une mesure courte n'existe pas", 32, 32, 33, {}},
      {"mesure vide", 0, 0, 64, {}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    EXPECT_EQ(clics_entre(c.longueur, c.debut, c.fin), c.clics);
  }
}

TEST(PlacementDesClics, MesureEtDebutDesPaquets) {
  Cmesure mesure;
  for (const char* code : {"C.", "B", "C."}) mesure.ajouterPaquet(code);
  EXPECT_EQ(clics_mesure(mesure), (std::vector<Clic>{{0, true}, {16, false}, {32, false}, {48, false}}));
  EXPECT_EQ(debut_paquet(mesure, mesure.Get_Paquet(1)), 0);
  EXPECT_EQ(debut_paquet(mesure, mesure.Get_Paquet(3)), 44);
  EXPECT_EQ(debut_paquet(mesure, nullptr), 56);
}

TEST(PlacementDesClics, MessagesDUnClic) {
  // the standard kit again, then the wood block: high and loud on beat 1
  EXPECT_EQ(messages_clic(true).kit, 0x000000C9u);
  EXPECT_EQ(messages_clic(true).note, 0x007F4C99u);
  EXPECT_EQ(messages_clic(false).note, 0x005A4D99u);
  installer_sortie_enregistreur();
  midi_clic(true);
  EXPECT_TRUE(installer_sortie_enregistreur().messages.empty());  // closed: nothing sent
  SortieEnregistreur& ouverte = installer_sortie_enregistreur();
  midi_ouvrir();
  midi_clic(false);
  EXPECT_EQ(ouverte.messages, (std::vector<std::uint32_t>{messages_clic(false).kit, messages_clic(false).note}));
  midi_choisir_sortie(nullptr);
}

bool est_frappe(std::uint32_t m) { return m == (0xC0u | (27u << 8)); }  // instrument on channel 0
bool est_clic(std::uint32_t m) { return (m & 0xFFu) == 0x99u; }
bool accent(std::uint32_t m) { return ((m >> 8) & 0x7Fu) == NOTE_CLIC_ACCENT; }

class Pratique : public EditionTest {
 protected:
  void SetUp() override {
    EditionTest::SetUp();
    reinitialiser_pratique();
    aides_pratique = {};
    sortie = &installer_sortie_enregistreur();
    midi_ouvrir();
  }
  void TearDown() override {
    aides_pratique = {};
    reinitialiser_pratique();
    midi_choisir_sortie(nullptr);
    EditionTest::TearDown();
  }

  // What each tick sounds: tick 0 is the press of the space bar (after a tick while
  // stopped), then `tics` ticks of the timer, through the window's tick.
  struct Deroulement {
    std::vector<int> frappes;
    std::vector<std::pair<int, bool>> clics;  // tick, accented
    int arret = 0;                            // first tick not playing
    std::vector<Position> positions;          // the selection after each tick
  };
  Deroulement jouer(int tics, void (*tic)() = pas_pratique) {
    tic();
    sortie->messages.clear();
    touche_enfoncee(VK_SPACE, {});
    Deroulement d;
    for (int t = 0; t <= tics; ++t) {
      if (t > 0) tic();
      for (std::uint32_t m : sortie->messages) {
        if (est_frappe(m)) d.frappes.push_back(t);
        if (est_clic(m)) d.clics.push_back({t, accent(m)});
      }
      if (t > 0 && !en_lecture && d.arret == 0) d.arret = t;
      d.positions.push_back(position());
      sortie->messages.clear();
    }
    return d;
  }

  SortieEnregistreur* sortie = nullptr;
};

struct CasMetronome {
  const char* nom;
  std::vector<std::string> document;
  Position depart;
  std::vector<int> frappes;
  std::vector<std::pair<int, bool>> clics;
  int arret;
};

void PrintTo(const CasMetronome& c, std::ostream* os) { *os << c.nom; }

// A position x 64ths after the start sounds at tick x + 1: the start strikes between
// two ticks with compteur_lecture at 0, so its packet lasts one tick more.
const CasMetronome CAS_METRONOME[] = {
    {"mesures pleines : les clics tombent avec les noires",
     {"N N N N", "B"},
     {1, 1, 1},
     {0, 17, 33, 49, 65},
     {{0, true}, {17, false}, {33, false}, {49, false}, {65, true}, {81, false}},
     97},
    {"mesure incomplete : ses temps, puis le temps 1 de la suivante",
     {"C C N", "N"},
     {1, 1, 1},
     {0, 9, 17, 33},
     {{0, true}, {17, false}, {33, true}},
     49},
    {"les temps et non les paquets",
     {"C. B C.", "N"},
     {1, 1, 1},
     {0, 13, 45, 57},
     {{0, true}, {17, false}, {33, false}, {49, false}, {57, true}},
     73},
    {"mesure depassee : un cinquieme temps",
     {"R N"},
     {1, 1, 1},
     {0, 65},
     {{0, true}, {17, false}, {33, false}, {49, false}, {65, false}},
     81},
    {"depart au deuxieme temps",
     {"N N N N", "N"},
     {1, 2, 1},
     {0, 17, 33, 49},
     {{0, false}, {17, false}, {33, false}, {49, true}},
     65},
    {"depart entre deux temps", {"C C N N N"}, {1, 2, 1}, {0, 9, 25, 41}, {{9, false}, {25, false}, {41, false}}, 57},
};

class Metronome : public Pratique, public ::testing::WithParamInterface<CasMetronome> {};

TEST_P(Metronome, ClicsSurLesTemps) {
  const CasMetronome& c = GetParam();
  construire(c.document, c.depart);
  aides_pratique.metronome = true;
  const Deroulement d = jouer(c.arret + 20);
  EXPECT_EQ(d.frappes, c.frappes);
  EXPECT_EQ(d.clics, c.clics);
  EXPECT_EQ(d.arret, c.arret);
}

INSTANTIATE_TEST_SUITE_P(Lecture, Metronome, ::testing::ValuesIn(CAS_METRONOME));

TEST_F(Pratique, SansAideLaLectureEnvoieCeQuElleEnvoyait) {
  for (const auto& document : {std::vector<std::string>{"N N C C", "4. 4. B"}, {"R N", "C. B C."}}) {
    std::vector<std::uint32_t> envoyes[2];
    int i = 0;
    for (void (*tic)() : {pas_minuterie, pas_pratique}) {
      construire(document, {1, 1, 1});
      note_a({1, 1, 1})->Set_Texte("3");
      pas_minuterie();
      sortie->messages.clear();
      touche_enfoncee(VK_SPACE, {});
      for (int t = 0; t < 200; ++t) tic();
      envoyes[i++] = sortie->messages;
    }
    EXPECT_EQ(envoyes[0], envoyes[1]);
  }
}

TEST_F(Pratique, LeMetronomeSArreteAvecLaLecture) {
  construire({"N N N N"}, {1, 1, 1});
  aides_pratique.metronome = true;
  pas_pratique();
  touche_enfoncee(VK_SPACE, {});
  for (int t = 0; t < 20; ++t) pas_pratique();
  sortie->messages.clear();
  touche_enfoncee(VK_SPACE, {});  // stop
  pas_pratique();
  // the stopped ticks send what they always do: all-notes-off on the strings
  for (int t = 0; t < 40; ++t) pas_pratique();
  for (std::uint32_t m : sortie->messages) EXPECT_EQ(m & 0xFFF0u, 0x7BB0u) << std::hex << m;
}

// The window repaints after each strike, which takes a while on a large document:
// a click that falls with a strike is sent before that repaint, as the strike is.
class FenetreQuiCompte : public FenetreTest {
 public:
  explicit FenetreQuiCompte(const SortieEnregistreur& sortie) : sortie_(sortie) {}
  void repeindre() override {
    FenetreTest::repeindre();
    for (std::uint32_t m : sortie_.messages) clics_avant_repeint += est_clic(m);
  }
  int clics_avant_repeint = 0;

 private:
  const SortieEnregistreur& sortie_;
};

TEST_F(Pratique, LeClicDUnTempsPartAvecLaFrappeAvantLeRepeint) {
  construire({"N N", "N"}, {1, 1, 1});
  aides_pratique.metronome = true;
  FenetreQuiCompte compte(*sortie);
  pas_pratique();
  touche_enfoncee(VK_SPACE, {});
  for (int t = 1; t <= 16; ++t) pas_pratique();
  sortie->messages.clear();
  compte.clics_avant_repeint = 0;
  compte.repeints = 0;
  pas_pratique();  // the 17th tick strikes packet 2, on beat 2
  EXPECT_EQ(compte.repeints, 1);
  EXPECT_EQ(compte.clics_avant_repeint, 1);
  sortie->messages.clear();
  for (int t = 18; t <= 33; ++t) pas_pratique();  // the next measure's beat 1, accented
  EXPECT_EQ(std::count_if(sortie->messages.begin(), sortie->messages.end(), est_clic), 1);
  EXPECT_EQ(compte.clics_avant_repeint, 2);
  touche_enfoncee(VK_SPACE, {});
}

TEST_F(Pratique, DecompteUneMesureAvantLaPremiereFrappe) {
  construire({"N N"}, {1, 1, 3});
  aides_pratique.decompte = true;
  const Deroulement d = jouer(120);
  EXPECT_EQ(d.clics, (std::vector<std::pair<int, bool>>{{0, true}, {16, false}, {32, false}, {48, false}}));
  EXPECT_EQ(d.frappes, (std::vector<int>{64, 80}));
  EXPECT_EQ(d.arret, 96);
  // the selection stays on the first packet during the count-in, Lecture down
  for (int t = 0; t < 64; ++t) EXPECT_EQ(d.positions[static_cast<std::size_t>(t)], (Position{1, 1, 3})) << t;
  EXPECT_EQ(d.positions[80], (Position{1, 2, 3}));
}

TEST_F(Pratique, DecompteLaLectureSuitLesTemps) {
  // from the middle of a beat the count-in ends where that packet falls on the grid
  struct Cas {
    Position depart;
    std::vector<int> frappes;
    std::vector<std::pair<int, bool>> clics;
  };
  const Cas cas[] = {
      {{1, 2, 1},
       {64, 80, 96},
       {{0, true}, {16, false}, {32, false}, {48, false}, {64, false}, {80, false}, {96, false}}},
      {{1, 3, 1}, {56, 64, 80}, {{0, true}, {16, false}, {32, false}, {48, false}, {64, false}, {80, false}}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.depart.paquet);
    construire({"N N N N"}, c.depart);
    if (c.depart.paquet == 3) construire({"C C N N N"}, {1, 2, 1});
    aides_pratique.decompte = aides_pratique.metronome = true;
    const Deroulement d = jouer(100);
    std::vector<int> frappes(d.frappes.begin(), d.frappes.begin() + 3);
    EXPECT_EQ(frappes, c.frappes);
    std::vector<std::pair<int, bool>> clics(d.clics.begin(), d.clics.begin() + static_cast<long>(c.clics.size()));
    EXPECT_EQ(clics, c.clics);
    touche_enfoncee(VK_SPACE, {});
    pas_pratique();
  }
}

TEST_F(Pratique, StopPendantLeDecompte) {
  construire({"N N"}, {1, 1, 1});
  aides_pratique.decompte = true;
  pas_pratique();
  touche_enfoncee(VK_SPACE, {});
  EXPECT_TRUE(en_lecture);
  EXPECT_FALSE(fenetre.stop_enfonce());
  for (int t = 0; t < 20; ++t) pas_pratique();
  EXPECT_GT(decompte_restant(), 0);
  touche_enfoncee(VK_SPACE, {});
  EXPECT_FALSE(en_lecture);
  EXPECT_TRUE(fenetre.stop_enfonce());
  sortie->messages.clear();
  for (int t = 0; t < 100; ++t) pas_pratique();
  EXPECT_EQ(decompte_restant(), 0);
  EXPECT_EQ(std::count_if(sortie->messages.begin(), sortie->messages.end(), est_frappe), 0);
  EXPECT_EQ(std::count_if(sortie->messages.begin(), sortie->messages.end(), est_clic), 0);
  EXPECT_EQ(position(), (Position{1, 1, 1}));
}

TEST_F(Pratique, LectureEnCoursDeDecompteJoueTout) {
  construire({"N N"}, {1, 1, 1});
  aides_pratique.decompte = true;
  pas_pratique();
  touche_enfoncee(VK_SPACE, {});
  for (int t = 0; t < 10; ++t) pas_pratique();
  sortie->messages.clear();
  commande_lecture();  // the menu's Lecture: the packet is struck now
  EXPECT_EQ(std::count_if(sortie->messages.begin(), sortie->messages.end(), est_frappe), 1);
  EXPECT_EQ(decompte_restant(), 0);
}

TEST_F(Pratique, LaBoucleRejoueLaMesureDuDepart) {
  struct Cas {
    std::vector<std::string> document;
    Position depart;
    std::vector<int> frappes;
    int retour;  // the tick back on the first packet
  };
  const Cas cas[] = {
      {{"N N", "N"}, {1, 1, 2}, {0, 17, 33, 49, 65, 81, 97}, 33},
      {{"N", "N N"}, {2, 2, 4}, {0, 17, 33, 49, 65, 81, 97}, 17},  // the last measure: no stop at the track's end
      {{"B N/0"}, {1, 1, 1}, {0, 33, 65, 97}, 33},                 // a packet without notes is not played
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.document.front());
    construire(c.document, c.depart);
    aides_pratique.boucle = true;
    const Deroulement d = jouer(100);
    EXPECT_EQ(d.frappes, c.frappes);
    EXPECT_EQ(d.arret, 0);
    for (const Position& p : d.positions) EXPECT_EQ(p.mesure, c.depart.mesure);
    EXPECT_EQ(d.positions[static_cast<std::size_t>(c.retour)], (Position{c.depart.mesure, 1, c.depart.note}));
    touche_enfoncee(VK_SPACE, {});
    EXPECT_FALSE(en_lecture);
    pas_pratique();
  }
}

TEST_F(Pratique, BoucleEtMetronomeReprennentAuTempsUn) {
  construire({"N N N", "N"}, {1, 1, 1});
  aides_pratique.boucle = aides_pratique.metronome = true;
  const Deroulement d = jouer(100);
  EXPECT_EQ(d.clics, (std::vector<std::pair<int, bool>>{
                         {0, true}, {17, false}, {33, false}, {49, true}, {65, false}, {81, false}, {97, true}}));
}

}  // namespace
