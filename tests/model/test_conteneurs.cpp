/*
 * Drives the packet, measure and track containers through adding and looking up and, for packets
 * and measures, writing. Positions start at 1, and a search by object gives 0 when it finds
 * nothing. A full container or a position out of range gives a null pointer and a message, which
 * an EnregistreurMessages made before the calls collects. The measure tests share global state,
 * the current packet among it, so their fixture resets it around each test.
 */
#include <gtest/gtest.h>

#include "document/etat.h"
#include "model/piste.h"
#include "platform/erreurs.h"
#include "platform/fichier_texte.h"
#include "support/dossier_temporaire.h"
#include "support/enregistreur_messages.h"

namespace {
using Messages = std::vector<std::string>;

// Gives the bytes that f writes. The inner block ends the writer before the file is read, and the
// result is read before d goes out of scope. If f throws, valider is not reached.
std::string ecrit(const std::function<void(FichierTexteEcriture&)>& f) {
  DossierTemporaire d;
  {
    FichierTexteEcriture fichier(d.fichier("e.cvn"));
    f(fichier);
    fichier.valider();
  }
  return lire_octets(d.fichier("e.cvn"));
}

TEST(CPaquet, NewPacket) {
  CPaquet p;
  EXPECT_EQ(p.Get_NbrNote(), 0);
  EXPECT_EQ(p.Get_Duree(), "N");
  EXPECT_EQ(p.valeurDuree(), 16);
  EXPECT_TRUE(p.estVide());
  EXPECT_FALSE(p.aNoteSelectionnee());
  EXPECT_EQ(p.Get_X(), 0);
  EXPECT_EQ(p.Get_Y(), 0);
}

TEST(CPaquet, AddsTwelveNotesThenRefuses) {
  EnregistreurMessages m;
  CPaquet p;
  // Strings 7 to 12 are taken as well: the bound is on the number of notes, not on the string.
  for (int s = 1; s <= 12; ++s) ASSERT_NE(p.ajouterNote(s, ""), nullptr);
  EXPECT_TRUE(m.messages.empty());
  EXPECT_EQ(p.ajouterNote(13, "1"), nullptr);
  EXPECT_EQ(p.Get_NbrNote(), 12);
  EXPECT_EQ(m.messages, Messages{"Cpaquet.ajouterNote : Nbr maxi de Note atteind"});
}

TEST(CPaquet, AddedNotesGetTheirStringTextAndPitch) {
  CPaquet p;
  Cnote* a = p.ajouterNote(6, "3");
  Cnote* b = p.ajouterNote(2, "X");
  Cnote* c = p.ajouterNote(1, "");
  // String 6 gives 40 when open, so fret 3 gives 43. Below, X gives 0 and an empty text 120.
  EXPECT_EQ(a->Get_Hauteur(), 43);
  EXPECT_EQ(a->Get_Corde(), 6);
  EXPECT_EQ(b->Get_Hauteur(), 0);
  EXPECT_EQ(c->Get_Hauteur(), 120);
  EXPECT_FALSE(a->Get_Selection());
  EXPECT_EQ(p.Get_Note(1), a);
  EXPECT_EQ(p.Get_Note(3), c);
  EXPECT_FALSE(p.estVide());  // the dead note counts
}

TEST(CPaquet, ANonIntegerTextFailsWithTheNoteAdded) {
  CPaquet p;
  // The note is in the packet, with its string and text, before the conversion fails. The caller
  // gets no pointer back, so the test reaches the note by its position.
  EXPECT_THROW(p.ajouterNote(3, "abc"), ErreurConversion);
  ASSERT_EQ(p.Get_NbrNote(), 1);
  EXPECT_EQ(p.Get_Note(1)->Get_Texte(), "abc");
  EXPECT_EQ(p.Get_Note(1)->Get_Corde(), 3);
  EXPECT_EQ(p.Get_Note(1)->Get_Hauteur(), 120);
}

TEST(CPaquet, LookupsByPositionAndByObject) {
  EnregistreurMessages m;
  CPaquet p, autre;
  Cnote* n1 = p.ajouterNote(1, "5");
  Cnote* n2 = p.ajouterNote(2, "");
  Cnote* jumelle = autre.ajouterNote(1, "5");
  EXPECT_EQ(p.Get_Note(0), nullptr);
  EXPECT_EQ(p.Get_Note(3), nullptr);
  EXPECT_EQ(m.messages, Messages(2, "CPaquet.Get_Note : Indice incorrect"));
  EXPECT_EQ(p.Consulte_indice_note_selectionne(n1), 1);
  EXPECT_EQ(p.Consulte_indice_note_selectionne(n2), 2);
  // Same string and text as n1 but another packet's note: the search goes by identity, not by
  // content.
  EXPECT_EQ(p.Consulte_indice_note_selectionne(jumelle), 0);
  EXPECT_EQ(p.Consulte_indice_note_selectionne(nullptr), 0);
  n2->Set_Selection(true);
  EXPECT_TRUE(p.aNoteSelectionnee());
}

TEST(CPaquet, WritesItsSection) {
  CPaquet p;
  p.Set_Duree("C.");
  p.ajouterNote(1, "");
  p.ajouterNote(2, "5");
  // The count comes before the duration code. An empty text goes out as VIDE in the file only: the
  // note itself keeps its empty text.
  EXPECT_EQ(ecrit([&](auto& f) { p.ecrire(f); }), "[PAQUET]\r\n2 C.\r\n\r\n[NOTE]\r\n1 VIDE\r\n2 5\r\n");
  EXPECT_EQ(p.Get_Note(1)->Get_Texte(), "");
  EXPECT_TRUE(CPaquet().estVide());
  CPaquet sans_code;
  sans_code.Set_Duree("");
  EXPECT_EQ(ecrit([&](auto& f) { sans_code.ecrire(f); }), "[PAQUET]\r\n0 \r\n\r\n[NOTE]\r\n");
}

class CmesureTest : public ::testing::Test {
 protected:
  void SetUp() override { reinitialiser_etat(); }
  void TearDown() override { reinitialiser_etat(); }
};

TEST_F(CmesureTest, NewMeasure) {
  Cmesure m;
  EXPECT_EQ(m.Get_NbrPaquet(), 0);
  EXPECT_EQ(m.Get_Signature(), "4/4");
  EXPECT_FALSE(m.estCorrecte());
  EXPECT_FALSE(m.estDepassee());
  // Values other than 0, so that the zeros below prove Get_Position wrote both.
  int x = -1, y = -1;
  m.Get_Position(x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

TEST_F(CmesureTest, AddsSixtyFourPacketsThenRefuses) {
  EnregistreurMessages msg;
  Cmesure m;
  for (int i = 0; i < 64; ++i) ASSERT_NE(m.ajouterPaquet("C"), nullptr);
  EXPECT_EQ(m.ajouterPaquet("C"), nullptr);
  EXPECT_EQ(m.Get_NbrPaquet(), 64);
  EXPECT_EQ(msg.messages, Messages{"Cmesure.ajouterPaquet : Nbr maxi de paquet atteind"});
  EXPECT_EQ(m.Get_Paquet(0), nullptr);
  EXPECT_EQ(m.Get_Paquet(65), nullptr);
  EXPECT_EQ(msg.messages.back(), "Cpiste.Get_Paquet : Indice incorrect");
  // One message for the refused packet and one for each of the two bad positions.
  EXPECT_EQ(msg.messages.size(), 3u);
}

TEST_F(CmesureTest, AnEmptyCodeTakesTheCurrentPacketsCode) {
  CPaquet courant;
  courant.Set_Duree("2.");
  // Points at a local, hence the reset to null at the end of the test. Only the empty code takes
  // from it: a gets "2.", b keeps "B.".
  paquet_courant = &courant;
  Cmesure m;
  CPaquet* a = m.ajouterPaquet("");
  CPaquet* b = m.ajouterPaquet("B.");
  EXPECT_EQ(a->Get_Duree(), "2.");
  EXPECT_EQ(b->Get_Duree(), "B.");
  EXPECT_EQ(a->Get_NbrNote(), 0);
  EXPECT_EQ(m.Get_Paquet(2), b);
  EXPECT_EQ(m.Consulte_indice_paquet_selectionne(b), 2);
  EXPECT_EQ(m.Consulte_indice_paquet_selectionne(&courant), 0);
  paquet_courant = nullptr;
}

TEST_F(CmesureTest, FillChecks) {
  struct Cas {
    std::vector<std::string> codes;
    bool correcte, depassee;
  };
  // The durations add up against 64, the length of a 4/4 measure: equal is correct, above is
  // exceeded, below is neither. {"B.", "N"} gives 48 + 16 = 64; {"N.", "N.", "N.", "C."} gives 3 *
  // 24 + 12 = 84.
  const Cas cas[] = {
      {{"N", "N", "N", "N"}, true, false},
      {{"R"}, true, false},
      {{"B.", "N"}, true, false},
      {{"C", "C", "C", "C", "C", "C", "C", "C"}, true, false},
      {{"R", "4"}, false, true},
      {{"N.", "N.", "N.", "C."}, false, true},
      {{"B", "N", "C.", "4."}, false, false},  // 61.5
      {{"B."}, false, false},
      {{"R", "Z"}, true, false},  // an unrecognised code counts for nothing
  };
  for (const auto& c : cas) {
    Cmesure m;
    for (const auto& code : c.codes) m.ajouterPaquet(code);
    SCOPED_TRACE(m.totalDurees());
    EXPECT_EQ(m.estCorrecte(), c.correcte);
    EXPECT_EQ(m.estDepassee(), c.depassee);
  }
}

TEST_F(CmesureTest, WritesItsSection) {
  Cmesure m;
  m.ajouterPaquet("N")->ajouterNote(1, "3");
  m.ajouterPaquet("R.");
  EXPECT_EQ(ecrit([&](auto& f) { m.ecrire(f); }),
            "[MESURE]\r\n2 Signature\r\n\r\n"
            "[PAQUET]\r\n1 N\r\n\r\n[NOTE]\r\n1 3\r\n"
            "[PAQUET]\r\n0 R.\r\n\r\n[NOTE]\r\n");
}

TEST(Cpiste, NewTrack) {
  EnregistreurMessages msg;
  Cpiste p(4);
  EXPECT_EQ(p.Get_NbrCorde(), 4);
  EXPECT_EQ(p.Get_NbrMesure(), 0);
  EXPECT_EQ(p.instrument, 27);
  EXPECT_EQ(p.Get_Mesure(1), nullptr);
  EXPECT_EQ(msg.messages, Messages{"Cpiste.Get_Mesure : Indice = 1 => incorrect"});
}

TEST(Cpiste, AddsAThousandMeasuresThenRefuses) {
  EnregistreurMessages msg;
  Cpiste p(6);
  Cmesure* premiere = p.ajouterMesure();
  // Starts at 1 because premiere is already in: 999 more make 1000.
  for (int i = 1; i < 1000; ++i) ASSERT_NE(p.ajouterMesure(), nullptr);
  EXPECT_TRUE(msg.messages.empty());
  EXPECT_EQ(p.ajouterMesure(), nullptr);
  EXPECT_EQ(p.Get_NbrMesure(), 1000);
  EXPECT_EQ(p.Get_Mesure(1), premiere);
  EXPECT_EQ(p.Consulte_indice_mesure_selectionne(p.Get_Mesure(1000)), 1000);
  Cmesure ailleurs;
  EXPECT_EQ(p.Consulte_indice_mesure_selectionne(&ailleurs), 0);
  EXPECT_EQ(p.Get_Mesure(1001), nullptr);
  EXPECT_EQ(p.Get_Mesure(-5), nullptr);
  // The outer parentheses keep the macro from taking the commas between the braces as argument
  // separators.
  EXPECT_EQ(msg.messages, (Messages{"Cpiste.ajouterMesure : Nbr maxi de mesure atteind",
                                    "Cpiste.Get_Mesure : Indice = 1001 => incorrect",
                                    "Cpiste.Get_Mesure : Indice = -5 => incorrect"}));
}
}  // namespace
