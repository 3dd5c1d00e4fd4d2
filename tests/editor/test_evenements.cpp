// The event list of a track (what sounds when): playback's walk, what each packet
// sounds, and the live timer striking at the times and with the notes it gives.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "editor/commandes_edition.h"
#include "editor/entrees.h"
#include "sound/evenements.h"
#include "sound/sortie_enregistreur.h"
#include "test_edition_outils.h"

namespace {

using Type = EvenementSon::Type;

}  // namespace

// Read in a failure: time, kind, channel, value, velocity.
void PrintTo(const EvenementSon& e, std::ostream* os) {
  *os << "{" << e.temps << " " << static_cast<int>(e.type) << " c" << int(e.canal) << " " << int(e.valeur) << " v"
      << int(e.velocite) << "}";
}

namespace {

TEST(EvenementsSon, UnitesEtTicsDeChaqueCode) {
  struct Cas {
    const char* code;
    std::int64_t unites;
    int ticks;
  };
  // Half 64ths for the files; whole timer ticks for playback, which holds a
  // dotted 64th for two and an unknown code for one.
  const Cas cas[] = {{"4", 2, 1},    {"4.", 3, 2},    {"3", 4, 2},   {"3.", 6, 3},   {"2", 8, 4},   {"2.", 12, 6},
                     {"C", 16, 8},   {"C.", 24, 12},  {"N", 32, 16}, {"N.", 48, 24}, {"B", 64, 32}, {"B.", 96, 48},
                     {"R", 128, 64}, {"R.", 192, 96}, {"Z", 2, 1},   {"", 2, 1},     {"n", 2, 1}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(unites_code(c.code), c.unites);
    EXPECT_EQ(ticks_code(c.code), c.ticks);
  }
}

class Evenements : public EditionTest {};

TEST_F(Evenements, LeParcoursPasseCeQueLaLecturePasse) {
  // A measure without packets and a packet without notes take no time.
  construire({"N C", "", "N/0 C.", "4. Z"});
  struct Attendu {
    int mesure, paquet;
    std::int64_t debut, duree;
  };
  const std::vector<Attendu> attendus = {{1, 1, 0, 32}, {1, 2, 32, 16}, {3, 2, 48, 24}, {4, 1, 72, 3}, {4, 2, 75, 2}};
  const auto pas = parcours_lecture(*piste_1);
  ASSERT_EQ(pas.size(), attendus.size());
  for (std::size_t i = 0; i < pas.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pas[i].mesure, attendus[i].mesure);
    EXPECT_EQ(pas[i].paquet, attendus[i].paquet);
    EXPECT_EQ(pas[i].p, piste_1->Get_Mesure(attendus[i].mesure)->Get_Paquet(attendus[i].paquet));
    EXPECT_EQ(pas[i].debut, attendus[i].debut);
    EXPECT_EQ(pas[i].duree, attendus[i].duree);
  }
  EXPECT_EQ(evenements_son(*piste_1).duree, 77);
}

std::vector<EvenementSon> couper(std::int64_t t) {
  std::vector<EvenementSon> v;
  for (std::uint8_t c = 0; c < 6; ++c) v.push_back({t, Type::couper_notes, c, 0, 0});
  return v;
}

std::vector<EvenementSon> programmes(std::uint8_t p) {
  std::vector<EvenementSon> v;
  for (std::uint8_t c = 0; c < 6; ++c) v.push_back({0, Type::programme, c, p, 0});
  return v;
}

std::vector<EvenementSon> operator+(std::vector<EvenementSon> a, const std::vector<EvenementSon>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(Evenements, CeQueSonneChaquePaquet) {
  construire({"N C N", "B/8"});
  note_a({1, 1, 1})->Set_Texte("0");
  note_a({1, 1, 6})->Set_Texte("3");
  // the rest: packet 2 stays empty
  note_a({1, 3, 6})->Set_Texte("X");  // a dead note strikes nothing
  note_a({1, 3, 5})->Set_Texte("5");
  note_a({1, 3, 1})->Set_Texte("30");  // no pitch: nothing
  note_a({2, 1, 2})->Set_Texte("12");
  // Past the sixth note playback strikes nothing, even with a pitch.
  note_a({2, 1, 7})->Set_Corde(2);
  note_a({2, 1, 7})->Set_Texte("5");
  ASSERT_EQ(note_a({2, 1, 7})->Get_Hauteur(), 64);
  piste_1->instrument = 29;

  const std::vector<EvenementSon> attendus =
      programmes(29) + couper(0) + std::vector<EvenementSon>{{0, Type::note, 0, 64, 127}, {0, Type::note, 5, 43, 127}} +
      std::vector<EvenementSon>{{32, Type::fin_note, 0, 64, 0}, {32, Type::fin_note, 5, 43, 0}} + couper(32) +
      couper(48) + std::vector<EvenementSon>{{48, Type::note, 4, 50, 127}, {80, Type::fin_note, 4, 50, 0}} +
      couper(80) + std::vector<EvenementSon>{{80, Type::note, 1, 71, 127}, {144, Type::fin_note, 1, 71, 0}} +
      couper(144);
  const ListeSon son = evenements_son(*piste_1);
  EXPECT_EQ(son.evenements, attendus);
  EXPECT_EQ(son.duree, 144);
}

TEST_F(Evenements, InstrumentParSesHuitBitsDuBas) {
  construire({"N"});
  for (auto [instrument, programme] : {std::pair{0, 0}, {127, 127}, {256 + 27, 27}, {128, -1}, {200, -1}, {-1, -1}}) {
    SCOPED_TRACE(instrument);
    piste_1->instrument = instrument;
    const ListeSon son = evenements_son(*piste_1);
    std::set<int> vus;
    for (const EvenementSon& e : son.evenements)
      if (e.type == Type::programme) vus.insert(e.valeur);
    EXPECT_EQ(vus, programme < 0 ? std::set<int>{} : std::set<int>{programme});
  }
}

// Live playback, tick by tick through the recorder, against the list: each packet
// is struck at the tick its predecessors' ticks add up to, with the list's notes.
TEST_F(Evenements, LaLectureFrappeQuandEtCeQueLaListeDit) {
  SortieEnregistreur& sortie = installer_sortie_enregistreur();
  midi_ouvrir();
  construire({"N 4. C", "", "Z N/0 2.", "C. 4"});
  note_a({1, 1, 1})->Set_Texte("3");
  note_a({1, 1, 4})->Set_Texte("7");
  note_a({1, 2, 2})->Set_Texte("X");
  note_a({1, 2, 3})->Set_Texte("1");
  note_a({3, 1, 6})->Set_Texte("0");
  note_a({3, 3, 5})->Set_Texte("12");
  note_a({4, 2, 1})->Set_Texte("29");
  // the "C" packet of measure 1 and the "C." of measure 4 are rests

  const auto pas = parcours_lecture(*piste_1);
  const ListeSon son = evenements_son(*piste_1);
  std::vector<int> ticks_attendus;
  int t = 0;
  for (std::size_t i = 0; i < pas.size(); ++i) {
    ticks_attendus.push_back(i == 0 ? 0 : t + 1);  // the start strikes between ticks
    t += pas[i].ticks;
  }
  std::vector<std::set<std::pair<int, int>>> notes_attendues;
  for (const PasLecture& l : pas) {
    std::set<std::pair<int, int>> n;
    for (const EvenementSon& e : son.evenements)
      if (e.type == Type::note && e.temps == l.debut) n.insert({e.canal, e.valeur});
    notes_attendues.push_back(n);
  }

  // A strike sends the instrument on channel 0 first; its note-ons follow. Live,
  // a dead note is struck as note 0, which the list leaves out.
  std::vector<int> ticks_vus;
  std::vector<std::set<std::pair<int, int>>> notes_vues;
  auto lire = [&](int tick) {
    for (std::uint32_t m : sortie.messages) {
      if (m == 0xC0u) {
        ticks_vus.push_back(tick);
        notes_vues.emplace_back();
      } else if ((m & 0xF0u) == 0x90u && ((m >> 8) & 0xFFu) != 0) {
        notes_vues.back().insert({static_cast<int>(m & 0x0Fu), static_cast<int>((m >> 8) & 0xFFu)});
      }
    }
    sortie.messages.clear();
  };
  pas_minuterie();
  sortie.messages.clear();
  piste_1->instrument = 0;  // so that a strike begins with the value 0xC0
  commande_lecture();
  lire(0);
  int arret = 0;
  for (int tick = 1; tick <= t + 5 && arret == 0; ++tick) {
    pas_minuterie();
    lire(tick);
    if (!en_lecture) arret = tick;
  }
  EXPECT_EQ(ticks_vus, ticks_attendus);
  EXPECT_EQ(notes_vues, notes_attendues);
  EXPECT_EQ(arret, t + 1);
  midi_choisir_sortie(nullptr);
}

}  // namespace
