// The Standard MIDI File export: its bytes, read back by python3-mido, and
// imported by MuseScore 3.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "document/etat.h"
#include "export/document_codes.h"
#include "export/midi.h"
#include "platform/erreurs.h"
#include "support/enregistreur_messages.h"
#include "support/programmes_externes.h"

namespace {

// What lire_midi.py prints, split in words a line.
std::vector<std::vector<std::string>> lire_midi(const std::string& fichier) {
  // Every output line becomes a list of words cut at white space, with its kind ("note", "tempo",
  // "nom") as word 0. A name holding spaces is therefore spread over several words.
  ResultatProgramme r = executer({python_debian(), PYTHON_EXPORTS + "lire_midi.py", fichier});
  // A non-fatal check: gtest's ASSERT macros need a function returning void, so after a failed
  // script the caller still gets whatever was printed.
  EXPECT_EQ(r.statut, 0) << r.sortie;
  std::vector<std::vector<std::string>> lignes;
  std::istringstream flux(r.sortie);
  std::string ligne;
  while (std::getline(flux, ligne)) {
    std::istringstream mots(ligne);
    std::vector<std::string> v;
    std::string mot;
    while (mots >> mot) v.push_back(mot);
    lignes.push_back(v);
  }
  return lignes;
}

// Keeps the lines whose first word is genre, in their printed order. A blank line gives an empty
// list, so emptiness is tested before l[0] is read.
std::vector<std::vector<std::string>> lignes_de(const std::vector<std::vector<std::string>>& toutes,
                                                const std::string& genre) {
  std::vector<std::vector<std::string>> r;
  for (const auto& l : toutes)
    if (!l.empty() && l[0] == genre) r.push_back(l);
  return r;
}

class ExportMidi : public ::testing::Test {
 protected:
  void SetUp() override { reinitialiser_etat(); }
  void TearDown() override { reinitialiser_etat(); }

  // titre serves both as the file's base name and as the title inside the document, so two calls
  // with the same title in one test write to the same path.
  std::string ecrire(Cpiste& piste, int t = 120, const std::string& titre = "codes") {
    const std::string nom = dossier.fichier(titre + ".mid");
    ecrire_midi(DocumentExporte{piste, t, titre}, nom);
    return nom;
  }

  DossierTemporaire dossier;
  EnregistreurMessages messages;
};

TEST_F(ExportMidi, OctetsEgauxAuFichierDeReference) {
  auto piste = piste_codes();
  const std::string attendu = lire_octets(GOLDEN_EXPORTS + "codes.mid");
  // Without this, an empty reference would match an export that wrote nothing.
  ASSERT_FALSE(attendu.empty());
  EXPECT_EQ(lire_octets(ecrire(*piste)), attendu);
  EXPECT_TRUE(messages.messages.empty());
}

TEST_F(ExportMidi, MidoRetrouveChaqueNoteSonDebutEtSaLongueur) {
  std::string raison;
  if (!module_python("mido", raison)) GTEST_SKIP() << raison;
  auto piste = piste_codes();
  const auto lignes = lire_midi(ecrire(*piste));
  ASSERT_FALSE(lignes.empty());
  EXPECT_EQ(lignes[0], (std::vector<std::string>{"format", "1", "pistes", "2", "division", "480"}));
  // The tempo is in microseconds per quarter note: 60,000,000 / 120 = 500,000.
  EXPECT_EQ(lignes_de(lignes, "tempo"), (std::vector<std::vector<std::string>>{{"tempo", "0", "500000"}}));
  EXPECT_EQ(lignes_de(lignes, "mesure"), (std::vector<std::vector<std::string>>{{"mesure", "0", "4/4"}}));
  std::vector<std::vector<std::string>> programmes;
  // One program change for each of the six string channels, at tick 0. MIDI counts programs from
  // 0, where the MusicXML test expects 28 for the same document.
  for (int c = 0; c < 6; ++c) programmes.push_back({"programme", "0", std::to_string(c), "27"});
  EXPECT_EQ(lignes_de(lignes, "programme"), programmes);
  EXPECT_EQ(lignes_de(lignes, "nom"), (std::vector<std::vector<std::string>>{
                                          {"nom", "0", "codes"}, {"nom", "1", "Electric", "guitar", "(clean)"}}));
  // Both tracks last to the end of the last packet; no note is left without its end.
  EXPECT_EQ(lignes_de(lignes, "fin"), (std::vector<std::vector<std::string>>{{"fin", "0", std::to_string(FIN_CODES)},
                                                                             {"fin", "1", std::to_string(FIN_CODES)}}));
  EXPECT_TRUE(lignes_de(lignes, "sans-fin").empty());
  // String s on channel s − 1, every note at velocity 127, dead notes silent.
  std::vector<std::vector<std::string>> notes;
  auto triees = NOTES_CODES;
  // The final comparison depends on order, so a copy of the notes is sorted by start, then
  // channel, then pitch.
  std::sort(triees.begin(), triees.end(), [](const NoteJouee& a, const NoteJouee& b) {
    return std::tuple(std::get<0>(a), std::get<1>(a) - 1, std::get<2>(a)) <
           std::tuple(std::get<0>(b), std::get<1>(b) - 1, std::get<2>(b));
  });
  for (const auto& [debut, corde, hauteur, longueur] : triees)
    notes.push_back({"note", std::to_string(debut), std::to_string(corde - 1), std::to_string(hauteur),
                     std::to_string(longueur), "127"});
  EXPECT_EQ(lignes_de(lignes, "note"), notes);
}

TEST_F(ExportMidi, TempoEnMicrosecondesParNoire) {
  auto piste = piste_de({{{"N", {{1, "0"}}}}});
  // 24 bits hold tempos from about 3.6 on: slower ones are written as the slowest.
  for (auto [t, us] : {std::pair{120, 500000},
                       {400, 150000},
                       {60, 1000000},
                       {7, 8571429},
                       {4, 15000000},
                       {3, 0xFFFFFF},
                       {1, 0xFFFFFF}}) {
    SCOPED_TRACE(t);
    const std::string o = octets_midi(DocumentExporte{*piste, t, "t"});
    // A tempo event is FF 51 03 followed by the value in three bytes, highest first: 500,000 is 07
    // A1 20. At tempo 7 the quotient 8,571,428.57 is rounded up; at 3 it would be 20,000,000,
    // above the 0xFFFFFF that three bytes hold.
    const std::string meta = std::string("\xFF\x51\x03", 3) + static_cast<char>(us >> 16) +
                             static_cast<char>((us >> 8) & 0xFF) + static_cast<char>(us & 0xFF);
    EXPECT_NE(o.find(meta), std::string::npos);
  }
}

TEST_F(ExportMidi, SansProgrammeHorsDeLaTable) {
  std::string raison;
  if (!module_python("mido", raison)) GTEST_SKIP() << raison;
  auto piste = piste_de({{{"N", {{1, "0"}}}}});
  // 200 and 128 lie past the last MIDI program, 127, and must give no program change; 261 is
  // expected to play as 5, what remains of it after taking off 256.
  for (auto [instrument, programme] : {std::pair{200, -1}, {128, -1}, {256 + 5, 5}}) {
    SCOPED_TRACE(instrument);
    piste->instrument = instrument;
    const auto lignes = lire_midi(ecrire(*piste));
    const auto p = lignes_de(lignes, "programme");
    if (programme < 0) {
      EXPECT_TRUE(p.empty());
      EXPECT_EQ(lignes_de(lignes, "nom").size(), 1u);  // the title only: no instrument name
    } else {
      // Fatal on purpose: p[0] must exist before its fourth word, the program number, is read.
      ASSERT_EQ(p.size(), 6u);
      EXPECT_EQ(p[0][3], std::to_string(programme));
    }
  }
}

TEST_F(ExportMidi, EchecDEcritureNeLaisseRien) {
  auto piste = piste_codes();
  dossier.ecrire("ancien.mid", "ancien");
  std::filesystem::create_directory(dossier.chemin() / "d");
  // Two ways to fail: a parent folder that doesn't exist, and a target that is itself a folder.
  for (auto [nom, texte] : {std::pair{dossier.fichier("absent/a.mid"), "Fichier introuvable"},
                            {dossier.fichier("d"), "Accès au fichier refusé"}}) {
    try {
      ecrire_midi(DocumentExporte{*piste, 120, "t"}, nom);
      ADD_FAILURE() << nom;
    } catch (const ErreurES& e) {
      EXPECT_EQ(std::string(e.what()), texte);
    }
  }
  // The listing must hold just what the test put there: neither a partial file nor the folder
  // "absent" may appear.
  EXPECT_EQ(dossier.contenu(), "ancien.mid;d;");
  EXPECT_TRUE(std::filesystem::is_empty(dossier.chemin() / "d"));
}

// MuseScore reads the file as a notation program would: the same pitches come back.
TEST_F(ExportMidi, MuseScoreLImporte) {
  MuseScore musescore;
  std::string raison;
  if (!musescore.demarre(raison)) GTEST_SKIP() << raison;
  auto piste = piste_codes();
  const std::string mid = ecrire(*piste);
  const std::string xml = dossier.fichier("importe.musicxml");
  ResultatProgramme r = musescore.convertir(mid, xml);
  ASSERT_EQ(r.statut, 0) << r.sortie;
  // Its pitches, as MusicXML writes them: step, alter, octave.
  const std::string script =
      "import sys, xml.etree.ElementTree as ET\n"
      "pas = {'C': 0, 'D': 2, 'E': 4, 'F': 5, 'G': 7, 'A': 9, 'B': 11}\n"
      "for p in ET.parse(sys.argv[1]).getroot().iter('pitch'):\n"
      "    print(pas[p.findtext('step')] + int(p.findtext('alter') or 0) + 12 * (int(p.findtext('octave')) + 1))\n";
  // The script turns each pitch into a MIDI number: E4 gives 4 + 0 + 12 * (4 + 1) = 64.
  r = executer({python_debian(), "-c", script, xml});
  ASSERT_EQ(r.statut, 0) << r.sortie;
  // Sets compare which pitches occur, not how often or when, so repeated notes or notes split by
  // the import don't matter.
  std::set<int> lues, attendues;
  std::istringstream flux(r.sortie);
  for (int h; flux >> h;) lues.insert(h);
  for (const auto& n : NOTES_CODES) attendues.insert(std::get<2>(n));
  EXPECT_EQ(lues, attendues);
}

}  // namespace
