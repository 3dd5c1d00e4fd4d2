/*
 * Runs the structural edits (insert, delete, duplicate, clear) on small tracks and checks the
 * remaining codes, the recorded messages and where the selection lands. Tests build a track with
 * construire, act through the global selection pointers or a saved pointer, then read the result
 * back as positions. A position is an index looked up afresh, so after an insertion the same
 * numbers can name a different object; pointers saved before the edit tell the two apart. Most
 * tests end by checking that the current note is the one marked note.
 */
#include "editor/navigation.h"
#include "platform/erreurs.h"
#include "test_edition_outils.h"

namespace {

using EditionStructure = EditionTest;

// Fills the packet from note 1 upward and ignores the position's note member. Notes past the end
// of the list keep their text, and the list must not be longer than the packet, since each note is
// used without a null check.
void frettes(Position paquet, const std::vector<std::string>& textes) {
  CPaquet* p = piste_courante->Get_Mesure(paquet.mesure)->Get_Paquet(paquet.paquet);
  for (std::size_t i = 0; i < textes.size(); ++i) p->Get_Note(static_cast<int>(i) + 1)->Set_Texte(textes[i]);
}

TEST_F(EditionStructure, EffacerNotesGardeLaMarqueSurLaNoteCourante) {
  construire({"B."}, {1, 1, 3});
  frettes({1, 1}, {"0", "X", "5", "", "12", "3"});
  paquet_courant->effacerNotes();
  EXPECT_TRUE(paquet_courant->estVide());
  EXPECT_EQ(paquet_courant->Get_NbrNote(), 6);
  EXPECT_EQ(paquet_courant->Get_Duree(), "B.");
  for (int n = 1; n <= 6; ++n) EXPECT_EQ(paquet_courant->Get_Note(n)->Get_Hauteur(), SANS_HAUTEUR);
  // Compared as pointers: the current note must be the object the packet now holds third, not
  // merely one with the same index.
  EXPECT_EQ(note_courante, paquet_courant->Get_Note(3));
  verifier_selection_marquee();
  EXPECT_TRUE(messages.messages.empty());
}

TEST_F(EditionStructure, EffacerNotesSansNoteCouranteDansLePaquet) {
  construire({"N N"}, {1, 1, 2});
  CPaquet* autre = mesure_courante->Get_Paquet(2);
  // Marked directly rather than through placer, so note_courante stays in packet 1 while packet 2
  // also carries a mark. Clearing packet 2 then finds no current note to keep marked: it reports
  // "tr" once and drops the stray mark.
  autre->Get_Note(4)->Set_Selection(true);
  autre->Get_Note(4)->Set_Texte("7");
  autre->effacerNotes();
  EXPECT_EQ(messages.messages, std::vector<std::string>{"tr"});
  EXPECT_TRUE(autre->estVide());
  EXPECT_FALSE(autre->aNoteSelectionnee());
}

TEST_F(EditionStructure, InsererPaquetDevantLePaquetCourant) {
  construire({"N C. B"}, {1, 2, 4});
  frettes({1, 2}, {"1", "2", "3", "4", "5", "6"});
  CPaquet* ancien = paquet_courant;
  mesure_courante->insererPaquet();
  EXPECT_EQ(codes(1), "N C. C. B");
  // The same numbers as before the call, but they now name the new packet: it took over the
  // current code "C." and string 4, and pushed the old packet from place 2 to place 3.
  EXPECT_EQ(position(), (Position{1, 2, 4}));
  EXPECT_TRUE(paquet_courant->estVide());
  EXPECT_EQ(paquet_courant->Get_NbrNote(), 6);
  EXPECT_EQ(mesure_courante->Get_Paquet(3), ancien);
  EXPECT_FALSE(ancien->aNoteSelectionnee());
  verifier_selection_marquee();
  // The method leaves repainting to its caller, unlike dupliquer_paquet, which repaints once on
  // success.
  EXPECT_EQ(fenetre.repeints, 0);
}

TEST_F(EditionStructure, InsererPaquetDansUneMesurePleine) {
  // 64 packets fill a measure, so the insertion is refused before the selection or the count
  // changes.
  construire({paquets("4", 64)}, {1, 10, 2});
  mesure_courante->insererPaquet();
  EXPECT_EQ(messages.messages, std::vector<std::string>{"Cmesure.ajouterPaquet : Nbr maxi de paquet atteind"});
  EXPECT_EQ(mesure_courante->Get_NbrPaquet(), 64);
  EXPECT_EQ(position(), (Position{1, 10, 2}));
  verifier_selection_marquee();
}

TEST_F(EditionStructure, InsererPaquetDepuisUneNoteAuDelaDesCordes) {
  // A packet from a file with eight notes on a six-string track: the new packet has
  // six, and its last one is selected.
  construire({"N N/8"}, {1, 2, 8});
  mesure_courante->insererPaquet();
  EXPECT_EQ(position(), (Position{1, 2, 6}));
  EXPECT_TRUE(messages.messages.empty());
  verifier_selection_marquee();
}

TEST_F(EditionStructure, SupprimerPaquetDeplaceLaSelection) {
  struct Cas {
    Position depart;
    Position arrivee;
    std::string reste;
  };
  const Cas cas[] = {
      {{1, 3, 5}, {1, 2, 5}, "N C"},  // the last: the new last packet
      {{1, 1, 2}, {1, 1, 2}, "C B"},  // the first: the former second
      {{1, 2, 6}, {1, 2, 6}, "N B"},  // a middle one: the one that followed it
  };
  for (const Cas& c : cas) {
    construire({"N C B"}, c.depart);
    // Taken before the deletion, because indices shift afterwards. From {1, 2, 6} it is the packet
    // "B" at place 3, which must be the selected object at place 2 once "C" is gone; for the last
    // packet there is no follower to compare.
    CPaquet* suivant = c.depart.paquet < 3 ? mesure_courante->Get_Paquet(c.depart.paquet + 1) : nullptr;
    mesure_courante->supprimerPaquet(paquet_courant);
    EXPECT_EQ(codes(1), c.reste);
    EXPECT_EQ(position(), c.arrivee);
    if (suivant) {
      EXPECT_EQ(paquet_courant, suivant);
    }
    verifier_selection_marquee();
  }
  EXPECT_TRUE(messages.messages.empty());
}

TEST_F(EditionStructure, SupprimerLeSeulPaquetDUneMesure) {
  // Not asked by the commands: the selection goes to a neighbouring measure, the
  // next one first, else the one before; with no note left anywhere, a new document.
  construire({"N N", "B", "R"}, {2, 1, 4});
  mesure_courante->supprimerPaquet(paquet_courant);
  EXPECT_EQ(position(), (Position{3, 1, 4}));
  // The emptied measure stays in the track with no packets, which is why the selection has to
  // leave it for measure 3.
  EXPECT_EQ(piste_courante->Get_Mesure(2)->Get_NbrPaquet(), 0);
  verifier_selection_marquee();

  construire({"N N", "B"}, {2, 1, 4});
  mesure_courante->supprimerPaquet(paquet_courant);
  // Going backwards lands on the last packet of the measure before, here packet 2 of "N N", on the
  // same string.
  EXPECT_EQ(position(), (Position{1, 2, 4}));
  verifier_selection_marquee();

  construire({"B", ""}, {1, 1, 4});
  // A value other than the default of 120, so that its return to 120 shows a whole new document
  // was made. Measure 2 has no packets, so no note is left to select.
  tempo = 90;
  mesure_courante->supprimerPaquet(paquet_courant);
  EXPECT_EQ(tempo, 120);
  EXPECT_EQ(piste_courante->Get_NbrMesure(), 1);
  EXPECT_EQ(codes(1), "N");
  EXPECT_EQ(position(), (Position{1, 1, 1}));
  verifier_selection_marquee();
  EXPECT_TRUE(messages.messages.empty());
}

TEST_F(EditionStructure, DupliquerPaquetAjouteUneCopieEnFin) {
  construire({"C. N"}, {1, 1, 3});
  frettes({1, 1}, {"0", "", "X", "", "", "3"});
  CPaquet* source = paquet_courant;
  dupliquer_paquet();
  EXPECT_EQ(codes(1), "C. N C.");
  // The copy goes to the end of the measure, not next to its source: packet 1 of two gives packet
  // 3, with string 3 kept.
  EXPECT_EQ(position(), (Position{1, 3, 3}));
  ASSERT_EQ(paquet_courant->Get_NbrNote(), 6);
  for (int n = 1; n <= 6; ++n) {
    EXPECT_EQ(paquet_courant->Get_Note(n)->Get_Texte(), source->Get_Note(n)->Get_Texte());
    EXPECT_EQ(paquet_courant->Get_Note(n)->Get_Corde(), n);
    EXPECT_EQ(paquet_courant->Get_Note(n)->Get_Hauteur(), source->Get_Note(n)->Get_Hauteur());
  }
  // Guards the comparisons above, which would also hold if source and copy had both been emptied.
  EXPECT_EQ(source->Get_Note(6)->Get_Texte(), "3");
  EXPECT_FALSE(source->aNoteSelectionnee());
  verifier_selection_marquee();
  EXPECT_EQ(fenetre.repeints, 1);
}

TEST_F(EditionStructure, DupliquerUnPaquetDeHuitNotesLesCopieToutes) {
  construire({"N/8"}, {1, 1, 8});
  paquet_courant->Get_Note(7)->Set_Texte("abc");  // string 7: no pitch, no conversion
  dupliquer_paquet();
  // The note count comes from the source packet, whereas an inserted packet gets one note per
  // string of the track.
  ASSERT_EQ(paquet_courant->Get_NbrNote(), 8);
  EXPECT_EQ(paquet_courant->Get_Note(7)->Get_Texte(), "abc");
  EXPECT_EQ(paquet_courant->Get_Note(8)->Get_Corde(), 8);
  EXPECT_EQ(position(), (Position{1, 2, 8}));
  EXPECT_TRUE(messages.messages.empty());
  verifier_selection_marquee();
}

TEST_F(EditionStructure, DupliquerUnTexteQuiNEstPasUneFretteGardeLaSelection) {
  construire({"N"}, {1, 1, 2});
  EXPECT_THROW(paquet_courant->Get_Note(1)->Set_Texte("abc"), ErreurConversion);
  // The refused text stays in the note despite the first exception, so copying it throws again.
  EXPECT_THROW(dupliquer_paquet(), ErreurConversion);
  // The exception leaves after the copy was added and selected, so the selection is already on
  // packet 2 and must be valid there.
  EXPECT_EQ(position(), (Position{1, 2, 2}));
  verifier_selection_marquee();
}

TEST_F(EditionStructure, DupliquerDansUneMesurePleine) {
  construire({paquets("4", 64)}, {1, 3, 2});
  dupliquer_paquet();
  EXPECT_EQ(messages.messages, std::vector<std::string>{"Cmesure.ajouterPaquet : Nbr maxi de paquet atteind"});
  EXPECT_EQ(position(), (Position{1, 3, 2}));
  verifier_selection_marquee();
  EXPECT_EQ(fenetre.repeints, 0);
}

TEST_F(EditionStructure, InsererMesureDevantLaMesureCourante) {
  construire({"R", "B N N", "C. C. C. C."}, {2, 3, 5});
  Cmesure* ancienne = mesure_courante;
  piste_courante->insererMesure(mesure_courante);
  ASSERT_EQ(piste_courante->Get_NbrMesure(), 4);
  EXPECT_EQ(codes(2), "N");
  // The new measure holds a single "N" whatever the current one contains, so the packet index
  // falls from 3 to 1 while string 5 is kept.
  EXPECT_EQ(position(), (Position{2, 1, 5}));
  EXPECT_TRUE(paquet_courant->estVide());
  EXPECT_EQ(paquet_courant->Get_NbrNote(), 6);
  EXPECT_EQ(piste_courante->Get_Mesure(3), ancienne);
  EXPECT_EQ(codes(3), "B N N");
  verifier_selection_marquee();
}

TEST_F(EditionStructure, InsererMesureDansUnePistePleine) {
  construire(repeter("R", 1000), {500, 1, 2});
  piste_courante->insererMesure(mesure_courante);
  EXPECT_EQ(messages.messages, std::vector<std::string>{"Cpiste.ajouterMesure : Nbr maxi de mesure atteind"});
  EXPECT_EQ(piste_courante->Get_NbrMesure(), 1000);
  EXPECT_EQ(position(), (Position{500, 1, 2}));
  verifier_selection_marquee();
}

TEST_F(EditionStructure, SupprimerMesureDeplaceLaSelection) {
  construire({"R", "B B", "N N N N"}, {2, 2, 5});
  piste_courante->supprimerMesure(mesure_courante);
  EXPECT_EQ(piste_courante->Get_NbrMesure(), 2);
  EXPECT_EQ(codes(2), "N N N N");
  EXPECT_EQ(position(), (Position{2, 1, 5}));
  verifier_selection_marquee();

  construire({"R", "B B", "N N N N"}, {3, 1, 5});
  piste_courante->supprimerMesure(mesure_courante);
  // With no measure after it, the deletion selects the last packet of the one before: packet 2 of
  // "B B".
  EXPECT_EQ(position(), (Position{2, 2, 5}));
  verifier_selection_marquee();

  // A measure without packets is stepped over.
  construire({"R", "", "B B"}, {1, 1, 5});
  // Once measure 1 is gone the empty measure takes its place, so the first measure with a packet
  // is number 2.
  piste_courante->supprimerMesure(mesure_courante);
  EXPECT_EQ(position(), (Position{2, 1, 5}));
  verifier_selection_marquee();
  EXPECT_TRUE(messages.messages.empty());
}

TEST_F(EditionStructure, SupprimerLaSeuleMesureFaitUnNouveauDocument) {
  construire({"B B"}, {1, 2, 4});
  // A weak reference does not keep the track alive, so it expires only if both piste_1 and
  // piste_courante have let go of the old one.
  std::weak_ptr<Cpiste> ancienne = piste_courante;
  frettes({1, 1}, {"3"});
  tempo = 90;
  piste_courante->supprimerMesure(mesure_courante);
  EXPECT_TRUE(ancienne.expired());
  EXPECT_EQ(piste_courante, piste_1);
  EXPECT_EQ(tempo, 120);
  EXPECT_EQ(piste_courante->Get_NbrMesure(), 1);
  EXPECT_EQ(codes(1), "N");
  EXPECT_TRUE(paquet_courant->estVide());
  EXPECT_EQ(paquet_courant->Get_NbrNote(), 6);
  EXPECT_EQ(position(), (Position{1, 1, 1}));
  verifier_selection_marquee();
}

TEST_F(EditionStructure, SelectionIntrouvable) {
  construire({"N N", "N"}, {1, 1, 2});
  // The current note is taken out of its packet's reach: every edit says so.
  Cnote etrangere;
  note_courante->Set_Selection(false);
  // A note belonging to no packet makes the note lookup fail while the current measure and packet
  // remain valid. Both insertions need the note's index and give up before adding anything.
  note_courante = &etrangere;
  const std::string note = "erreur : Consulte_indice_note_selectionne n'a retourné d'indice pour la note";
  mesure_courante->insererPaquet();
  piste_courante->insererMesure(mesure_courante);
  EXPECT_EQ(messages.messages, (std::vector<std::string>{note, note}));
  EXPECT_EQ(codes(1), "N N");
  EXPECT_EQ(piste_courante->Get_NbrMesure(), 2);

  // supprimerPaquet removes the packet all the same and leaves it for a real one.
  messages.vider();
  mesure_courante->supprimerPaquet(paquet_courant);
  EXPECT_EQ(messages.messages, std::vector<std::string>{note});
  EXPECT_EQ(codes(1), "N");
  // With no string index to carry over, the selection falls back to note 1 of the packet that
  // moved up.
  EXPECT_EQ(position(), (Position{1, 1, 1}));

  messages.vider();
  CPaquet etranger;
  mesure_courante->insererPaquet();  // paquet_courant is fine again
  paquet_courant = &etranger;
  mesure_courante->supprimerPaquet(&etranger);
  EXPECT_EQ(messages.messages, std::vector<std::string>{
                                   "erreur : Consulte_indice_paquet_selectionne n'a retourné d'indice pour le paquet"});
  Cmesure mesure_etrangere;
  messages.vider();
  piste_courante->supprimerMesure(&mesure_etrangere);
  piste_courante->insererMesure(&mesure_etrangere);
  // Deleting and inserting report the unknown measure in different words, so the order of the two
  // calls matters here.
  EXPECT_EQ(
      messages.messages,
      (std::vector<std::string>{"erreur : Consulte_indice_mesure_selectionne n'a retourné d'indice pour la mesure",
                                "erreur : Consulte_indice_Mesure_selectionne n'a retourné d'indice pour le Mesure"}));
  EXPECT_EQ(piste_courante->Get_NbrMesure(), 2);
}

}  // namespace
