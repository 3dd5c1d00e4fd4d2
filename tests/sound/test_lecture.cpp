// Starting and stopping playback, and the strike of a packet, through the recorder.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "document/commandes.h"
#include "document/etat.h"
#include "editor/commandes_edition.h"
#include "sound/LittleMidi.h"
#include "sound/lecture.h"
#include "sound/sortie_enregistreur.h"
#include "support/enregistreur_messages.h"
#include "support/fenetre_test.h"

namespace {

using Messages = std::vector<std::uint32_t>;

// A program change on all sixteen channels: status and channel in the low byte, programme in the
// next one. Programme 27 (0x1B) gives 0x1BC0 to 0x1BCF.
Messages instrument(std::uint32_t programme) {
  Messages m;
  for (std::uint32_t c = 0; c < 16; ++c) m.push_back(0xC0u + c + (programme << 8));
  return m;
}

// Controller 123, all notes off, on channels 0 to 5 only: one channel for each string.
Messages couper() {
  Messages m;
  for (std::uint32_t c = 0; c < 6; ++c) m.push_back(0xB0u + c + (123u << 8));
  return m;
}

// Velocity is fixed at 127. Pitch 64 on channel 0 gives 0x007F4090.
std::uint32_t note_on(std::uint32_t canal, std::uint32_t hauteur) {
  return 0x90u + canal + (hauteur << 8) + (127u << 16);
}

Messages operator+(Messages a, const Messages& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class Lecture : public ::testing::Test {
 protected:
  // An ASSERT that fails here keeps the test body from running. Whatever opening sent is dropped,
  // so a test compares only its own messages.
  void SetUp() override {
    reinitialiser_etat();
    nouveau_document();
    sortie = &installer_sortie_enregistreur();
    midi_ouvrir();
    ASSERT_TRUE(midi_ouvert);
    sortie->messages.clear();
  }
  void TearDown() override {
    midi_choisir_sortie(nullptr);
    reinitialiser_etat();
    EXPECT_TRUE(boites.messages.empty());
  }
  // textes[0] goes to note 1. A list shorter than six leaves the remaining notes as
  // nouveau_document made them.
  void frettes(const std::vector<std::string>& textes) {
    for (std::size_t i = 0; i < textes.size(); ++i)
      paquet_courant->Get_Note(static_cast<int>(i) + 1)->Set_Texte(textes[i]);
  }

  FenetreTest fenetre;
  EnregistreurMessages boites;
  SortieEnregistreur* sortie = nullptr;
};

TEST_F(Lecture, FrappeDesCordesUneEtSix) {
  frettes({"0", "", "", "", "", "3"});
  commande_lecture();
  // String 6 is 40 when open, so fret 3 gives 43, on channel 5. Programme 27 is what a new
  // document's track holds.
  EXPECT_EQ(sortie->messages, (instrument(27) + couper() + Messages{note_on(0, 64), note_on(5, 43)}));
  EXPECT_TRUE(en_lecture);
  EXPECT_FALSE(fenetre.stop_enfonce());
  EXPECT_EQ(fenetre.repeints, 1);
}

TEST_F(Lecture, UnPaquetVideSonneCommeUnSilence) {
  commande_lecture();
  EXPECT_EQ(sortie->messages, instrument(27) + couper());
}

// Pitch is the open string plus the fret: 64 + 12 = 76 on string 1, 45 + 29 = 74 on string 5. The
// X on string 2 is still sent as a note, with pitch 0.
TEST_F(Lecture, NoteEtouffeeEtToutesLesCordes) {
  piste_courante->instrument = 256 + 30;  // only the low eight bits are sent
  frettes({"12", "X", "0", "5", "29", "1"});
  lancer_lecture();
  EXPECT_EQ(sortie->messages,
            (instrument(30) + couper() +
             Messages{note_on(0, 76), note_on(1, 0), note_on(2, 55), note_on(3, 55), note_on(4, 74), note_on(5, 41)}));
  EXPECT_FALSE(en_lecture);  // lancer_lecture leaves the flag to its callers
  EXPECT_FALSE(fenetre.stop_enfonce());
}

TEST_F(Lecture, SeulesLesSixPremieresNotesSontLues) {
  // A packet from a file: three notes, or eight.
  CPaquet court;
  court.ajouterNote(1, "2");
  court.ajouterNote(2, "");
  court.ajouterNote(3, "4");
  // jouer on the packet itself sends no instrument: the expected list starts with the cuts.
  court.jouer();
  EXPECT_EQ(sortie->messages, (couper() + Messages{note_on(0, 66), note_on(2, 59)}));

  sortie->messages.clear();
  CPaquet long_;
  // Notes 7 and 8 hold text that is not a fret, and must have no effect on what is sent.
  for (int s = 1; s <= 8; ++s) long_.ajouterNote(s, s == 6 ? "0" : s > 6 ? "abc" : "");
  long_.jouer();
  EXPECT_EQ(sortie->messages, (couper() + Messages{note_on(5, 40)}));
}

TEST_F(Lecture, LectureRepeteeFrappeDeNouveau) {
  frettes({"", "", "2"});
  // Any value but zero would do: it shows that a start leaves the counter alone.
  compteur_lecture = 7;
  commande_lecture();
  commande_lecture();
  const Messages frappe = instrument(27) + couper() + Messages{note_on(2, 57)};
  EXPECT_EQ(sortie->messages, frappe + frappe);
  EXPECT_EQ(compteur_lecture, 7);
  EXPECT_TRUE(en_lecture);
}

TEST_F(Lecture, Stop) {
  frettes({"3"});
  commande_lecture();
  sortie->messages.clear();
  // Forgets the repaint made by the start, so the count below belongs to the stop.
  fenetre.repeints = 0;
  commande_stop();
  EXPECT_EQ(sortie->messages, couper());
  EXPECT_FALSE(en_lecture);
  EXPECT_TRUE(fenetre.stop_enfonce());
  EXPECT_EQ(fenetre.repeints, 1);
  EXPECT_TRUE(note_courante->Get_Selection());
}

// With the output closed, the playing flag and the Stop button still follow both commands; only
// the messages are missing.
TEST_F(Lecture, SortieFermee) {
  midi_fermer();
  ASSERT_FALSE(midi_ouvert);
  sortie->messages.clear();
  frettes({"3"});
  commande_lecture();
  EXPECT_TRUE(en_lecture);
  EXPECT_FALSE(fenetre.stop_enfonce());
  commande_stop();
  EXPECT_FALSE(en_lecture);
  EXPECT_TRUE(fenetre.stop_enfonce());
  EXPECT_TRUE(sortie->messages.empty());
}

}  // namespace
