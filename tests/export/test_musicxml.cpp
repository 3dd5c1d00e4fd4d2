// The MusicXML export: its text, read back by Python's XML parser, and converted by
// MuseScore 3 to MIDI and to its own format.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>

#include "document/etat.h"
#include "export/document_codes.h"
#include "export/musicxml.h"
#include "support/enregistreur_messages.h"
#include "support/programmes_externes.h"

namespace {

std::vector<std::string> lignes(const std::string& texte) {
  std::vector<std::string> v;
  std::istringstream flux(texte);
  for (std::string l; std::getline(flux, l);) v.push_back(l);
  return v;
}

class ExportMusicXml : public ::testing::Test {
 protected:
  void SetUp() override { reinitialiser_etat(); }
  void TearDown() override { reinitialiser_etat(); }

  std::string ecrire(Cpiste& piste, const std::string& titre = "codes", int t = 120) {
    const std::string nom = dossier.fichier("sortie.musicxml");
    ecrire_musicxml(DocumentExporte{piste, t, titre}, nom);
    return nom;
  }
  // What lire_musicxml.py prints of the file.
  std::vector<std::string> lire(const std::string& fichier) {
    ResultatProgramme r = executer({python_debian(), PYTHON_EXPORTS + "lire_musicxml.py", fichier});
    EXPECT_EQ(r.statut, 0) << r.sortie;
    return lignes(r.sortie);
  }
  static bool python(std::string& raison) {
    if (!python_debian().empty()) return true;
    raison = "python3 is not installed";
    return false;
  }

  DossierTemporaire dossier;
  EnregistreurMessages messages;
};

TEST_F(ExportMusicXml, TexteEgalAuFichierDeReference) {
  auto piste = piste_codes();
  const std::string attendu = lire_octets(GOLDEN_EXPORTS + "codes.musicxml");
  ASSERT_FALSE(attendu.empty());
  EXPECT_EQ(lire_octets(ecrire(*piste)), attendu);
  EXPECT_TRUE(messages.messages.empty());
}

TEST_F(ExportMusicXml, LuParUnAnalyseurXml) {
  std::string raison;
  if (!python(raison)) GTEST_SKIP() << raison;
  auto piste = piste_codes();
  const std::vector<std::string> attendu = {
      "version 4.0", "titre codes", "partie Electric guitar (clean)", "programme 28", "mesure 1", "divisions 32",
      "temps 4/4", "cle TAB", "cordes 6",
      // line 1 is the lowest string: E2 A2 D3 G3 B3 E4
      "accord 1 40", "accord 2 45", "accord 3 50", "accord 4 55", "accord 5 59", "accord 6 64", "tempo 120 120",
      "note 64 32 quarter 0 corde 1 case 0", "note accord 43 32 quarter 0 corde 6 case 3",
      "note 71 48 quarter 1 corde 2 case 12", "note repos 16 eighth 0", "note 50 32 quarter 0 corde 5 case 5",
      "note accord 40 32 quarter 0 corde 6 case 0 tete x",
      // 63 64ths: shorter than 4/4, written as it is
      "mesure 2", "note 65 2 64th 0 corde 1 case 1", "note 66 3 64th 1 corde 1 case 2",
      "note 67 3 64th 1 corde 1 case 3", "note 62 4 32nd 0 corde 2 case 3", "note 63 6 32nd 1 corde 2 case 4",
      "note 60 8 16th 0 corde 3 case 5", "note 61 12 16th 1 corde 3 case 6", "note 60 24 eighth 1 corde 4 case 10",
      "note 59 64 half 0 corde 4 case 9", "note accord 52 64 half 0 corde 5 case 7", "mesure 3",
      "note 69 96 half 1 corde 3 case 14", "note 59 32 quarter 0 corde 2 case 0", "mesure 4",
      "note 40 128 whole 0 corde 6 case 0 tete x",
      // 96 64ths: longer than 4/4, written as it is
      "mesure 5", "note 81 192 whole 1 corde 1 case 17", "note accord 74 192 whole 1 corde 2 case 15",
      "note accord 69 192 whole 1 corde 3 case 14"};
  EXPECT_EQ(lire(ecrire(*piste)), attendu);
}

TEST_F(ExportMusicXml, CasParticuliers) {
  std::string raison;
  if (!python(raison)) GTEST_SKIP() << raison;
  // Four strings; an unknown code plays as a 64th; a measure without packets and a
  // packet without notes take no place; a fret without a pitch is not written.
  auto piste = std::make_shared<Cpiste>(4);
  piste->instrument = 200;
  Cmesure* m = piste->ajouterMesure();
  CPaquet* p = m->ajouterPaquet("Z");
  for (int s = 1; s <= 4; ++s) p->ajouterNote(s, s == 4 ? "2" : "");
  m->ajouterPaquet("N");
  piste->ajouterMesure();
  m = piste->ajouterMesure();
  p = m->ajouterPaquet("C");
  for (int s = 1; s <= 4; ++s) p->ajouterNote(s, s == 1 ? "30" : "");
  const std::vector<std::string> attendu = {"version 4.0",    "titre a & <b> \"c\"",
                                            "partie Guitare", "mesure 1",
                                            "divisions 32",   "temps 4/4",
                                            "cle TAB",        "cordes 4",
                                            "accord 1 50",    "accord 2 55",
                                            "accord 3 59",    "accord 4 64",
                                            "tempo 87 87",    "note 52 2 64th 0 corde 4 case 2",
                                            "mesure 3",       "note repos 16 eighth 0"};
  EXPECT_EQ(lire(ecrire(*piste, "a & <b> \"c\"", 87)), attendu);

  // Nothing that plays: still a valid part.
  Cpiste vide(6);
  vide.ajouterMesure();
  const auto l = lire(ecrire(vide, "vide"));
  ASSERT_GE(l.size(), 5u);
  EXPECT_EQ(l[4], "mesure 1");
}

// MuseScore, a notation program no one here wrote, converts the file.
class MuseScoreMusicXml : public ExportMusicXml {
 protected:
  void SetUp() override {
    ExportMusicXml::SetUp();
    std::string raison;
    if (!musescore.demarre(raison)) GTEST_SKIP() << raison;
    piste = piste_codes();
    xml = ecrire(*piste);
  }
  MuseScore musescore;
  std::shared_ptr<Cpiste> piste;
  std::string xml;
};

TEST_F(MuseScoreMusicXml, SonMidiJoueLesNotesDuDocument) {
  std::string raison;
  if (!module_python("mido", raison)) GTEST_SKIP() << raison;
  const std::string mid = dossier.fichier("musescore.mid");
  ResultatProgramme r = musescore.convertir(xml, mid);
  ASSERT_EQ(r.statut, 0) << r.sortie;
  r = executer({python_debian(), PYTHON_EXPORTS + "lire_midi.py", mid});
  ASSERT_EQ(r.statut, 0) << r.sortie;
  // (start, pitch, length) of its notes; MuseScore plays a dead note at its
  // open-string pitch and ends its notes a tick early.
  std::vector<std::tuple<int, int, int>> lues, attendues;
  for (const std::string& l : lignes(r.sortie)) {
    std::istringstream mots(l);
    std::string genre;
    int debut, canal, hauteur, longueur;
    if (mots >> genre >> debut >> canal >> hauteur >> longueur && genre == "note")
      lues.emplace_back(debut, hauteur, longueur);
  }
  for (const auto& notes : {NOTES_CODES, NOTES_MORTES_CODES})
    for (const auto& [debut, corde, hauteur, longueur] : notes) attendues.emplace_back(debut, hauteur, longueur);
  std::sort(lues.begin(), lues.end());
  std::sort(attendues.begin(), attendues.end());
  ASSERT_EQ(lues.size(), attendues.size()) << r.sortie;
  for (std::size_t i = 0; i < lues.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(std::get<0>(lues[i]), std::get<0>(attendues[i]));
    EXPECT_EQ(std::get<1>(lues[i]), std::get<1>(attendues[i]));
    EXPECT_NEAR(std::get<2>(lues[i]), std::get<2>(attendues[i]), 2);
  }
}

// Its own file (.mscx): pitch, string (0 the highest) and fret of every note.
struct NoteMscx {
  int hauteur, corde, fret;
};

std::vector<NoteMscx> notes_mscx(const std::string& texte) {
  std::vector<NoteMscx> notes;
  const std::regex note(R"(<Note>[\s\S]*?<pitch>(\d+)</pitch>[\s\S]*?<fret>(\d+)</fret>\s*<string>(\d+)</string>)");
  for (auto it = std::sregex_iterator(texte.begin(), texte.end(), note); it != std::sregex_iterator(); ++it)
    notes.push_back({std::stoi((*it)[1]), std::stoi((*it)[3]) + 1, std::stoi((*it)[2])});
  return notes;
}

// The measures keep their lengths, short and long, and the notes their pitches.
TEST_F(MuseScoreMusicXml, SonFichierGardeLesMesuresEtLesHauteurs) {
  const std::string mscx = dossier.fichier("musescore.mscx");
  ResultatProgramme r = musescore.convertir(xml, mscx);
  ASSERT_EQ(r.statut, 0) << r.sortie;
  const std::string texte = lire_octets(mscx);
  std::vector<std::string> longueurs;
  const std::regex mesure(R"re(<Measure( len="([0-9/]+)")?>)re");
  for (auto it = std::sregex_iterator(texte.begin(), texte.end(), mesure); it != std::sregex_iterator(); ++it)
    longueurs.push_back((*it)[2].matched ? (*it)[2].str() : "4/4");
  EXPECT_EQ(longueurs, (std::vector<std::string>{"4/4", "63/64", "4/4", "4/4", "6/4"}));

  std::multiset<int> lues, attendues;
  for (const NoteMscx& n : notes_mscx(texte)) {
    lues.insert(n.hauteur);
    // Whatever string MuseScore puts a note on, that string and fret give its pitch.
    EXPECT_EQ(hauteur_corde_a_vide(n.corde) + n.fret, n.hauteur) << n.hauteur;
  }
  for (const auto& notes : {NOTES_CODES, NOTES_MORTES_CODES})
    for (const auto& n : notes) attendues.insert(std::get<2>(n));
  EXPECT_EQ(lues, attendues);
  EXPECT_NE(texte.find("<head>cross</head>"), std::string::npos);  // the dead notes
}

// The frets and strings come back as written.
TEST_F(MuseScoreMusicXml, SonFichierGardeLesCasesEtLesCordes) {
  const std::string mscx = dossier.fichier("musescore.mscx");
  ASSERT_EQ(musescore.convertir(xml, mscx).statut, 0);
  const std::string texte = lire_octets(mscx);
  std::multiset<std::tuple<int, int, int>> lues, attendues;  // pitch, string, fret
  for (const NoteMscx& n : notes_mscx(texte)) lues.insert({n.hauteur, n.corde, n.fret});
  for (const auto& [debut, corde, hauteur, longueur] : NOTES_CODES)
    attendues.insert({hauteur, corde, hauteur - hauteur_corde_a_vide(corde)});
  for (const auto& [debut, corde, hauteur, longueur] : NOTES_MORTES_CODES) attendues.insert({hauteur, corde, 0});
  if (lues == attendues) return;

  // MuseScore 3.2 (Debian 12) frets every note it imports anew, at the lowest
  // fret, even in a MusicXML file it wrote itself: shown with its own file (B4 put
  // on the B string at fret 12) before this test gives up on that reader.
  std::string m = texte;
  const auto p = m.find("<pitch>71</pitch>");
  ASSERT_NE(p, std::string::npos);
  const auto f = m.find("<fret>", p);
  m.replace(f, m.find("</string>", p) - f, "<fret>12</fret>\n              <string>1");
  const std::string modifie = dossier.ecrire("modifie.mscx", m), propre = dossier.fichier("propre.musicxml");
  ASSERT_EQ(musescore.convertir(modifie, propre).statut, 0);
  ASSERT_TRUE(std::regex_search(lire_octets(propre), std::regex(R"(<string>2</string>\s*<fret>12</fret>)")))
      << "MuseScore did not write the fret it was given";
  const std::string relu = dossier.fichier("relu.mscx");
  ASSERT_EQ(musescore.convertir(propre, relu).statut, 0);
  if (lire_octets(relu).find("<fret>12</fret>") == std::string::npos)
    GTEST_SKIP() << "this MuseScore re-frets every MusicXML import, even its own export, so frets and strings "
                    "cannot be checked through it (its pitches are, in SonFichierGardeLesMesuresEtLesHauteurs)";
  EXPECT_EQ(lues, attendues) << "MuseScore keeps the frets it wrote, but not ours";
}

}  // namespace
