// The instrument menu: 128 items in 16 families, each storing its program number.
#include <QMenu>
#include <cctype>

#include "fenetre_essai.h"
#include "sound/instruments.h"

namespace {

// "N", the caption's letters and digits, "1"; a few items were named otherwise.
TEST(TableInstruments, ItemNamesFollowTheirCaptionsSaveTheNamedExceptions) {
  // Keyed by program number. Caption "84 - Lead 5  (charang)" would give N84Lead5charang1 by the
  // rule, but the item is called N84Lead51, so it has to be listed here.
  const std::map<int, std::string> autres = {{0, "N11"},
                                             {8, "Celesta1"},
                                             {9, "Glockenspiel1"},
                                             {10, "Musicbox1"},
                                             {11, "Vibraphone1"},
                                             {12, "Marimba1"},
                                             {13, "Xylophone1"},
                                             {14, "Tubularbells1"},
                                             {15, "Dulcimer1"},
                                             {16, "N1Hammondorgan1"},
                                             {24, "Acousticguitarnylon1"},
                                             {37, "N67Slapbass21"},
                                             {82, "N82Lead31"},
                                             {83, "N83Lead41"},
                                             {84, "N84Lead51"},
                                             {85, "N85Lead61"},
                                             {86, "N86Lead71"},
                                             {87, "N87Lead81"}};
  // The index in the table must equal the program number, because the menu test below finds each
  // item by position alone.
  for (int n = 0; n < 128; ++n) {
    const ElementInstrument& e = ELEMENTS_INSTRUMENT[n];
    EXPECT_EQ(e.programme, n);
    std::string regle = "N";
    // Spaces, hyphens and parentheses drop out, so "127 - Gunshot" becomes N127Gunshot1. The cast
    // is needed because std::isalnum is undefined for a negative char.
    for (char c : e.legende)
      if (std::isalnum(static_cast<unsigned char>(c))) regle += c;
    regle += "1";
    auto it = autres.find(n);
    EXPECT_EQ(e.nom, it == autres.end() ? regle : it->second) << n;
    // every caption holds its number before the hyphen
    const std::string legende(e.legende);
    // std::stoi skips leading spaces and stops at the first character that is not a digit, so " 8
    // " gives 8 and "38" gives 38. A caption that starts with no number makes it throw, which
    // fails the test.
    EXPECT_EQ(std::stoi(legende.substr(0, legende.find('-'))), n) << legende;
  }
  EXPECT_EQ(ELEMENTS_INSTRUMENT[25].nom, "N25Acousticguitarsteel1");
  // captions that differ from the name table on purpose
  EXPECT_EQ(ELEMENTS_INSTRUMENT[5].legende, "5 - Chorused piano3");
  // The spacing is compared exactly: a leading space here, no space before the hyphen in 38 and
  // 111, two spaces before "(charang)" in 84.
  EXPECT_EQ(ELEMENTS_INSTRUMENT[8].legende, " 8 - Celesta");
  EXPECT_EQ(ELEMENTS_INSTRUMENT[38].legende, "38- Synth bass 1");
  EXPECT_EQ(ELEMENTS_INSTRUMENT[84].legende, "84 - Lead 5  (charang)");
  EXPECT_EQ(ELEMENTS_INSTRUMENT[111].legende, "111- Shanai");
  EXPECT_EQ(ELEMENTS_INSTRUMENT[127].legende, "127 - Gunshot");
}

TEST_F(FenetreReelle, InstrumentMenuHoldsSixteenFamiliesOfEightItems) {
  ouvrir();
  auto* instrument = fenetre->findChild<QMenu*>("Instrument1");
  ASSERT_NE(instrument, nullptr);
  const QList<QAction*> familles = instrument->actions();
  // Fatal on a mismatch, since the loop indexes the list up to 15; the size check on each family's
  // items guards the inner loop in the same way.
  ASSERT_EQ(familles.size(), 16);
  for (int f = 0; f < 16; ++f) {
    QMenu* m = familles[f]->menu();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->title().toStdString(), FAMILLES_INSTRUMENT[f].legende);
    EXPECT_EQ(m->objectName().toStdString(), FAMILLES_INSTRUMENT[f].nom);
    const QList<QAction*> items = m->actions();
    ASSERT_EQ(items.size(), 8);
    for (int k = 0; k < 8; ++k) {
      // Families are consecutive runs of eight in the flat table: family 15, item 7 is program
      // 127.
      const ElementInstrument& e = ELEMENTS_INSTRUMENT[8 * f + k];
      EXPECT_EQ(items[k]->objectName().toStdString(), e.nom);
      EXPECT_EQ(items[k]->text().toStdString(), e.legende);
      // The action carries its program number as data, apart from its caption and object name.
      EXPECT_EQ(items[k]->data().toInt(), 8 * f + k);
      EXPECT_FALSE(items[k]->isCheckable());
    }
  }
  EXPECT_EQ(familles[15]->text(), "Sound Effects");
}

TEST_F(FenetreReelle, ChoosingAnInstrumentStoresSendsAndNamesIt) {
  ouvrir();
  fenetre->FormActivate();
  struct Cas {
    const char* item;
    int programme;
    const char* panneau;
  };
  // Each panel text joins the program number, the family caption and the instrument's name.
  // Program 0 comes twice in a row to show that an unchanged choice is not skipped.
  const Cas cas[] = {{"N85Lead61", 85, " 85 - Synth Lead - Lead 6 (voice)"},
                     {"N86Lead71", 86, " 86 - Synth Lead - Lead 7 (fifths)"},
                     {"N11", 0, " 0 - Piano - Acoustic grand piano"},
                     {"N11", 0, " 0 - Piano - Acoustic grand piano"},  // the same again is sent again
                     {"N127Gunshot1", 127, " 127 - Sound Effects - Gunshot"}};
  // Kept from before the choices, to show afterwards that the selection has not moved.
  Cmesure* mesure = mesure_courante;
  Cnote* note = note_courante;
  for (const Cas& c : cas) {
    // Emptied for each case, so the count of 16 covers this choice alone.
    sortie->messages.clear();
    action(c.item)->trigger();
    EXPECT_EQ(piste_courante->instrument, c.programme) << c.item;
    EXPECT_EQ(panneau(1), c.panneau) << c.item;
    ASSERT_EQ(sortie->messages.size(), 16u) << c.item;
    // One program change per channel, in channel order, with the status in the low byte and the
    // program in the next: program 85 on channel 3 is 0xC3 + 0x5500 = 0x55C3.
    for (std::uint32_t canal = 0; canal < 16; ++canal)
      EXPECT_EQ(sortie->messages[canal], 0xC0u + canal + 256u * c.programme);
  }
  EXPECT_EQ(mesure_courante, mesure);
  EXPECT_EQ(note_courante, note);
  EXPECT_EQ(nom_fichier, "");
  EXPECT_TRUE(messages.messages.empty());
}

TEST_F(FenetreReelle, ChoosingAnInstrumentWithTheOutputClosedStillStoresIt) {
  ouvrir();
  midi_fermer();
  // Cleared after closing, so that anything sent by the closing itself is not counted against the
  // choice.
  sortie->messages.clear();
  action("N25Acousticguitarsteel1")->trigger();
  EXPECT_EQ(piste_courante->instrument, 25);
  EXPECT_EQ(panneau(1), " 25 - Guitar - Acoustic guitar (steel)");
  EXPECT_TRUE(sortie->messages.empty());
}

}  // namespace
