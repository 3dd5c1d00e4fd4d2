// The readers on what real files hold beyond the fixtures, and on damaged or
// hostile bytes: a clear refusal, never a read past the end or a huge allocation.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "import/importation.h"
#include "import/lecteur_guitar_pro.h"
#include "import/lecteur_musicxml.h"
#include "outils_import.h"
#include "platform/erreurs.h"
#include "support/dossier_temporaire.h"

using namespace importation;

namespace {

std::string octets_de(const std::string& fichier) {
  std::ifstream f(std::string(CORVANE_SOURCE_DIR) + "/tests/import/fixtures/" + fichier, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::string refus(const std::function<void()>& lire) {
  try {
    lire();
  } catch (const ErreurImport& e) {
    return e.what();
  }
  return "(lu sans erreur)";
}

const std::string UNE_MESURE =
    "<note><pitch><step>E</step><octave>4</octave></pitch><duration>8</duration><voice>1</voice></note>"
    "<note><rest/><duration>8</duration><voice>1</voice></note>";

TEST(MusicXml, TimewiseEtPartwiseDonnentLaMemePiste) {
  const std::string partwise = partition_xml({note_tab(8, 1, 3) + note_tab(8, 2, 5), note_tab(16, 6, 0)});
  const std::string timewise =
      "<?xml version=\"1.0\"?><score-timewise><part-list><score-part id=\"P1\"><part-name>Guitare</part-name>"
      "</score-part></part-list>"
      "<measure number=\"1\"><part id=\"P1\"><attributes><divisions>4</divisions></attributes>" +
      note_tab(8, 1, 3) + note_tab(8, 2, 5) + "</part></measure><measure number=\"2\"><part id=\"P1\">" +
      note_tab(16, 6, 0) + "</part></measure></score-timewise>";
  const auto a = decrire(*convertir(lire_musicxml(partwise), 0).piste);
  EXPECT_EQ(a, (std::vector<std::string>{"B[3,,,,,] B[,5,,,,]", "R[,,,,,0]"}));
  EXPECT_EQ(decrire(*convertir(lire_musicxml(timewise), 0).piste), a);
}

TEST(MusicXml, UnePorteeQuiRepeteLaTablatureNePerdRienUneSecondeVoixSi) {
  // staff 1 standard notation, staff 2 the TAB staff holding the same notes
  const std::string details =
      "<divisions>4</divisions><staves>2</staves><staff-details number=\"2\"><staff-lines>6</staff-lines>"
      "<staff-tuning line=\"1\"><tuning-step>E</tuning-step><tuning-octave>2</tuning-octave></staff-tuning>"
      "</staff-details>";
  const std::string standard =
      "<note><pitch><step>E</step><octave>4</octave></pitch><duration>16</duration><voice>1</voice>"
      "<staff>1</staff></note><backup><duration>16</duration></backup>";
  const std::string tab = note_tab(16, 1, 0, "<voice>5</voice><staff>2</staff>");
  // the pitch the tab note is written with is that of string 1, fret 0
  std::string meme = partition_xml({standard + tab}, "", details);
  std::size_t i = meme.rfind("<step>C</step><octave>4</octave>");
  meme.replace(i, 32, "<step>E</step><octave>4</octave>");
  ResultatImport r = convertir(lire_musicxml(meme), 0);
  EXPECT_EQ(decrire(*r.piste), std::vector<std::string>{"R[0,,,,,]"});
  EXPECT_FALSE(perte(r, "1 note d'une autre voix"));

  const std::string deux_voix = partition_xml({note_tab(16, 1, 0, "<voice>1</voice>") +
                                               "<backup><duration>16</duration>"
                                               "</backup><note><pitch><step>A</step><octave>3</octave></pitch>"
                                               "<duration>16</duration><voice>2</voice></note>"});
  r = convertir(lire_musicxml(deux_voix), 0);
  EXPECT_EQ(decrire(*r.piste), std::vector<std::string>{"R[0,,,,,]"});
  EXPECT_TRUE(perte(r, "1 note d'une autre voix ou portée perdue"));
}

TEST(MusicXml, LesTrousDUneVoixSontDesSilencesUneMesureVideAussi) {
  const std::string trou = note_tab(4, 1, 0) + "<forward><duration>4</duration></forward>" + note_tab(8, 1, 1);
  const ResultatImport r = convertir(lire_musicxml(partition_xml({trou, ""})), 0);
  EXPECT_EQ(decrire(*r.piste), (std::vector<std::string>{"N[0,,,,,] N[,,,,,] B[1,,,,,]", "R[,,,,,]"}));
}

TEST(MusicXml, SansTablatureLesNotesSontPlaceesDApresLeurHauteur) {
  // an E minor chord written an octave up for guitar, and a note below the low E
  const std::string accord =
      "<note><pitch><step>E</step><octave>2</octave></pitch><duration>8</duration></note>"
      "<note><chord/><pitch><step>B</step><octave>2</octave></pitch><duration>8</duration></note>"
      "<note><chord/><pitch><step>E</step><octave>3</octave></pitch><duration>8</duration></note>"
      "<note><chord/><pitch><step>G</step><octave>3</octave></pitch><duration>8</duration></note>"
      "<note><pitch><step>C</step><octave>2</octave></pitch><duration>8</duration></note>";
  const std::string partie =
      "<score-part id=\"P1\"><part-name>Guitare</part-name><midi-instrument id=\"I\"><midi-program>30</midi-program>"
      "</midi-instrument></score-part>";
  const ResultatImport r =
      convertir(lire_musicxml(partition_xml({accord}, partie,
                                            "<divisions>4</divisions><transpose><chromatic>0</chromatic>"
                                            "<octave-change>-1</octave-change></transpose>")),
                0);
  // sounding an octave lower, all five are below what the strings reach
  EXPECT_TRUE(perte(r, "5 notes hors des cases 0 à 29"));
  EXPECT_EQ(r.piste->instrument, 29);
  const ResultatImport sans = convertir(lire_musicxml(partition_xml({accord}, partie)), 0);
  EXPECT_EQ(decrire(*sans.piste), std::vector<std::string>{"B[,,0,2,2,0] B[,,,,,0]"});
  EXPECT_TRUE(perte(sans, "5 notes sans corde ni case placées d'après sa hauteur"));
  EXPECT_TRUE(perte(sans, "1 note hors des cases 0 à 29"));
}

TEST(MusicXml, LesPercussionsNeSontPasUnePisteDeGuitare) {
  const std::string deux =
      "<?xml version=\"1.0\"?><score-partwise><part-list>"
      "<score-part id=\"D\"><part-name>Batterie</part-name><midi-instrument id=\"x\"><midi-channel>10</midi-channel>"
      "</midi-instrument></score-part><score-part id=\"G\"><part-name>Guitare</part-name></score-part></part-list>"
      "<part id=\"D\"><measure><attributes><divisions>4</divisions></attributes><note><unpitched><display-step>C"
      "</display-step><display-octave>5</display-octave></unpitched><duration>16</duration></note></measure></part>"
      "<part id=\"G\"><measure><attributes><divisions>4</divisions></attributes>" +
      UNE_MESURE + "</measure></part></score-partwise>";
  const PartitionSource p = lire_musicxml(deux);
  ASSERT_EQ(p.pistes.size(), 2u);
  EXPECT_TRUE(p.pistes[0].percussion);
  EXPECT_EQ(pistes_importables(p), std::vector<int>{1});
  EXPECT_EQ(piste_par_defaut(p), 1);
  const ResultatImport r = convertir(p, 1);
  EXPECT_EQ(decrire(*r.piste), std::vector<std::string>{"B[0,,,,,] B[,,,,,]"});
  EXPECT_TRUE(perte(r, "1 autre piste non importée"));
  EXPECT_TRUE(perte(r, "aucun instrument indiqué"));
}

TEST(MusicXml, CeQuiNEstPasUnePartitionEstRefuseAvecSaRaison) {
  const std::pair<std::string, std::string> cas[] = {
      {"", "ce n'est pas un fichier MusicXML"},
      {"<html><body/></html>", "ce n'est pas une partition MusicXML (élément html)"},
      {"<score-partwise><part-list></part-list>", "MusicXML illisible"},
      {"<score-partwise><part-list/></score-partwise>", "aucune partie dans ce fichier MusicXML"},
      {partition_xml({UNE_MESURE}, "", "<divisions>0</divisions>"), "valeur incorrecte pour divisions"},
      {partition_xml({"<note><rest/><duration>deux</duration></note>"}), "durée incorrecte"},
      {partition_xml({note_tab(4, 1, 300)}), "valeur incorrecte pour fret"},
  };
  for (const auto& [xml, debut] : cas) {
    SCOPED_TRACE(xml.substr(0, 60));
    EXPECT_EQ(refus([&] { lire_musicxml(xml); }).rfind(debut, 0), 0u) << refus([&] { lire_musicxml(xml); });
  }
}

// An entity that doubles at each level must not fill memory.
TEST(MusicXml, LesEntitesQuiSeMultiplientSontRefusees) {
  std::string dtd = "<!DOCTYPE score-partwise [<!ENTITY a0 \"xxxxxxxxxxxxxxxx\">";
  for (int i = 1; i < 30; ++i)
    dtd += "<!ENTITY a" + std::to_string(i) + " \"&a" + std::to_string(i - 1) + ";&a" + std::to_string(i - 1) + ";\">";
  dtd += "]>";
  const std::string xml = "<?xml version=\"1.0\"?>" + dtd +
                          "<score-partwise><part-list><score-part id=\"P1\"><part-name>&a29;</part-name>"
                          "</score-part></part-list></score-partwise>";
  EXPECT_NE(refus([&] { lire_musicxml(xml); }), "(lu sans erreur)");
}

TEST(Mxl, LaPartitionQueNommeLeConteneurSinonLaPremiere) {
  DossierTemporaire d;
  const std::string xml = partition_xml({note_tab(16, 2, 7)});
  const std::string conteneur =
      "<?xml version=\"1.0\"?><container><rootfiles><rootfile full-path=\"dossier/vraie.xml\" "
      "media-type=\"application/vnd.recordare.musicxml+xml\"/></rootfiles></container>";
  ASSERT_TRUE(ecrire_archive(d.fichier("a.mxl"), {{"META-INF/container.xml", conteneur},
                                                  {"autre.xml", partition_xml({note_tab(16, 1, 1)})},
                                                  {"dossier/vraie.xml", xml}}));
  EXPECT_EQ(decrire(*convertir(lire_fichier(d.fichier("a.mxl")), 0).piste), std::vector<std::string>{"R[,7,,,,]"});
  ASSERT_TRUE(ecrire_archive(d.fichier("b.mxl"), {{"partition.musicxml", xml}}));
  EXPECT_EQ(decrire(*convertir(lire_fichier(d.fichier("b.mxl")), 0).piste), std::vector<std::string>{"R[,7,,,,]"});
}

TEST(Mxl, UneArchiveVideAbimeeOuQuiGonfleEstRefusee) {
  DossierTemporaire d;
  ASSERT_TRUE(ecrire_archive(d.fichier("vide.mxl"), {{"lisez-moi.txt", "rien"}}));
  // a score that would inflate beyond the limit from a few hundred kilobytes
  const std::string enorme(TAILLE_MAX_MUSICXML + 1, ' ');
  ASSERT_TRUE(ecrire_archive(d.fichier("bombe.mxl"), {{"partition.xml", enorme}}));
  std::string tronquee = octets_de("musescore_tab.mxl");
  tronquee.resize(tronquee.size() / 2);
  const std::pair<std::string, std::string> cas[] = {
      {d.fichier("vide.mxl"), "aucune partition MusicXML dans l'archive .mxl"},
      {d.fichier("bombe.mxl"), "partition trop grande dans l'archive .mxl"},
      {d.ecrire("tronquee.mxl", tronquee), "ce n'est pas une archive .mxl lisible"},
      {d.ecrire("texte.mxl", partition_xml({UNE_MESURE})), "ce n'est pas une archive .mxl lisible"},
  };
  for (const auto& [fichier, raison] : cas) {
    const std::string t = refus([&] { lire_fichier(fichier); });
    EXPECT_EQ(t.rfind(fichier + " : " + raison, 0), 0u) << t;
  }
}

TEST(GuitarPro, ChaqueDebutDUnFichierEstRefuseSansLirePlusLoin) {
  for (const char* nom : {"tuxguitar.gp3", "tuxguitar.gp4", "tuxguitar.gp5"}) {
    const std::string entier = octets_de(nom);
    ASSERT_GT(entier.size(), 1000u) << nom;
    // a copy of exactly the prefix, so that AddressSanitizer sees any read beyond it
    for (std::size_t n = 0; n < entier.size(); ++n) {
      std::unique_ptr<char[]> debut(new char[n + 1]);
      std::copy(entier.begin(), entier.begin() + static_cast<std::ptrdiff_t>(n), debut.get());
      const std::string t = refus([&] { lire_guitar_pro(std::string_view(debut.get(), n)); });
      ASSERT_EQ(
          t.rfind("fichier Guitar Pro illisible", 0) == 0 || t.rfind("ce n'est pas un fichier Guitar Pro", 0) == 0,
          true)
          << nom << " cut at " << n << ": " << t;
    }
  }
}

TEST(GuitarPro, LesNombresQuiDepassentLeFichierSontRefuses) {
  PisteGp p;
  p.mesures = {{TempsGp{-2, false, 0, false, {{1, 0}}}}};
  std::size_t position = 0;
  const std::string bon = Gp3::fichier(120, {p}, {{4, 4}}, 25, &position);
  ASSERT_NO_THROW(lire_guitar_pro(bon));
  auto avec_entier = [&](std::size_t ou, std::uint32_t v) {
    std::string f = bon;
    for (int i = 0; i < 4; ++i) f[ou + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
    return f;
  };
  struct Cas {
    std::string octets;
    std::string raison;
  };
  const Cas cas[] = {
      {avec_entier(position, 0x7FFFFFFF), "nombre incorrect de mesures (2147483647)"},
      {avec_entier(position, 0xFFFFFFFF), "nombre incorrect de mesures (-1)"},
      {avec_entier(position + 4, 300), "nombre incorrect de pistes"},
      {avec_entier(position + 4, 0), "nombre incorrect de pistes"},
      {"\x18"
       "FICHIER GUITAR PRO v2.21" +
           std::string(6 + 1000, '\0'),
       "version de Guitar Pro non prise en charge"},
      {std::string(1000, 'x'), "ce n'est pas un fichier Guitar Pro 3, 4 ou 5"},
  };
  for (const Cas& c : cas) {
    const std::string t = refus([&] { lire_guitar_pro(c.octets); });
    EXPECT_NE(t.find(c.raison), std::string::npos) << t;
  }
}

TEST(Fichiers, LeFormatVientDeLExtensionEtUnFichierManquantLeDit) {
  EXPECT_EQ(format_du_nom("a/b.GP5"), Format::guitar_pro);
  EXPECT_EQ(format_du_nom("b.gp3"), Format::guitar_pro);
  EXPECT_EQ(format_du_nom("b.MusicXML"), Format::musicxml);
  EXPECT_EQ(format_du_nom("b.xml"), Format::musicxml);
  EXPECT_EQ(format_du_nom("b.mxl"), Format::mxl);
  EXPECT_EQ(format_du_nom("b.cvn"), Format::aucun);
  EXPECT_EQ(format_du_nom("gp5"), Format::aucun);
  EXPECT_EQ(nom_cvn("/x/y/chanson.gp5"), "/x/y/chanson.cvn");
  try {
    lire_fichier("/pas/la.gp4");
    ADD_FAILURE();
  } catch (const ErreurES& e) {
    EXPECT_STREQ(e.what(), "/pas/la.gp4 : Fichier introuvable");
  }
}

}  // namespace
