// LittleMidi over the recorder: packing, order, channels, closed-output and
// failure behaviour, and the instrument names.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sound/LittleMidi.h"
#include "sound/sortie_enregistreur.h"
#include "support/enregistreur_messages.h"

namespace {

class LittleMidiTest : public ::testing::Test {
 protected:
  // The recorder is installed before midi_erreur is cleared, since replacing an open output closes
  // it, and a refused close writes its text there. These globals outlast a test, so each one
  // starts by resetting them.
  void SetUp() override {
    sortie = &installer_sortie_enregistreur();
    midi_erreur.clear();
    midi_peripherique = 0;
  }
  // A failed ASSERT returns from this helper only, not from the calling test. Clearing the
  // messages afterwards lets tests count from zero.
  void ouvrir() {
    midi_ouvrir();
    ASSERT_TRUE(midi_ouvert);
    sortie->messages.clear();
  }
  EnregistreurMessages boites;  // nothing here may show a message
  SortieEnregistreur* sortie = nullptr;
  void TearDown() override { EXPECT_TRUE(boites.messages.empty()); }
};

// midi_envoyer takes the output as an argument, so this works without midi_ouvrir. Status plus
// channel fills the low byte, then d1, then d2: 0x90, 5, 40, 127 becomes 0x95, 0x28, 0x7F, hence
// 0x007F2895.
TEST_F(LittleMidiTest, EmballageDesMessagesCourts) {
  struct Cas {
    std::uint8_t statut, canal, d1, d2;
    std::uint32_t attendu;
  };
  const Cas cas[] = {
      {0xC0, 0, 127, 0, 0x00007FC0}, {0xC0, 15, 127, 0, 0x00007FCF}, {0x90, 5, 40, 127, 0x007F2895},
      {0xB0, 0, 123, 0, 0x00007BB0}, {0x90, 0, 64, 127, 0x007F4090}, {0xC0, 9, 0, 0, 0x000000C9},
  };
  std::vector<std::uint32_t> attendus;
  for (const Cas& c : cas) {
    midi_envoyer(sortie, c.statut, c.canal, c.d1, c.d2);
    attendus.push_back(c.attendu);
  }
  EXPECT_EQ(sortie->messages, attendus);
}

TEST_F(LittleMidiTest, ChangerInstrumentEnvoieSeizeCanauxDansLOrdre) {
  ouvrir();
  midi_changer_instrument(127);
  ASSERT_EQ(sortie->messages.size(), 16u);
  // Channel 0 comes first and the channel is the low digit, so the last message is 0x00007FCF.
  for (std::uint32_t canal = 0; canal < 16; ++canal) EXPECT_EQ(sortie->messages[canal], 0x00007FC0u + canal);
  EXPECT_EQ(midi_erreur, "");
}

TEST_F(LittleMidiTest, InstrumentInconnuOuvertEtFerme) {
  // 128 is the first value out of range and 255 the last a byte can hold. Each pass starts by
  // closing what the previous one opened.
  for (int programme : {128, 200, 255}) {
    SCOPED_TRACE(programme);
    // closed: nothing at all
    midi_fermer();
    // A marker text: with the output closed, even a bad programme must not replace it.
    midi_erreur = "avant";
    midi_changer_instrument(static_cast<std::uint8_t>(programme));
    EXPECT_EQ(midi_erreur, "avant");
    EXPECT_TRUE(sortie->messages.empty());
    // open: the text, nothing sent, output unchanged
    ouvrir();
    midi_changer_instrument(static_cast<std::uint8_t>(programme));
    EXPECT_EQ(midi_erreur, "Instrument inconnu (0..127) : " + std::to_string(programme));
    EXPECT_TRUE(sortie->messages.empty());
    EXPECT_TRUE(midi_ouvert);
  }
}

TEST_F(LittleMidiTest, FrappeDesCordes) {
  // Controller 0x7B (123) in the second byte, channels 0 to 5 in the low digit. Every strike
  // starts with these six, before any note.
  const std::vector<std::uint32_t> coupures = {0x7BB0, 0x7BB1, 0x7BB2, 0x7BB3, 0x7BB4, 0x7BB5};
  ouvrir();
  // strings 1, 2 and 6: the six all-notes-off, then channels 0, 1 and 5 only
  midi_jouer_cordes(64, 59, PAS_DE_NOTE, PAS_DE_NOTE, PAS_DE_NOTE, 40);
  std::vector<std::uint32_t> attendus = coupures;
  attendus.insert(attendus.end(), {0x007F4090, 0x007F3B91, 0x007F2895});
  EXPECT_EQ(sortie->messages, attendus);

  sortie->messages.clear();
  // 255 on a string means no note, so only the cuts remain.
  midi_jouer_cordes(255, 255, 255, 255, 255, 255);
  EXPECT_EQ(sortie->messages, coupures);

  sortie->messages.clear();
  midi_jouer_cordes(1, 2, 3, 4, 5, 6);
  attendus = coupures;
  // The pitch sits in the second byte, hence 256 * corde. String 3 with pitch 3 goes to channel 2:
  // 0x007F0392.
  for (std::uint32_t corde = 1; corde <= 6; ++corde) attendus.push_back(0x007F0090 + 256 * corde + (corde - 1));
  EXPECT_EQ(sortie->messages, attendus);

  sortie->messages.clear();
  midi_couper_notes();
  EXPECT_EQ(sortie->messages, coupures);
}

TEST_F(LittleMidiTest, SortieFermeeToutEstSansEffet) {
  midi_erreur = "inchangé";
  midi_fermer();  // never opened
  midi_changer_instrument(27);
  midi_changer_instrument(200);
  midi_jouer_cordes(64, 59, 55, 50, 45, 40);
  midi_couper_notes();
  EXPECT_FALSE(midi_ouvert);
  // Closing an output that is not open never reaches the recorder.
  EXPECT_EQ(sortie->nbr_fermetures, 0);
  EXPECT_TRUE(sortie->messages.empty());
  EXPECT_EQ(midi_erreur, "inchangé");
}

TEST_F(LittleMidiTest, OuvertureRepeteeGardeLaSortie) {
  EXPECT_EQ(midi_sortie, nullptr);
  midi_ouvrir();
  EXPECT_TRUE(midi_ouvert);
  // SetUp put 0 here; opening is what selects the mapper.
  EXPECT_EQ(midi_peripherique, MIDI_MAPPER);
  EXPECT_EQ(midi_sortie, sortie);
  midi_ouvrir();
  midi_ouvrir();
  // The later calls find the output open and do not open it a second time.
  EXPECT_EQ(sortie->nbr_ouvertures, 1);
  EXPECT_EQ(midi_sortie, sortie);
  midi_fermer();
  EXPECT_FALSE(midi_ouvert);
  EXPECT_EQ(sortie->nbr_fermetures, 1);
  midi_fermer();
  EXPECT_EQ(sortie->nbr_fermetures, 1);
  // opens again after a close
  midi_ouvrir();
  EXPECT_TRUE(midi_ouvert);
  EXPECT_EQ(sortie->nbr_ouvertures, 2);
}

TEST_F(LittleMidiTest, EchecsDeLaSortie) {
  // open failure: stays closed with the device's text, and is tried again next time
  sortie->faire_echouer(2, 0, 0, "Pas de périphérique");
  midi_ouvrir();
  EXPECT_FALSE(midi_ouvert);
  EXPECT_EQ(midi_erreur, "Pas de périphérique (2)");
  midi_changer_instrument(0);
  EXPECT_TRUE(sortie->messages.empty());
  sortie->code_ouvrir = 0;
  midi_ouvrir();
  EXPECT_TRUE(midi_ouvert);

  // send failure: the text, and the following messages still go out
  sortie->messages.clear();
  sortie->faire_echouer(0, 7, 0, "Envoi refusé");
  midi_changer_instrument(5);
  // The recorder keeps the refused messages too, so sixteen entries prove that the first refusal
  // did not end the loop over the channels.
  EXPECT_EQ(sortie->messages.size(), 16u);
  EXPECT_EQ(midi_erreur, "Envoi refusé (7)");

  // close failure: stays open
  sortie->faire_echouer(0, 0, 9, "Fermeture refusée");
  midi_fermer();
  EXPECT_TRUE(midi_ouvert);
  EXPECT_EQ(midi_erreur, "Fermeture refusée (9)");
  // Since the output stayed open, a second close is a real attempt, and succeeds once the code is
  // zero.
  sortie->code_fermer = 0;
  midi_fermer();
  EXPECT_FALSE(midi_ouvert);
}

TEST_F(LittleMidiTest, ErreurLimiteeA255Caracteres) {
  sortie->faire_echouer(1, 0, 0, std::string(300, 'a'));
  midi_ouvrir();
  // The limit covers the whole text: with 300 letters the cut comes before the code, so no " (1)"
  // is left.
  EXPECT_EQ(midi_erreur, std::string(255, 'a'));
  // a cut never leaves half a UTF-8 character
  sortie->faire_echouer(1, 0, 0, std::string(254, 'a') + "é" + std::string(10, 'b'));
  midi_ouvrir();
  // The limit counts bytes. The é takes bytes 255 and 256, so keeping 255 would split it; it is
  // dropped whole and 254 remain.
  EXPECT_EQ(midi_erreur, std::string(254, 'a'));
}

TEST_F(LittleMidiTest, ChoisirUneSortieFermeLaPrecedente) {
  // the old output is closed before it goes: a recorder that refuses to close
  // still gets the call, and its text is kept
  ouvrir();
  sortie->faire_echouer(0, 0, 3, "Occupé");
  // The call closes the old recorder, then returns the new one, which sortie must follow.
  sortie = &installer_sortie_enregistreur();
  EXPECT_EQ(midi_erreur, "Occupé (3)");
  EXPECT_FALSE(midi_ouvert);
  // A newly chosen output is not open yet: midi_sortie stays null until midi_ouvrir.
  EXPECT_EQ(midi_sortie, nullptr);
  midi_ouvrir();
  EXPECT_EQ(midi_sortie, sortie);
}

// Families hold eight programmes each, so the rows test the first and last of every family, plus
// 27. Values from 128 up give two empty names.
TEST(NomInstrument, TableDesFamilles) {
  struct Cas {
    // An int, so that a failure prints the number; a std::uint8_t would be streamed as a
    // character.
    int programme;
    const char* famille;
    const char* instrument;
  };
  const Cas cas[] = {
      {0, "Piano", "Acoustic grand piano"},
      {7, "Piano", "Clavinet"},
      {8, "Chromatic Percussion", "Celesta"},
      {15, "Chromatic Percussion", "Dulcimer"},
      {16, "Organ", "Hammond organ"},
      {23, "Organ", "Tango accordion"},
      {24, "Guitar", "Acoustic guitar (nylon)"},
      {27, "Guitar", "Electric guitar (clean)"},
      {31, "Guitar", "Guitar harmonics"},
      {32, "Bass", "Acoustic bass"},
      {39, "Bass", "Synth bass 2"},
      {40, "Strings", "Violin"},
      {47, "Strings", "Timpani"},
      {48, "Ensemble", "String ensemble 1"},
      {55, "Ensemble", "Orchestra hit"},
      {56, "Brass (Cuivre)", "Trumpet"},
      {63, "Brass (Cuivre)", "Synth. brass 2"},
      {64, "Reed (Roseau)", "Soprano sax"},
      {71, "Reed (Roseau)", "Clarinet"},
      {72, "Pipe", "Piccolo"},
      {79, "Pipe", "Ocarina"},
      {80, "Synth Lead", "Lead 1 (square)"},
      {87, "Synth Lead", "Lead 8 (brass + lead)"},
      {88, "Synth Pad", "Pad 1 (new age)"},
      {95, "Synth Pad", "Pad 8 (sweep)"},
      {96, "Synth F/X", "Rain"},
      {103, "Synth F/X", "Sci-Fi"},
      {104, "Ethnic", "Sitar"},
      {111, "Ethnic", "Shanai"},
      {112, "Percussive", "Tinker Bell"},
      {119, "Percussive", "Reverse Cymbal"},
      {120, "Sound Effects", "Guitar fret noise"},
      {127, "Sound Effects", "Gunshot"},
      {128, "", ""},
      {255, "", ""},
  };
  for (const Cas& c : cas) {
    // Starting from non-empty strings shows that both are overwritten, even when the expected
    // names are empty.
    std::string famille = "x", instrument = "y";
    nom_instrument(static_cast<std::uint8_t>(c.programme), famille, instrument);
    EXPECT_EQ(famille, c.famille) << c.programme;
    EXPECT_EQ(instrument, c.instrument) << c.programme;
  }
}

}  // namespace
