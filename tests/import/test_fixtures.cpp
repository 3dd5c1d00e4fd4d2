// Files written by programs that are not ours (MuseScore 3, TuxGuitar 1.5.6; see
// fixtures/generer.sh): each imports to the packets its source holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/importation.h"
#include "outils_import.h"
#include "support/enregistreur_messages.h"

using namespace importation;

namespace {

std::string fixture(const std::string& nom) {
  return std::string(CORVANE_SOURCE_DIR) + "/tests/import/fixtures/" + nom;
}

// source.mid, by hand: E4 D4 C4-B3 A3 | C3 E3 G3 half, rest, G3 | E3 F3 G3 A3
// sixteenths, B3 dotted, C4, D4 | E2 whole; in standard tuning on the lowest frets.
const std::vector<std::string> MELODIE = {
    "N[0,,,,,] N[,3,,,,] C[,1,,,,] C[,0,,,,] N[,,2,,,]",
    "B[,,0,2,3,] N[,,,,,] N[,,0,,,]",
    "2[,,,2,,] 2[,,,3,,] 2[,,0,,,] 2[,,2,,,] N.[,0,,,,] C[,1,,,,] N[,3,,,,]",
    "R[,,,,,0]",
};

// source_tab.musicxml as MuseScore writes it back: drop D tuning, a triplet (its
// last note moved by MuseScore to string 2), a chord, a tie, a dead note, a 3/4
// measure, a whole rest.
const std::vector<std::string> TABLATURE = {
    "N[0,,,,,] N[,0,,,,] 2.[,,0,,,] 2[,,2,,,] 2.[,0,,,,] N[,,,2,2,0]",
    "B.[3,,,,,] N[,X,,,,]",
    "N[,,,,,0] N[,,,,,3] N[,,,,3,]",
    "R[,,,,,]",
};

// riche.gp3 (ours, by its format's description) as TuxGuitar reads it and writes it
// again: drop D and a capo on fret 2 (frets counted from the nut at the same
// pitch), a chord diagram (its name lost), a hammer-on and a bend (lost), a triplet, a half tied to a quarter, a dead
// note, a 3/4 measure, a whole rest.
const std::vector<std::string> RICHE = {
    "N[7,,,,,] N[9,,,,,] 2.[,3,,,,] 2[,5,,,,] 2.[,7,,,,] N[,,,2,4,0]",
    "B.[5,,,,,] N[,X,,,,]",
    "N[,,,,,0] N[,,,,,5] N[,,,,5,]",
    "R[,,,,,]",
};
const std::vector<std::string> PERTES_RICHE = {"1 autre piste non importée",
                                               "1 mesure dans une autre signature que 4/4",
                                               "3 durées de nolets arrondies",
                                               "1 note liée",
                                               "2 effets perdus",
                                               "4 paroles ou textes perdus",
                                               "2 signes de reprise ignorés",
                                               "capodastre en case 2 retiré",
                                               "accordage différent de l'accordage standard : 3 notes converties"};

const std::vector<std::string> PERTES_TABLATURE = {"1 mesure dans une autre signature que 4/4",
                                                   "3 durées de nolets arrondies",
                                                   "1 note liée",
                                                   "2 paroles ou textes perdus",
                                                   "2 signes de reprise ignorés",
                                                   "accordage différent de l'accordage standard : 3 notes converties",
                                                   "2 notes hors des cases 0 à 29"};

// TuxGuitar's Guitar Pro 3 writer leaves the chord diagram out.
std::vector<std::string> sans_diagramme() {
  std::vector<std::string> l = PERTES_RICHE;
  for (std::string& t : l)
    if (t == "4 paroles ou textes perdus") t = "3 paroles ou textes perdus";
  return l;
}
const std::vector<std::string> PERTES_RICHE_GP3 = sans_diagramme();

struct CasFixture {
  const char* fichier;
  const std::vector<std::string>* paquets;
  int tempo;
  std::vector<std::string> pertes;  // beginnings of lines that must be there
};

TEST(FixturesDAutresProgrammes, ChaqueFichierDonneLesPaquetsDeSaSource) {
  EnregistreurMessages messages;
  const CasFixture cas[] = {
      {"tuxguitar.gp3", &MELODIE, 100, {"1 changement de tempo ignoré : tempo 100 gardé"}},
      {"tuxguitar.gp4", &MELODIE, 100, {"1 changement de tempo ignoré : tempo 100 gardé"}},
      {"tuxguitar.gp5", &MELODIE, 100, {"1 changement de tempo ignoré : tempo 100 gardé"}},
      {"musescore_midi.musicxml",
       &MELODIE,
       100,
       // MuseScore writes the dotted quarter of measure 3 as a quarter tied to an eighth
       {"1 note liée", "1 changement de tempo ignoré", "18 notes sans corde ni case placées"}},
      {"musescore_tab.musicxml", &TABLATURE, 90, PERTES_TABLATURE},
      {"musescore_tab.mxl", &TABLATURE, 90, PERTES_TABLATURE},
      {"riche.gp3", &RICHE, 96, PERTES_RICHE},
      {"tuxguitar_riche.gp3", &RICHE, 96, PERTES_RICHE_GP3},
      {"tuxguitar_riche.gp4", &RICHE, 96, PERTES_RICHE},
      {"tuxguitar_riche.gp5", &RICHE, 96, PERTES_RICHE},
  };
  for (const CasFixture& c : cas) {
    SCOPED_TRACE(c.fichier);
    const PartitionSource p = lire_fichier(fixture(c.fichier));
    ASSERT_EQ(p.pistes.size(), c.paquets == &RICHE ? 2u : 1u);
    ASSERT_EQ(piste_par_defaut(p), 0);
    const ResultatImport r = convertir(p, 0);
    EXPECT_EQ(decrire(*r.piste), *c.paquets);
    EXPECT_EQ(r.piste->Get_NbrCorde(), 6);
    EXPECT_EQ(r.piste->instrument, 25);  // acoustic guitar (steel)
    EXPECT_EQ(r.tempo, c.tempo);
    for (const std::string& debut : c.pertes) EXPECT_TRUE(perte(r, debut)) << debut;
    EXPECT_EQ(r.pertes.size(), c.pertes.size());
  }
  EXPECT_TRUE(messages.messages.empty());
}

// The second track of the rich file, a bass: its notes are far below the strings of
// the same numbers on a guitar, so they come to fret 0 and the summary says so.
TEST(FixturesDAutresProgrammes, LaBasseDuFichierRicheEstLaSecondePiste) {
  for (const char* f : {"riche.gp3", "tuxguitar_riche.gp4", "tuxguitar_riche.gp5"}) {
    SCOPED_TRACE(f);
    const PartitionSource p = lire_fichier(fixture(f));
    EXPECT_EQ(legende_piste(p, 1), "2 - Basse (4 cordes)");
    const ResultatImport r = convertir(p, 1);
    EXPECT_EQ(r.piste->Get_NbrCorde(), 4);
    EXPECT_EQ(r.piste->instrument, 33);
    EXPECT_EQ(decrire(*r.piste),
              (std::vector<std::string>{"N[,,,0] N[,,,0] B[,,0,]", "R[,,,0]", "B[,0,,] N[,,,]", "R[0,,,]"}));
    EXPECT_TRUE(perte(r, "6 notes hors des cases 0 à 29"));
  }
}

// The pitches Corvane plays for the tab fixture are the ones the score sounds:
// only drop D's low D, which no fret of a standard low E gives, is moved (to E2).
TEST(FixturesDAutresProgrammes, LesHauteursDeLaTablatureSontCellesDeLaPartition) {
  const PartitionSource p = lire_fichier(fixture("musescore_tab.musicxml"));
  const ResultatImport r = convertir(p, 0);
  std::vector<int> hauteurs;
  for (int m = 1; m <= r.piste->Get_NbrMesure(); ++m)
    for (int k = 1; k <= r.piste->Get_Mesure(m)->Get_NbrPaquet(); ++k) {
      const CPaquet* paquet = r.piste->Get_Mesure(m)->Get_Paquet(k);
      for (int n = paquet->Get_NbrNote(); n >= 1; --n)
        if (!paquet->Get_Note(n)->Get_Texte().empty()) hauteurs.push_back(paquet->Get_Note(n)->Get_Hauteur());
    }
  // E4 B3 | G3 A3 B3 | D2 B2 E3 | G4 | X | D2 G2 C3, lowest string first in a chord
  const std::vector<int> attendues = {64, 59, 55, 57, 59, 40, 47, 52, 67, 0, 40, 43, 48};
  EXPECT_EQ(hauteurs, attendues);
}

}  // namespace
