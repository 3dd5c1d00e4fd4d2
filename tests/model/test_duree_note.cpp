/*
 * Runs tables of cases over the duration codes and over the pitch of a note. The codes go through
 * a CPaquet, whose stepping methods return a code and leave the packet's own alone. A note
 * computes its pitch when its text is set, from the string it has at that moment, so the string
 * must be set first.
 */
#include <gtest/gtest.h>

#include "model/duree.h"
#include "model/paquet.h"
#include "platform/erreurs.h"
#include "platform/fichier_texte.h"
#include "support/dossier_temporaire.h"

namespace {
// One code, its value and the codes expected from diminuerDuree, augmenterDuree and
// basculerPointee. A dot adds half ("N" 16, "N." 24). A step keeps the dot and stops at the ends:
// "4" shortens to itself, "R." lengthens to itself.
struct CasDuree {
  const char* code;
  double valeur;
  const char* plus_court;
  const char* plus_long;
  const char* bascule;
};

// Every code of the table and a few texts that are no code.
const CasDuree kDurees[] = {
    {"4", 1, "4", "3", "4."},
    {"4.", 1.5, "4.", "3.", "4"},
    {"3", 2, "4", "2", "3."},
    {"3.", 3, "4.", "2.", "3"},
    {"2", 4, "3", "C", "2."},
    {"2.", 6, "3.", "C.", "2"},
    {"C", 8, "2", "N", "C."},
    {"C.", 12, "2.", "N.", "C"},
    {"N", 16, "C", "B", "N."},
    {"N.", 24, "C.", "B.", "N"},
    {"B", 32, "N", "R", "B."},
    {"B.", 48, "N.", "R.", "B"},
    {"R", 64, "B", "R", "R."},
    {"R.", 96, "B.", "R.", "R"},
    {"Z", VALEUR_CODE_INCONNU, "", "", ""},
    {"n", VALEUR_CODE_INCONNU, "", "", ""},
    {" N", VALEUR_CODE_INCONNU, "", "", ""},
    {"N ", VALEUR_CODE_INCONNU, "", "", ""},
    {"N..", VALEUR_CODE_INCONNU, "", "", ""},
    {"", VALEUR_CODE_INCONNU, "", "", ""},
};

TEST(Duree, TableAndSteppingRulesThroughThePacket) {
  for (const auto& c : kDurees) {
    SCOPED_TRACE(std::string("code '") + c.code + "'");
    CPaquet p;
    p.Set_Duree(c.code);
    EXPECT_EQ(p.valeurDuree(), c.valeur);
    EXPECT_EQ(p.diminuerDuree(), c.plus_court);
    EXPECT_EQ(p.augmenterDuree(), c.plus_long);
    EXPECT_EQ(p.basculerPointee(), c.bascule);
    EXPECT_EQ(p.Get_Duree(), c.code);  // the rules only give a result
    // A text that is no code has position 0 and toggles to an empty text, from which no second
    // toggle leads back.
    if (position_code(c.code) != 0) {
      EXPECT_EQ(code_pointe_bascule(code_pointe_bascule(c.code)), c.code);
    }
  }
  // Checked first, because the rows of kDurees after the 14th are no codes and must not be
  // compared.
  ASSERT_EQ(CODES_DUREE.size(), 14u);
  for (std::size_t i = 0; i < CODES_DUREE.size(); ++i) EXPECT_EQ(CODES_DUREE[i], kDurees[i].code);
}

struct CasHauteur {
  int corde;
  const char* texte;
  int hauteur;  // -1: conversion error
};

TEST(Cnote, PitchFromStringAndText) {
  // An X gives 0, even on string 0 or 7. Otherwise a string outside 1 to 6 gives 120 with no
  // conversion, which is why string 9 takes "abc" and string 3 fails on it. A fret from 0 to 29
  // adds to the open string: 45 + 7 = 52.
  const CasHauteur cas[] = {
      {1, "0", 64},
      {2, "0", 59},
      {3, "0", 55},
      {4, "0", 50},
      {5, "0", 45},
      {6, "0", 40},
      {5, "7", 52},
      {1, "12", 76},
      {1, "29", 93},
      {6, "29", 69},
      {1, "30", 120},
      {3, "-1", 120},
      {1, "", 120},
      {7, "7", 120},
      {0, "7", 120},
      {9, "abc", 120},
      {0, "X", 0},
      {7, "X", 0},
      {4, "X", 0},
      {3, "abc", -1},
      {1, "x", -1},
      {2, "VIDE", -1},
      {6, "99999999999", -1},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(std::to_string(c.corde) + " '" + c.texte + "'");
    Cnote n;
    n.Set_Corde(c.corde);
    if (c.hauteur < 0) {
      try {
        n.Set_Texte(c.texte);
        ADD_FAILURE() << "no conversion error";
      } catch (const ErreurConversion& e) {
        EXPECT_EQ(std::string(e.what()), std::string("'") + c.texte + "' n'est pas une valeur entière correcte");
      }
      EXPECT_EQ(n.Get_Texte(), c.texte);
      // A new note has pitch 0, so this value was set in spite of the exception.
      EXPECT_EQ(n.Get_Hauteur(), SANS_HAUTEUR);
    } else {
      n.Set_Texte(c.texte);
      EXPECT_EQ(n.Get_Hauteur(), c.hauteur);
      EXPECT_EQ(n.Get_Texte(), c.texte);
    }
  }
}

TEST(Cnote, StartsClearAndKeepsItsPitchWhenItsStringChanges) {
  Cnote n;
  EXPECT_EQ(n.Get_X(), 0);
  EXPECT_EQ(n.Get_Y(), 0);
  EXPECT_EQ(n.Get_Corde(), 0);
  EXPECT_EQ(n.Get_Texte(), "");
  EXPECT_EQ(n.Get_Hauteur(), 0);
  EXPECT_FALSE(n.Get_Selection());
  n.Set_Corde(1);
  n.Set_Texte("5");
  n.Set_Corde(6);
  // Still 64 + 5 from string 1. Setting the same text again computes anew from string 6: 40 + 5.
  EXPECT_EQ(n.Get_Hauteur(), 69);
  n.Set_Texte("5");
  EXPECT_EQ(n.Get_Hauteur(), 45);
  // calculerHauteur uses its arguments, not the note's fields
  n.calculerHauteur(1, "0");
  EXPECT_EQ(n.Get_Hauteur(), 64);
  EXPECT_EQ(n.Get_Texte(), "5");
  n.Set_Selection(true);
  EXPECT_TRUE(n.Get_Selection());
}

TEST(Cnote, WritesItsLineWithVideForAnEmptyText) {
  DossierTemporaire d;
  CPaquet p;
  Cnote* vide = p.ajouterNote(1, "");
  Cnote* morte = p.ajouterNote(12, "X");
  Cnote* frette = p.ajouterNote(-3, "17");
  FichierTexteEcriture f(d.fichier("n.cvn"));
  vide->ecrire(f);
  vide->ecrire(f);
  morte->ecrire(f);
  frette->ecrire(f);
  f.valider();
  EXPECT_EQ(lire_octets(d.fichier("n.cvn")), "1 VIDE\r\n1 VIDE\r\n12 X\r\n-3 17\r\n");
  EXPECT_EQ(vide->Get_Texte(), "");
}
}  // namespace
