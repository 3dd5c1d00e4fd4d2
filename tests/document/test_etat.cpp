/*
 * Checks the editing state that the document code shares through globals: the tempo with its timer
 * interval, the current track, measure, packet and note, and what the window double shows of them.
 * Tests start from etat_de_depart, run by the fixture, then change a global or the track bar and
 * look at what followed. The later ones put a hand-built track into piste_1 and call
 * reinitialiser_selection, the step that moves the selection onto it. Until that call the
 * selection still belongs to the track before.
 */
#include "document_test.h"

namespace {
// The intervals agree with 3750 / tempo. The exact halves are 100 (37.5, to 38), 60 (62.5, to 62),
// 300 (12.5, to 12) and 500; 60 and 300 are the ones that would differ if halves were rounded up.
// The function itself sets no upper limit: 500 is converted as it stands, though the track bar
// stops at 400.
TEST(Etat, TimerIntervalRoundsHalvesToEven) {
  const std::pair<int, int> cas[] = {{120, 31}, {100, 38}, {60, 62}, {300, 12}, {400, 9},
                                     {1, 3750}, {90, 42},  {500, 8}, {32, 117}, {160, 23}};
  // 32: 117.1875; 160: 23.4375; 500: 7.5 -> 8 (even)
  for (auto [t, ms] : cas) EXPECT_EQ(intervalle_pour_tempo(t), ms) << "tempo " << t;
}

// The window double is a member of the fixture, so it exists before SetUp runs and receives the
// start-up tempo and duration as the real window would.
TEST_F(DocumentFenetreTest, StartUpState) {
  EXPECT_EQ(tempo, 120);
  EXPECT_EQ(fenetre.intervalle_timer(), 31);
  EXPECT_EQ(fenetre.position_tempo(), 120);
  EXPECT_EQ(decalage_vertical, 100);
  EXPECT_FALSE(en_lecture);
  EXPECT_FALSE(reglage_tempo);
  EXPECT_EQ(compteur_lecture, 0);
  EXPECT_EQ(nom_fichier, "");
  EXPECT_FALSE(piste_2);
  EXPECT_FALSE(piste_3);
  ASSERT_TRUE(piste_1);
  EXPECT_EQ(piste_courante, piste_1);
  EXPECT_EQ(piste_1->Get_NbrCorde(), 6);
  EXPECT_EQ(piste_1->Get_NbrMesure(), 1);
  // Pointers are compared, not contents: the selection must point into piste_1 itself, or edits
  // would go to another object.
  EXPECT_EQ(mesure_courante, piste_1->Get_Mesure(1));
  EXPECT_EQ(mesure_courante->Get_NbrPaquet(), 1);
  EXPECT_EQ(paquet_courant, mesure_courante->Get_Paquet(1));
  EXPECT_EQ(paquet_courant->Get_Duree(), "N");
  ASSERT_EQ(paquet_courant->Get_NbrNote(), 6);
  for (int s = 1; s <= 6; ++s) {
    Cnote* n = paquet_courant->Get_Note(s);
    EXPECT_EQ(n->Get_Corde(), s);
    EXPECT_EQ(n->Get_Texte(), "");
    EXPECT_EQ(n->Get_Selection(), s == 1);
  }
  EXPECT_EQ(note_courante, paquet_courant->Get_Note(1));
  EXPECT_EQ(fenetre.bouton_duree(), BoutonDuree::noire);
  EXPECT_FALSE(fenetre.pointe());
  EXPECT_TRUE(messages.messages.empty());
}

TEST_F(DocumentFenetreTest, TheTrackBarsChangeSetsTempoIntervalAndRepaints) {
  const std::pair<int, int> cas[] = {{100, 38}, {60, 62}, {300, 12}, {400, 9}, {1, 3750}};
  for (auto [t, ms] : cas) {
    // Earlier changes have repainted too, so only the difference counts: exactly one repaint for
    // each change.
    int repeints = fenetre.repeints;
    fenetre.set_position_tempo(t);
    EXPECT_EQ(tempo, t);
    EXPECT_EQ(fenetre.intervalle_timer(), ms);
    EXPECT_EQ(fenetre.repeints, repeints + 1);
  }
  fenetre.set_position_tempo(0);  // brought into range first
  EXPECT_EQ(tempo, 1);
  fenetre.set_position_tempo(9999);
  EXPECT_EQ(tempo, 400);
}

// nouveau_document resets the tempo but not the offset, which is why etat_de_depart sets
// decalage_vertical itself.
TEST_F(DocumentFenetreTest, NewBringsTheTempoBackAndKeepsOffsetAndFileName) {
  fenetre.set_position_tempo(200);
  decalage_vertical = 320;
  nom_fichier = "/tmp/a.cvn";
  nouveau_document();
  EXPECT_EQ(tempo, 120);
  EXPECT_EQ(fenetre.intervalle_timer(), 31);
  EXPECT_EQ(decalage_vertical, 320);
  EXPECT_EQ(nom_fichier, "/tmp/a.cvn");
}

TEST_F(DocumentFenetreTest, ADurationShowsOnTheToolButtons) {
  // Dotted and plain codes are mixed so that the dot is seen to go out as well as to light up: "2"
  // comes after "3.", and "B" after "N.".
  const std::tuple<const char*, BoutonDuree, bool> cas[] = {{"4", BoutonDuree::quadruple_croche, false},
                                                            {"3.", BoutonDuree::triple_croche, true},
                                                            {"2", BoutonDuree::double_croche, false},
                                                            {"C.", BoutonDuree::croche, true},
                                                            {"N.", BoutonDuree::noire, true},
                                                            {"B", BoutonDuree::blanche, false},
                                                            {"R.", BoutonDuree::ronde, true}};
  for (auto [code, bouton, pointe] : cas) {
    affiche_duree(code);
    EXPECT_EQ(fenetre.bouton_duree(), bouton) << code;
    EXPECT_EQ(fenetre.pointe(), pointe) << code;
  }
  affiche_duree("Z");  // no code: the buttons stay
  EXPECT_EQ(fenetre.bouton_duree(), BoutonDuree::ronde);
  EXPECT_TRUE(fenetre.pointe());
}

TEST_F(DocumentTest, AReplacedTrackLivesUntilTheSelectionLeavesIt) {
  // A weak_ptr watches the old track without keeping it alive; once piste_1 is replaced,
  // piste_courante still owns it.
  std::weak_ptr<Cpiste> ancienne = piste_1;
  // This pointer is good only as long as the old track lives, so it must not be followed after
  // reinitialiser_selection.
  Cnote* ancienne_note = note_courante;
  piste_1 = std::make_shared<Cpiste>(4);
  Cmesure* m = piste_1->ajouterMesure();
  CPaquet* p = m->ajouterPaquet("B");
  for (int s = 1; s <= 4; ++s) p->ajouterNote(s, "");
  ASSERT_FALSE(ancienne.expired());
  EXPECT_TRUE(ancienne_note->Get_Selection());
  EXPECT_TRUE(reinitialiser_selection());
  EXPECT_TRUE(ancienne.expired());
  EXPECT_EQ(piste_courante, piste_1);
  EXPECT_EQ(note_courante, p->Get_Note(1));
  EXPECT_TRUE(note_courante->Get_Selection());
}

TEST_F(DocumentTest, ATrackWithoutFirstNoteGivesWayToANewDocument) {
  struct Cas {
    int mesures, paquets;
    Messages attendus;
  };
  // The track lacks in turn a measure, a packet and a note. The one message comes from the first
  // getter that finds nothing, and the lookup stops there.
  const Cas cas[] = {
      {0, 0, {"Cpiste.Get_Mesure : Indice = 1 => incorrect"}},
      {1, 0, {"Cpiste.Get_Paquet : Indice incorrect"}},
      {1, 1, {"CPaquet.Get_Note : Indice incorrect"}},
  };
  for (const auto& c : cas) {
    messages.vider();
    auto lue = std::make_shared<Cpiste>(6);
    for (int i = 0; i < c.mesures; ++i) {
      Cmesure* m = lue->ajouterMesure();
      for (int j = 0; j < c.paquets; ++j) m->ajouterPaquet("N");
    }
    piste_1 = lue;
    EXPECT_FALSE(reinitialiser_selection());
    EXPECT_EQ(messages.messages, c.attendus);
    // lue still holds the refused track, so its address cannot be reused and the comparison is
    // sound.
    EXPECT_NE(piste_1, lue);
    EXPECT_EQ(piste_courante, piste_1);
    EXPECT_EQ(piste_1->Get_NbrMesure(), 1);
    EXPECT_EQ(note_courante, piste_1->Get_Mesure(1)->Get_Paquet(1)->Get_Note(1));
  }
}
}  // namespace

namespace {
// A track the editor itself can save (an empty measure in front after a removal, a
// packet without notes from a file) opens on the first note it holds.
TEST_F(DocumentTest, WithoutAFirstNoteTheSelectionGoesToTheFirstNoteHeld) {
  // Each inner list is a measure and each number the notes of one packet; mesure and paquet,
  // counted from 1, say where the selection must land.
  struct Cas {
    std::vector<std::vector<int>> notes_par_paquet;  // per measure
    int mesure, paquet;
    Messages attendus;
  };
  // In the first case measure 1 has no packet, so measure 2 is chosen. In the second, both packets
  // of measure 1 are without notes, measure 2 is empty and packet 1 of measure 3 has no note,
  // which leaves packet 2. Only the first failed lookup shows a message; the search after it is
  // silent.
  const Cas cas[] = {
      {{{}, {6}}, 2, 1, {"Cpiste.Get_Paquet : Indice incorrect"}},
      {{{0, 0}, {}, {0, 3}}, 3, 2, {"CPaquet.Get_Note : Indice incorrect"}},
  };
  for (const auto& c : cas) {
    messages.vider();
    auto lue = std::make_shared<Cpiste>(6);
    for (const auto& paquets : c.notes_par_paquet) {
      Cmesure* m = lue->ajouterMesure();
      for (int n : paquets) {
        CPaquet* p = m->ajouterPaquet("B");
        for (int s = 1; s <= n; ++s) p->ajouterNote(s, "5");
      }
    }
    piste_1 = lue;
    EXPECT_TRUE(reinitialiser_selection());
    EXPECT_EQ(messages.messages, c.attendus);
    // Unlike a track without a single note, this one is kept and not replaced by a new document.
    EXPECT_EQ(piste_1, lue);
    EXPECT_EQ(piste_courante, lue);
    EXPECT_EQ(mesure_courante, lue->Get_Mesure(c.mesure));
    EXPECT_EQ(paquet_courant, mesure_courante->Get_Paquet(c.paquet));
    EXPECT_EQ(note_courante, paquet_courant->Get_Note(1));
    EXPECT_TRUE(note_courante->Get_Selection());
  }
}
}  // namespace
