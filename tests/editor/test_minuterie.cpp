// The playback timer's tick: when packets are struck, when playback stops, and what
// a tempo change or a stopped timer does.
#include <cstdint>
#include <string>
#include <vector>

#include "editor/entrees.h"
#include "sound/sortie_enregistreur.h"
#include "test_edition_outils.h"

namespace {

bool changement_programme(std::uint32_t m) { return (m & 0xF0u) == 0xC0u; }
bool coupure(std::uint32_t m) { return (m & 0xF0u) == 0xB0u && ((m >> 8) & 0xFFu) == 123u; }

// A strike sends the instrument on all sixteen channels first.
int frappes(const std::vector<std::uint32_t>& messages) {
  int n = 0;
  for (std::uint32_t m : messages) n += changement_programme(m) && (m & 0x0Fu) == 0;
  return n;
}

class Minuterie : public EditionTest {
 protected:
  void SetUp() override {
    EditionTest::SetUp();
    sortie = &installer_sortie_enregistreur();
    midi_ouvrir();
  }
  void TearDown() override {
    midi_choisir_sortie(nullptr);
    EditionTest::TearDown();
  }

  // A tick while stopped (compteur_lecture back to 0), then the space bar starts.
  void demarrer() {
    pas_minuterie();
    touche_enfoncee(VK_SPACE, {});
    ASSERT_TRUE(en_lecture);
  }

  // One tick; true when it struck a packet.
  bool tic() {
    const int avant = frappes(sortie->messages);
    pas_minuterie();
    return frappes(sortie->messages) > avant;
  }

  SortieEnregistreur* sortie = nullptr;
};

struct CasLecture {
  const char* nom;
  std::vector<std::string> document;
  std::vector<int> frappes;  // ticks after the start that strike, 0 for the start
  int arret;                 // tick at which playback stops
  Position fin;              // where the selection stays
};

void PrintTo(const CasLecture& cas, std::ostream* os) { *os << cas.nom; }

// After a start the next strike comes one tick later than after a timer strike:
// the start strikes with compteur_lecture at 0.
const CasLecture CAS[] = {
    {"noires : la 17e apres le depart puis toutes les 16", {"N N N"}, {0, 17, 33}, 49, {1, 3, 1}},
    {"croches pointees : toutes les 12", {"C. C. N"}, {0, 13, 25}, 41, {1, 3, 1}},
    {"quadruples croches : a chaque tic", {"4 4 4"}, {0, 2, 3}, 4, {1, 3, 1}},
    {"quadruples croches pointees : tous les 2 tics", {"4. 4. 4."}, {0, 3, 5}, 7, {1, 3, 1}},
    {"un seul paquet : arret au 17e tic sans seconde frappe", {"N"}, {0}, 17, {1, 1, 1}},
    {"une mesure incomplete n'arrete pas", {"N", "C"}, {0, 17}, 25, {2, 1, 1}},
    {"une mesure depassee n'arrete pas", {"R N", "N"}, {0, 65, 81}, 97, {2, 1, 1}},
};

class Deroulement : public Minuterie, public ::testing::WithParamInterface<CasLecture> {};

TEST_P(Deroulement, FrappesEtArret) {
  const CasLecture& cas = GetParam();
  construire(cas.document, {1, 1, 1});
  demarrer();
  std::vector<int> vues = {0};
  std::vector<int> repeintes;
  int arret = 0;
  for (int t = 1; t <= cas.arret + 3; ++t) {
    const int repeints = fenetre.repeints;
    if (tic()) vues.push_back(t);
    if (fenetre.repeints > repeints) repeintes.push_back(t);
    if (!en_lecture && arret == 0) arret = t;
  }
  EXPECT_EQ(vues, cas.frappes);
  EXPECT_EQ(arret, cas.arret);
  // The window is repainted at every strike and at the stop, and only then.
  std::vector<int> attendues(cas.frappes.begin() + 1, cas.frappes.end());
  attendues.push_back(cas.arret);
  EXPECT_EQ(repeintes, attendues);
  EXPECT_TRUE(fenetre.stop_enfonce());
  EXPECT_EQ(compteur_lecture, 0);
  EXPECT_EQ(position(), cas.fin);
  EXPECT_TRUE(messages.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Tics, Deroulement, ::testing::ValuesIn(CAS));

TEST_F(Minuterie, ArretEnFinDePisteCoupeLesCordesSansRejouer) {
  construire({"N"}, {1, 1, 1});
  note_a({1, 1, 1})->Set_Texte("3");
  demarrer();
  for (int t = 1; t <= 16; ++t) ASSERT_FALSE(tic()) << t;
  ASSERT_TRUE(en_lecture);
  sortie->messages.clear();
  EXPECT_FALSE(tic());  // 17th: the end of the track
  EXPECT_FALSE(en_lecture);
  EXPECT_TRUE(fenetre.stop_enfonce());
  std::vector<std::uint32_t> attendus;
  for (std::uint32_t canal = 0; canal < 6; ++canal) attendus.push_back(0xB0u | canal | (123u << 8));
  EXPECT_EQ(sortie->messages, attendus);

  // Every tick while stopped silences the strings again.
  sortie->messages.clear();
  EXPECT_FALSE(tic());
  EXPECT_EQ(sortie->messages, attendus);
}

TEST_F(Minuterie, ArreteLesTicsNeComptentPas) {
  construire({"N N"}, {1, 1, 1});
  compteur_lecture = 7;
  for (int t = 1; t <= 40; ++t) pas_minuterie();
  EXPECT_EQ(compteur_lecture, 0);
  EXPECT_EQ(position(), (Position{1, 1, 1}));
  EXPECT_EQ(frappes(sortie->messages), 0);
  EXPECT_EQ(fenetre.repeints, 0);
  for (std::uint32_t m : sortie->messages) EXPECT_TRUE(coupure(m)) << std::hex << m;
}

TEST_F(Minuterie, UnChangementDeTempoGardeLeCompte) {
  construire({"N N N"}, {1, 1, 1});
  demarrer();
  for (int t = 1; t <= 5; ++t) ASSERT_FALSE(tic());
  const int compte = compteur_lecture;
  fenetre.set_position_tempo(200);  // the track bar's change during playback
  EXPECT_EQ(tempo, 200);
  EXPECT_EQ(fenetre.intervalle_timer(), 19);  // 18.75 ms
  EXPECT_EQ(compteur_lecture, compte);
  EXPECT_TRUE(en_lecture);
  // Ticks count 64th notes whatever their length: the strike still comes at the 17th.
  for (int t = 6; t <= 16; ++t) ASSERT_FALSE(tic()) << t;
  EXPECT_TRUE(tic());
  EXPECT_EQ(position(), (Position{1, 2, 1}));
}

TEST_F(Minuterie, DeplacerLaSelectionDeplaceLaLecture) {
  construire({"N N N", "4 B"}, {1, 1, 1});
  demarrer();
  for (int t = 1; t <= 3; ++t) ASSERT_FALSE(tic());
  // A click or a key during playback: the next tick measures the new packet.
  placer({2, 1, 1});
  EXPECT_TRUE(tic());  // compteur_lecture 3 ≥ 1 for the "4"
  EXPECT_EQ(position(), (Position{2, 2, 1}));
}

}  // namespace
