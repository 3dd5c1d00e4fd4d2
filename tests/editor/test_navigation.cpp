/*
 * Moves the selection through small tracks and checks where it lands, what is appended at the end,
 * which note carries the mark, and what is reported or repainted. The table drives one
 * parameterized test: construire builds a track from text and places the selection, the move is
 * called through a pointer, and the global state is compared with the row. The other tests cover
 * what a row can't hold: the content of an appended packet, the end of playback, the append
 * functions called directly, no current track, and a selection whose pointers no longer belong
 * together.
 */
#include <functional>

#include "editor/navigation.h"
#include "test_edition_outils.h"

namespace {

// Five measures: four correct ones and an incomplete last one of three packets.
const std::vector<std::string> CINQ = {"N N N N", "N N N N", "N N N N", "N N N N", "C C C"};

struct CasDeplacement {
  const char* nom;
  // One string a measure, duration codes separated by spaces; a number after a slash sets how many
  // notes the packet has, so "N N/3 N" has three notes in its second packet and "" is a measure
  // without packets.
  std::vector<std::string> document;
  // In playback paquet_suivant leaves an incomplete measure as it is and goes on to the next;
  // outside playback the same move appends a packet to an incomplete last measure.
  bool lecture;
  Position depart;
  void (*deplacement)();
  // Above 1 where the result builds up: from "C", seven moves fill the measure to eight packets
  // and the eighth opens measure 2, hence 8 repaints.
  int fois;
  Position arrivee;
  int nbr_mesures;                    // after the move(s)
  // Also shows which duration an appended packet takes: after "R N" left from its second packet,
  // the new measure reads "N".
  std::string codes_derniere_mesure;  // after the move(s)
  bool marque;                        // the arrival note carries the only mark
  std::vector<std::string> messages;
  // One for each packet or measure appended; none for a plain move or for an append refused
  // because the measure or track is full.
  int repeints;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in a failure
// instead of the bytes of the structure.
void PrintTo(const CasDeplacement& cas, std::ostream* os) { *os << cas.nom; }

// One case a line, as a table reads best.
// clang-format off
const CasDeplacement CAS[] = {
    {"premier_paquet", CINQ, false, {2, 3, 5}, premier_paquet, 1, {2, 1, 5}, 5, "C C C", true, {}, 0},
    {"dernier_paquet", CINQ, false, {2, 1, 5}, dernier_paquet, 1, {2, 4, 5}, 5, "C C C", true, {}, 0},
    {"paquet_precedent dans la mesure", CINQ, false, {2, 3, 2}, paquet_precedent, 1, {2, 2, 2}, 5, "C C C", true, {}, 0},
    {"paquet_precedent du debut reste", CINQ, false, {1, 1, 2}, paquet_precedent, 1, {1, 1, 2}, 5, "C C C", true, {}, 0},
    {"paquet_precedent vers la mesure d'avant", CINQ, false, {3, 1, 2}, paquet_precedent, 1, {2, 4, 2}, 5, "C C C", true, {}, 0},
    {"paquet_suivant dans la mesure", CINQ, false, {2, 2, 4}, paquet_suivant, 1, {2, 3, 4}, 5, "C C C", true, {}, 0},
    {"paquet_suivant d'une mesure correcte", CINQ, false, {2, 4, 4}, paquet_suivant, 1, {3, 1, 4}, 5, "C C C", true, {}, 0},
    {"paquet_suivant agrandit une mesure incomplete", CINQ, false, {5, 3, 4}, paquet_suivant, 1, {5, 4, 4}, 5, "C C C C", true, {}, 1},
    {"paquet_suivant la remplit puis passe a une nouvelle mesure", {"C"}, false, {1, 1, 2}, paquet_suivant, 8, {2, 1, 2}, 2, "C", true, {}, 8},
    {"paquet_suivant apres une derniere mesure correcte", {"R"}, false, {1, 1, 3}, paquet_suivant, 1, {2, 1, 3}, 2, "R", true, {}, 1},
    {"paquet_suivant apres une derniere mesure depassee", {"R N"}, false, {1, 2, 2}, paquet_suivant, 1, {2, 1, 2}, 2, "N", true, {}, 1},
    {"lecture : d'une mesure incomplete a la suivante", {"N", "R"}, true, {1, 1, 5}, paquet_suivant, 1, {2, 1, 5}, 2, "R", true, {}, 0},
    {"lecture : fin de la piste", {"N", "R"}, true, {2, 1, 5}, paquet_suivant, 1, {2, 1, 5}, 2, "R", false, {}, 0},
    {"premiere_mesure", CINQ, false, {4, 2, 3}, premiere_mesure, 1, {1, 1, 3}, 5, "C C C", true, {}, 0},
    {"derniere_mesure", CINQ, false, {2, 2, 3}, derniere_mesure, 1, {5, 3, 3}, 5, "C C C", true, {}, 0},
    {"mesure_precedente", CINQ, false, {5, 2, 6}, mesure_precedente, 1, {4, 4, 6}, 5, "C C C", true, {}, 0},
    {"mesure_precedente de la mesure 1", CINQ, false, {1, 3, 2}, mesure_precedente, 1, {1, 1, 2}, 5, "C C C", true, {}, 0},
    {"mesure_suivante", CINQ, false, {2, 3, 4}, mesure_suivante, 1, {3, 1, 4}, 5, "C C C", true, {}, 0},
    {"mesure_suivante de la derniere mesure", CINQ, false, {5, 1, 3}, mesure_suivante, 1, {5, 3, 3}, 5, "C C C", true, {}, 0},
    {"corde_precedente de la note 1", CINQ, false, {1, 1, 1}, corde_precedente, 1, {1, 1, 6}, 5, "C C C", true, {}, 0},
    {"corde_precedente", CINQ, false, {1, 1, 3}, corde_precedente, 1, {1, 1, 2}, 5, "C C C", true, {}, 0},
    {"corde_suivante de la note 6", CINQ, false, {1, 1, 6}, corde_suivante, 1, {1, 1, 1}, 5, "C C C", true, {}, 0},
    {"corde_suivante", CINQ, false, {1, 1, 3}, corde_suivante, 1, {1, 1, 4}, 5, "C C C", true, {}, 0},
    // Packets from a file with fewer notes: their last note is selected.
    {"vers un paquet de trois notes", {"N N/3 N"}, false, {1, 1, 5}, paquet_suivant, 1, {1, 2, 3}, 1, "N N N", true, {}, 0},
    {"corde_precedente dans un paquet de trois notes", {"N N/3 N"}, false, {1, 2, 1}, corde_precedente, 1, {1, 2, 3}, 1, "N N N", true, {}, 0},
    // Measures without packets and packets without notes are stepped over.
    {"mesure_suivante saute une mesure vide", {"N N N N", "", "R"}, false, {1, 2, 2}, mesure_suivante, 1, {3, 1, 2}, 3, "R", true, {}, 0},
    {"paquet_suivant saute une mesure vide", {"N N N N", "", "R"}, false, {1, 4, 2}, paquet_suivant, 1, {3, 1, 2}, 3, "R", true, {}, 0},
    {"paquet_precedent saute une mesure vide", {"N N N N", "", "R"}, false, {3, 1, 2}, paquet_precedent, 1, {1, 4, 2}, 3, "R", true, {}, 0},
    {"mesure_precedente saute une mesure vide", {"N N N N", "", "R"}, false, {3, 1, 2}, mesure_precedente, 1, {1, 4, 2}, 3, "R", true, {}, 0},
    {"derniere_mesure saute une mesure vide", {"R", ""}, false, {1, 1, 2}, derniere_mesure, 1, {1, 1, 2}, 2, "", true, {}, 0},
    {"paquet_suivant saute un paquet sans note", {"N N/0 N N"}, false, {1, 1, 2}, paquet_suivant, 1, {1, 3, 2}, 1, "N N N N", true, {}, 0},
    {"premier_paquet saute un paquet sans note", {"N/0 N N N"}, false, {1, 3, 2}, premier_paquet, 1, {1, 2, 2}, 1, "N N N N", true, {}, 0},
    // Capacity: a full measure that is still incomplete (codes of no value), a full track.
    {"mesure pleine", {paquets("Z", 64)}, false, {1, 64, 2}, paquet_suivant, 1, {1, 64, 2}, 1, paquets("Z", 64), true,
     {"Cmesure.ajouterPaquet : Nbr maxi de paquet atteind"}, 0},
    {"piste pleine", repeter("R", 1000), false, {1000, 1, 2}, paquet_suivant, 1, {1000, 1, 2}, 1000, "R", true,
     {"Cpiste.ajouterMesure : Nbr maxi de mesure atteind"}, 0},
};
// clang-format on

class Navigation : public EditionTest, public ::testing::WithParamInterface<CasDeplacement> {};

TEST_P(Navigation, DeplaceLaSelection) {
  const CasDeplacement& cas = GetParam();
  construire(cas.document, cas.depart);
  en_lecture = cas.lecture;
  for (int i = 0; i < cas.fois; ++i) cas.deplacement();
  EXPECT_EQ(position(), cas.arrivee);
  EXPECT_EQ(piste_courante->Get_NbrMesure(), cas.nbr_mesures);
  EXPECT_EQ(codes(piste_courante->Get_NbrMesure()), cas.codes_derniere_mesure);
  if (cas.marque) {
    // A list of exactly one note: the departure note must have lost its mark, not just the arrival
    // note gained one.
    EXPECT_EQ(notes_marquees(), std::vector<Position>{cas.arrivee});
  } else {
    EXPECT_TRUE(notes_marquees().empty());
  }
  EXPECT_EQ(messages.messages, cas.messages);
  EXPECT_EQ(fenetre.repeints, cas.repeints);
}

// GoogleTest wants unique names made of letters, digits and underscores. The index keeps them
// unique even if two rows become alike once their other characters are replaced.
INSTANTIATE_TEST_SUITE_P(Cas, Navigation, ::testing::ValuesIn(CAS), [](const auto& info) {
  std::string nom = std::to_string(info.index) + "_";
  // The cast matters because std::isalnum is undefined for a negative char, which an accented
  // letter may give.
  for (const char* c = info.param.nom; *c; ++c) nom += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return nom;
});

using NavigationEnFin = EditionTest;

TEST_F(NavigationEnFin, LePaquetAjouteEstUnSilenceDeSixCordes) {
  // "R N" is already longer than 4/4 allows, so the move opens measure 2 instead of adding to
  // measure 1.
  construire({"R N"}, {1, 2, 4});
  // A fret in the packet being left: the loop below would find "3" on string 1 if the new packet
  // copied texts along with the duration.
  note_a({1, 2, 1})->Set_Texte("3");
  paquet_suivant();
  ASSERT_EQ(position(), (Position{2, 1, 4}));
  EXPECT_EQ(paquet_courant->Get_Duree(), "N");
  ASSERT_EQ(paquet_courant->Get_NbrNote(), 6);
  for (int s = 1; s <= 6; ++s) {
    EXPECT_EQ(paquet_courant->Get_Note(s)->Get_Corde(), s);
    EXPECT_EQ(paquet_courant->Get_Note(s)->Get_Texte(), "");
  }
  EXPECT_EQ(mesure_courante->Get_Signature(), "4/4");
}

TEST_F(NavigationEnFin, LaFinDeLaLectureArreteLeSon) {
  // The selection starts on the last packet of the last measure, so the next step in playback has
  // nowhere to go.
  construire({"N", "R"}, {2, 1, 1});
  en_lecture = true;
  fenetre.set_lecture_enfoncee(true);
  paquet_suivant();
  EXPECT_FALSE(en_lecture);
  EXPECT_TRUE(fenetre.stop_enfonce());
}

TEST_F(NavigationEnFin, LesAjoutsEnFinLaissentLaNoteAuxAppelants) {
  // The current packet is "C." while the last one is "N", which tells apart copying the current
  // duration and copying the last one: the result is "C. N C.".
  construire({"C. N"}, {1, 1, 2});
  Cnote* avant = note_courante;
  ASSERT_TRUE(ajouter_paquet_en_fin());
  EXPECT_EQ(codes(1), "C. N C.");
  EXPECT_EQ(paquet_courant, mesure_courante->Get_Paquet(3));
  // The packet has moved on but the note still belongs to the old one; a caller has to choose the
  // new note itself before the selection is consistent again.
  EXPECT_EQ(note_courante, avant);
  ASSERT_TRUE(ajouter_mesure_en_fin());
  EXPECT_EQ(piste_courante->Get_NbrMesure(), 2);
  EXPECT_EQ(mesure_courante, piste_courante->Get_Mesure(2));
  EXPECT_EQ(codes(2), "C.");
  EXPECT_EQ(note_courante, avant);
  EXPECT_EQ(fenetre.repeints, 2);
}

TEST_F(NavigationEnFin, SansPisteRienNEstAjoute) {
  construire({"N"});
  // A second owner, so the track can still be inspected once the global pointer is empty, and put
  // back at the end.
  auto garde = piste_courante;
  piste_courante.reset();
  EXPECT_FALSE(ajouter_mesure_en_fin());
  EXPECT_FALSE(ajouter_paquet_en_fin());
  EXPECT_EQ(messages.messages, (std::vector<std::string>{"Aucune piste n'a ete creee", "Aucune piste n'a ete creee"}));
  EXPECT_EQ(garde->Get_NbrMesure(), 1);
  EXPECT_EQ(fenetre.repeints, 0);
  piste_courante = garde;
}

// A selection that has lost its invariant is reported and not moved.
TEST_F(NavigationEnFin, UneSelectionRompueEstSignalee) {
  construire({"N N", "N"}, {1, 1, 2});
  struct Cas {
    void (*deplacement)();
    std::function<void()> rompre;
    std::string message;
  };
  // Each case breaks a single link and leaves the others whole: a note outside the current packet,
  // a packet outside the current measure, then a measure outside the track. One message is
  // therefore expected for each.
  const Cas cas[] = {
      {paquet_suivant,
       [] {
         note_courante = note_a({1, 2, 2});
       },
       "erreur : Consulte_indice_note_selectionne n'a retourné d'indice pour la note"},
      {paquet_suivant,
       [] {
         paquet_courant = piste_courante->Get_Mesure(2)->Get_Paquet(1);
         note_courante = paquet_courant->Get_Note(2);
       },
       "erreur : Consulte_indice_paquet_selectionne n'a retourné d'indice pour le paquet"},
      {mesure_suivante,
       [] {
         // Static because the global selection keeps pointing into this measure after the lambda
         // returns. The tests on the counts below reuse its packet and note if the test runs again
         // in the same process.
         static Cmesure etrangere;
         CPaquet* p = etrangere.Get_NbrPaquet() ? etrangere.Get_Paquet(1) : etrangere.ajouterPaquet("N");
         if (p->Get_NbrNote() == 0) p->ajouterNote(1, "");
         mesure_courante = &etrangere;
         paquet_courant = p;
         note_courante = p->Get_Note(1);
       },
       "erreur : Consulte_indice_mesure_selectionne n'a retourné d'indice pour la Mesure"},
  };
  for (const Cas& c : cas) {
    placer({1, 1, 2});
    // The break only swaps pointers and leaves marks alone, so the mark is taken off the old note
    // here.
    note_courante->Set_Selection(false);
    c.rompre();
    // Taken after the break: the move must leave the broken selection as it found it, not repair
    // it.
    Cmesure* m = mesure_courante;
    CPaquet* p = paquet_courant;
    Cnote* n = note_courante;
    messages.vider();
    c.deplacement();
    EXPECT_EQ(messages.messages, std::vector<std::string>{c.message});
    EXPECT_EQ(mesure_courante, m);
    EXPECT_EQ(paquet_courant, p);
    EXPECT_EQ(note_courante, n);
  }
  // A refused move must not append either, although measure 1 is still incomplete.
  EXPECT_EQ(piste_courante->Get_NbrMesure(), 2);
  EXPECT_EQ(codes(1), "N N");
}

}  // namespace
