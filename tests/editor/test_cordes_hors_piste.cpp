// A file may give a note any string number an int holds, and the reader keeps it.
// Such a note is drawn 12 pixels a string below its system (far out of sight for a
// huge number, without overflow), hit where it was drawn, played by its position
// in the packet with the pitch its text gives (none but "X"'s), and exported by
// its position as well. Duplicating its packet copies it whole, and the copy saves
// into a file that reads back whole and equal.
#include <climits>

#include "document/lecture.h"
#include "editor/entrees.h"
#include "export/exports.h"
#include "sound/LittleMidi.h"
#include "sound/sortie_enregistreur.h"
#include "support/canevas_enregistreur.h"
#include "support/dossier_temporaire.h"
#include "support/relecture.h"
#include "test_edition_outils.h"

namespace {

const int CORDES[] = {INT_MIN, INT_MIN + 1, -100000000, -1, 0, 7, 13, 100000000, INT_MAX - 1, INT_MAX};

class CordeHorsPiste : public EditionTest {
 protected:
  // One measure of one packet: note 1 on string s with the text given, notes 2 to 6
  // on their own strings, empty.
  void charger(int corde, const std::string& texte) {
    construire({"N"});
    CPaquet* p = piste_1->Get_Mesure(1)->Get_Paquet(1);
    p->Get_Note(1)->Set_Corde(corde);
    p->Get_Note(1)->Set_Texte(texte);
  }
  Cnote* note() { return piste_1->Get_Mesure(1)->Get_Paquet(1)->Get_Note(1); }

  CanevasEnregistreur canevas;
};

TEST_F(CordeHorsPiste, IsDrawnBelowOrAboveItsSystemAndOutOfSightWhenFar) {
  canevas.zone = {0, 0, 872, 700};  // the window
  for (int corde : CORDES) {
    SCOPED_TRACE(corde);
    charger(corde, "5");
    canevas.vider();
    piste_1->dessiner(50, 100);
    const long long y_exact = 100 + 12 * (static_cast<long long>(corde) - 1);
    const int y = note()->Get_Y();
    EXPECT_EQ(note()->Get_X(), 80);
    if (y_exact > -1000 && y_exact < 1000) {
      EXPECT_EQ(y, y_exact);
    } else {
      // on the side its number puts it, and far enough never to be seen
      EXPECT_TRUE(corde > 0 ? y >= 1 << 29 : y <= -(1 << 29)) << y;
    }
    const bool visible = y > -20 && y < 700;
    EXPECT_EQ(canevas.textes_egaux("5").size(), visible ? 1u : 0u);
  }
}

TEST_F(CordeHorsPiste, TheHitTestHoldsForAnyRecordedPosition) {
  for (int corde : CORDES) {
    SCOPED_TRACE(corde);
    charger(corde, "5");
    piste_1->dessiner(50, 100);
    placer({1, 1, 2});
    souris_enfoncee(note()->Get_X(), note()->Get_Y() + 12);
    EXPECT_EQ(position(), (Position{1, 1, 1}));
  }
  // positions at the ends of an int, and clicks there
  charger(1, "5");
  struct Cas {
    int nx, ny, x, y;
    bool touche;
  };
  const Cas cas[] = {
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX, true},         {INT_MIN, INT_MIN, INT_MIN, INT_MIN, true},
      {INT_MAX - 5, INT_MAX - 5, INT_MAX, INT_MAX, true}, {INT_MIN, INT_MIN, INT_MAX, INT_MAX, false},
      {INT_MAX, INT_MAX, INT_MIN, INT_MIN, false},        {INT_MAX, 0, INT_MAX - 4, 12, true},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::to_string(c.nx) + " " + std::to_string(c.ny) + " <- " + std::to_string(c.x) + " " +
                 std::to_string(c.y));
    placer({1, 1, 2});
    note()->placer(c.nx, c.ny);
    souris_enfoncee(c.x, c.y);
    EXPECT_EQ(position(), (Position{1, 1, c.touche ? 1 : 2}));
  }
}

TEST_F(CordeHorsPiste, PlaysByItsPositionWithThePitchItsTextGives) {
  SortieEnregistreur& sortie = installer_sortie_enregistreur();
  midi_ouvrir();
  ASSERT_TRUE(midi_ouvert);
  for (int corde : CORDES) {
    SCOPED_TRACE(corde);
    for (const auto& [texte, hauteur] : {std::pair{"5", 120u}, std::pair{"X", 0u}, std::pair{"abc", 120u}}) {
      charger(corde, texte);
      sortie.messages.clear();
      paquet_courant->jouer();
      // six all-notes-off, then the one note-on, on channel 0: position 1
      ASSERT_EQ(sortie.messages.size(), 7u);
      EXPECT_EQ(sortie.messages.back(), 0x90u + (hauteur << 8) + (127u << 16));
    }
  }
  midi_fermer();
}

TEST_F(CordeHorsPiste, IsExportedByItsPosition) {
  DossierTemporaire d;
  for (int corde : CORDES) {
    SCOPED_TRACE(corde);
    charger(corde, "5");
    ecrire_ascii(*piste_1, d.fichier("t.txt"), "https://example.org");
    ecrire_xhtml(*piste_1, d.fichier("t.html"), "https://example.org");
    EXPECT_NE(lire_octets(d.fichier("t.txt")).find("\r\n|--5--|\r\n|-----|\r\n"), std::string::npos);
    EXPECT_NE(lire_octets(d.fichier("t.html")).find("\r\n|--5--|<br />\r\n|-----|<br />\r\n"), std::string::npos);
  }
}

// The key C on packets read from a file: the copy equals the original, texts,
// strings and pitches, and saves into a file that reads back whole and equal.
TEST_F(CordeHorsPiste, ADuplicatedPacketReadsBackWholeAndEqual) {
  DossierTemporaire d;
  struct Cas {
    const char* quoi;
    std::string notes;  // the note lines of the packet read
  };
  const Cas cas[] = {
      {"a text only a string without pitch may hold",
       "6 N\r\n\r\n[NOTE]\r\n9 abc\r\n2 5\r\n3 VIDE\r\n4 X\r\n5 VIDE\r\n6 "
       "VIDE\r\n"},
      {"strings in another order", "6 C\r\n\r\n[NOTE]\r\n2 5\r\n1 5\r\n6 3\r\n4 VIDE\r\n5 29\r\n3 X\r\n"},
      {"the ends of an int", "6 N.\r\n\r\n[NOTE]\r\n-2147483648 7\r\n2147483647 abc\r\n3 1\r\n4 2\r\n5 3\r\n6 4\r\n"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    reinitialiser_etat();
    nouveau_document();
    const std::string f = d.ecrire("lu.cvn",
                                   "[ENTETE] TABLATURE\r\n\r\n[TAB]\r\n1 120\r\n\r\n[PISTE]\r\n6 1 27\r\n\r\n"
                                   "[MESURE]\r\n1 Signature\r\n\r\n[PAQUET]\r\n" +
                                       c.notes);
    ASSERT_TRUE(lire_document(f));
    ASSERT_TRUE(reinitialiser_selection());
    messages.vider();
    touche_enfoncee(VK_C, {});
    EXPECT_EQ(messages.messages, std::vector<std::string>{});
    const Cmesure* m = piste_1->Get_Mesure(1);
    ASSERT_EQ(m->Get_NbrPaquet(), 2);
    const std::string original = description_piste(*piste_1);
    // the second packet's line equals the first's
    const auto l1 = original.find(" paquet");
    const auto l2 = original.find(" paquet", l1 + 1);
    EXPECT_EQ(original.substr(l1, l2 - l1), original.substr(l2));
    Relecture r = enregistrer_et_relire(d.fichier("copie.cvn"));
    EXPECT_TRUE(r.complete) << r.erreur;
    EXPECT_EQ(r.relu, r.ecrit);
  }
}
}  // namespace
