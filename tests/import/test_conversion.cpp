// From a file's tracks to packets: codes for the durations, frets for the tuning,
// which track, and what the summary says was lost.
#include <gtest/gtest.h>

#include "import/lecteur_guitar_pro.h"
#include "import/lecteur_musicxml.h"
#include "outils_import.h"
#include "support/enregistreur_messages.h"

using namespace importation;

namespace {

// One track of notes on string 1, durations in 64ths as num/den.
PartitionSource source(const std::vector<std::vector<std::pair<int, int>>>& mesures, bool nolet = false) {
  // Each note is string 1, fret 5, and the single track has index 0. With nolet set, each beat is
  // marked as part of a tuplet, which changes the summary line its rounding is counted under.
  PartitionSource p;
  PisteSource piste;
  piste.cordes = 6;
  piste.accordage = {64, 59, 55, 50, 45, 40};
  piste.programme = 25;
  for (const auto& m : mesures) {
    MesureSource mesure;
    for (auto [num, den] : m) {
      TempsSource t;
      t.duree = Fraction::de(num, den);
      t.nolet = nolet;
      t.notes.push_back(NoteSource{1, 5, -1, false, false});
      mesure.temps.push_back(t);
    }
    piste.mesures.push_back(mesure);
  }
  p.pistes.push_back(piste);
  return p;
}

std::vector<std::string> codes(const Cpiste& piste, int mesure = 1) {
  std::vector<std::string> r;
  const Cmesure* m = piste.Get_Mesure(mesure);
  for (int k = 1; k <= m->Get_NbrPaquet(); ++k) r.push_back(m->Get_Paquet(k)->Get_Duree());
  return r;
}

// In 64ths the plain codes R B N C 2 3 4 are worth 64, 32, 16, 8, 4, 2 and 1, and a dot adds half.
// The expected codes come from rounding where each note ends, not its own length. Three notes of
// 16/3 should end at 5.33, 10.67 and 16: the first takes 6, the second has 4.67 left to its end
// and takes 4, the third takes 6, and the sum is exactly 16.
TEST(Durees, UneValeurSansCodeEstArrondieSansQueLErreurSAccumule) {
  using V = std::vector<std::string>;
  struct Cas {
    std::vector<std::pair<int, int>> durees;
    V attendus;
    const char* pourquoi;
  };
  const Cas cas[] = {
      {{{16, 1}, {8, 1}, {3, 2}}, {"N", "C", "4."}, "exact values keep their codes"},
      {{{16, 3}, {16, 3}, {16, 3}}, {"2.", "2", "2."}, "a triplet of eighths still fills a quarter"},
      {{{16, 5}, {16, 5}, {16, 5}, {16, 5}, {16, 5}}, {"3.", "3.", "2", "3.", "3."}, "a quintuplet too"},
      {{{32, 3}, {16, 3}}, {"C.", "2"}, "a triplet quarter then eighth: 10.7 up to 12, the eighth ends at 16"},
      {{{28, 1}}, {"B"}, "a double-dotted quarter: 24 and 32 are as near, the plain code wins"},
      {{{1, 2}}, {"4"}, "a 128th becomes the shortest code"},
      {{{128, 1}}, {"R.", "B"}, "longer than a dotted whole: split, the notes in the first"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.pourquoi);
    const ResultatImport r = convertir(source({c.durees}), 0);
    EXPECT_EQ(codes(*r.piste), c.attendus);
  }
  // 128 is cut into 96 + 32. The second packet has no notes, so the chord is not struck twice, and
  // the cut counts as one rounded duration although it makes two packets.
  const ResultatImport r = convertir(source({{{128, 1}}}), 0);
  EXPECT_EQ(decrire(*r.piste)[0], "R.[5,,,,,] B[,,,,,]");
  EXPECT_TRUE(perte(r, "1 durée sans code exact arrondie"));
  // The same kind of rounding is reported on the tuplet line once the beats are flagged as
  // tuplets.
  EXPECT_TRUE(perte(convertir(source({{{16, 3}, {16, 3}, {16, 3}}}, true), 0), "3 durées de nolets arrondies"));
}

TEST(Durees, LeCodeLePlusProche) {
  // The turning point between two codes is their midpoint: 1.25 lies between 1 and 1.5, so 1.2 and
  // 1.3 part ways. On a tie the plain code wins, as with 5 (4 or 6), 7 (6 or 8), 10 (8 or 12), 20
  // and 40. Values outside the range stop at the shortest or longest code.
  const std::pair<double, const char*> cas[] = {{0, "4"},  {1.2, "4"}, {1.3, "4."}, {5, "2"},   {7, "C"},
                                                {10, "C"}, {20, "N"},  {40, "B"},   {95, "R."}, {500, "R."}};
  for (auto [v, code] : cas) EXPECT_EQ(code_le_plus_proche(v), code) << v;
}

TEST(Liaisons, FusionneesQuandLaSommeEstUnCodeRejoueesSinon) {
  // A beat on string 2, fret 7, whose last flag marks it as tied to the note before.
  auto liee = [](int num) {
    TempsSource t;
    t.duree = Fraction::de(num, 1);
    t.notes.push_back(NoteSource{2, 7, -1, false, true});
    return t;
  };
  PartitionSource p = source({{{16, 1}}, {{16, 1}}});
  p.pistes[0].mesures[0].temps.push_back(liee(16));  // N + N: one B
  // source() put string 1, fret 5 here; the starting notes are replaced so that each tied beat
  // continues the same string and fret.
  p.pistes[0].mesures[0].temps[0].notes[0] = NoteSource{2, 7, -1, false, false};
  p.pistes[0].mesures[1].temps[0].notes[0] = NoteSource{2, 7, -1, false, false};
  p.pistes[0].mesures[1].temps.push_back(liee(4));  // N + 16th: 20 is no code
  const ResultatImport r = convertir(p, 0);
  EXPECT_EQ(decrire(*r.piste), (std::vector<std::string>{"B[,7,,,,]", "N[,7,,,,] 2[,7,,,,]"}));
  // Merged and replayed ties are counted together, hence 2 for one of each.
  EXPECT_TRUE(perte(r, "2 notes liées : fusionnées avec le paquet d'avant quand la somme est un code, rejouées sinon"));
}

// Guitar Pro 3 files built by hand for what the fixtures do not hold.
TEST(GuitarPro, CapoAccordageCordesGravesEtNotesMortes) {
  // Set up before the first import so that the check at the end of the test covers every case.
  EnregistreurMessages messages;
  PisteGp capo;
  // Fret 0 behind a capo on 2 sounds 64 + 2 = 66, which is fret 2 from the nut. The note of type 3
  // on string 6 is dead and comes out as X, without a fret.
  capo.capo = 2;
  capo.mesures = {{TempsGp{-2, false, 0, false, {{1, 0}, {6, 3, 3}}}}};
  PisteGp drop_d;
  // Only string 6 differs from standard, 38 against 40. Its open note would need fret -2, so it is
  // moved to 0 and appears in both summary lines; string 5 keeps fret 2.
  drop_d.accordage = {64, 59, 55, 50, 45, 38};
  drop_d.mesures = {{TempsGp{-2, false, 0, false, {{5, 2}, {6, 0}}}}};
  PisteGp sept;
  sept.accordage = {64, 59, 55, 50, 45, 40, 35};
  sept.mesures = {{TempsGp{-2, false, 0, false, {{6, 1}, {7, 4}}}}};
  struct Cas {
    PisteGp piste;
    std::string paquets;
    int cordes;
    std::vector<std::string> pertes;
  };
  const Cas cas[] = {
      {capo,
       "R[2,,,,,X]",
       6,
       {"capodastre en case 2 retiré : les cases sont comptées depuis le sillet, à la même hauteur"}},
      {drop_d,
       "R[,,,,2,0]",
       6,
       {"accordage différent de l'accordage standard : 1 note convertie à la même hauteur",
        "1 note hors des cases 0 à 29 : ramenées à la case jouable la plus proche"}},
      {sept, "R[,,,,,1,4]", 7, {"1 note sur les cordes 7 à 12 : cases gardées, sans hauteur dans Corvane"}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.paquets);
    const PartitionSource p = lire_guitar_pro(Gp3::fichier(90, {c.piste}, {{4, 4}}));
    const ResultatImport r = convertir(p, 0);
    EXPECT_EQ(decrire(*r.piste), std::vector<std::string>{c.paquets});
    EXPECT_EQ(r.piste->Get_NbrCorde(), c.cordes);
    // Only the lines listed are looked for, by their beginnings; an extra line in the summary
    // would not fail here.
    for (const std::string& l : c.pertes) EXPECT_TRUE(perte(r, l)) << l;
  }
  EXPECT_TRUE(messages.messages.empty());
}

TEST(GuitarPro, DureesPointeesNoletsSilencesLiaisonsEtSignatures) {
  PisteGp p;
  // The first measure adds up to 64: 24 + 8 merged into 32, three triplet eighths rounded to 6, 4
  // and 6, then a quarter rest of 16.
  p.mesures = {
      {TempsGp{0, true, 0, false, {{1, 3}}}, TempsGp{1, false, 0, false, {{1, 3, 2}}},  // N. + tied C: B
       TempsGp{1, false, 3, false, {{2, 1}}}, TempsGp{1, false, 3, false, {{2, 2}}},
       TempsGp{1, false, 3, false, {{2, 3}}}, TempsGp{0, false, 0, true, {}}},
      {TempsGp{-1, true, 0, false, {{3, 12}, {4, 14}}}},
  };
  const PartitionSource source = lire_guitar_pro(Gp3::fichier(200, {p}, {{4, 4}, {3, 4}}));
  const ResultatImport r = convertir(source, 0);
  EXPECT_EQ(decrire(*r.piste),
            (std::vector<std::string>{"B[3,,,,,] 2.[,1,,,,] 2[,2,,,,] 2.[,3,,,,] N[,,,,,]", "B.[,,12,14,,]"}));
  EXPECT_EQ(r.tempo, 200);
  EXPECT_TRUE(perte(r, "1 mesure dans une autre signature que 4/4"));
  EXPECT_TRUE(perte(r, "3 durées de nolets arrondies"));
  EXPECT_TRUE(perte(r, "1 note liée"));
}

TEST(Pistes, LaPremiereGuitarePasLesPercussionsEtLeChoixDUneAutre) {
  // The drums come first on purpose: the default track must then be index 1, not 0. Indexes count
  // from 0 while captions and error messages count from 1, so index 1 is shown as "2 - Solo".
  PisteGp batterie;
  batterie.nom = "Batterie";
  batterie.batterie = true;
  batterie.canal = 10;
  batterie.mesures = {{TempsGp{-2, false, 0, false, {{1, 36}}}}};
  PisteGp solo;
  solo.nom = "Solo";
  solo.mesures = {{TempsGp{-2, false, 0, false, {{1, 12}}}}};
  PisteGp basse;
  basse.nom = "Basse";
  // String 4, fret 3 sounds 28 + 3 = 31. The fourth string of the standard tuning is 50, so the
  // fret would be -19 and the note ends on fret 0.
  basse.accordage = {43, 38, 33, 28};
  basse.mesures = {{TempsGp{-2, false, 0, false, {{4, 3}}}}};
  const PartitionSource p = lire_guitar_pro(Gp3::fichier(120, {batterie, solo, basse}, {{4, 4}}));
  EXPECT_EQ(pistes_importables(p), (std::vector<int>{1, 2}));
  EXPECT_EQ(piste_par_defaut(p), 1);
  EXPECT_EQ(legende_piste(p, 1), "2 - Solo (6 cordes)");
  EXPECT_EQ(legende_piste(p, 2), "3 - Basse (4 cordes)");

  ResultatImport r = convertir(p, 1);
  EXPECT_EQ(decrire(*r.piste), std::vector<std::string>{"R[12,,,,,]"});
  // The count includes the drum track, even though it could not have been chosen.
  EXPECT_EQ(r.pertes.front(), "2 autres pistes non importées");
  EXPECT_EQ(r.nom_piste, "Solo");
  // The bass's low G (string 4, fret 3 from E1) is far below Corvane's fourth string.
  r = convertir(p, 2);
  EXPECT_EQ(decrire(*r.piste), std::vector<std::string>{"R[,,,0]"});
  EXPECT_EQ(r.piste->Get_NbrCorde(), 4);
  EXPECT_TRUE(perte(r, "1 note hors des cases 0 à 29"));

  // ADD_FAILURE is reached only if convertir returns; the test passes through the catch, which
  // also pins the message.
  try {
    convertir(p, 0);
    ADD_FAILURE() << "a drum track is not imported";
  } catch (const ErreurImport& e) {
    EXPECT_STREQ(e.what(), "la piste 1 n'est pas une piste de guitare (percussions, ou plus de 12 cordes)");
  }
  // Three tracks make 0 to 2 the valid indexes, so 3 is the first one past the end.
  try {
    convertir(p, 3);
    ADD_FAILURE() << "there is no fourth track";
  } catch (const ErreurImport& e) {
    EXPECT_STREQ(e.what(), "pas de piste 4 dans ce fichier (3 en tout)");
  }
}

TEST(Pistes, AuDelaDesCapacitesCeQuiEstPerduEstCompte) {
  // 1001 measures, the first with 65 sixty-fourths
  std::vector<std::string> mesures(1001, "<note><rest/><duration>16</duration></note>");
  // The whole rest is removed so that the first measure holds nothing but the 65 notes.
  mesures[0].clear();
  // Each note becomes its own packet, so their number, not their length, passes the limit of 64.
  // The remainder keeps the frets within 0 to 29, so none has to be moved.
  for (int i = 0; i < 65; ++i) mesures[0] += note_tab(1, 1, i % 30);
  const ResultatImport r = convertir(lire_musicxml(partition_xml(mesures)), 0);
  EXPECT_EQ(r.piste->Get_NbrMesure(), 1000);
  EXPECT_EQ(r.piste->Get_Mesure(1)->Get_NbrPaquet(), 64);
  EXPECT_TRUE(perte(r, "1 mesure au-delà de 1000 perdue"));
  EXPECT_TRUE(perte(r, "1 paquet au-delà de 64 dans une mesure perdu"));
}

TEST(Tempo, LePremierGardeDansLesBornes) {
  // The tempo marks stand before the measure's only note, a whole note of 16 divisions.
  auto avec_tempo = [](const std::string& sons) { return lire_musicxml(partition_xml({sons + note_tab(16, 1, 0)})); };
  ResultatImport r = convertir(avec_tempo("<sound tempo=\"500\"/>"), 0);
  EXPECT_EQ(r.tempo, 400);
  EXPECT_TRUE(perte(r, "tempo 500 ramené à 400"));
  // 0.4 would round to 0, so the lower bound of 1 applies.
  r = convertir(avec_tempo("<sound tempo=\"0.4\"/>"), 0);
  EXPECT_EQ(r.tempo, 1);
  // The first tempo is kept and rounded, 72.6 to 73; the second is only counted as ignored.
  r = convertir(avec_tempo("<sound tempo=\"72.6\"/><sound tempo=\"90\"/>"), 0);
  EXPECT_EQ(r.tempo, 73);
  EXPECT_TRUE(perte(r, "1 changement de tempo ignoré : tempo 73 gardé"));
  // a metronome mark alone: a dotted quarter at 60 is 90 quarters a minute
  r = convertir(avec_tempo("<direction><direction-type><metronome><beat-unit>quarter</beat-unit><beat-unit-dot/>"
                           "<per-minute>60</per-minute></metronome></direction-type></direction>"),
                0);
  EXPECT_EQ(r.tempo, 90);
  // A score without any tempo mark gets 120.
  EXPECT_EQ(convertir(avec_tempo(""), 0).tempo, 120);
}

}  // namespace
