// What the imports sound, checked against MIDI files that other programs play: the
// source MIDI the Guitar Pro fixtures were made from, and MuseScore 3 playing the
// MusicXML fixtures (skipped when musescore3 is not installed).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "import/importation.h"
#include "support/dossier_temporaire.h"
#include "support/enregistreur_messages.h"

using namespace importation;

namespace {

using Evenements = std::multiset<std::pair<int, int>>;  // (onset in 64th notes, MIDI pitch)

std::string fixture(const std::string& nom) {
  return std::string(CORVANE_SOURCE_DIR) + "/tests/import/fixtures/" + nom;
}

// The note-ons (velocity above 0) of a Standard MIDI File, every track.
Evenements notes_midi(const std::string& fichier) {
  std::ifstream f(fichier, std::ios::binary);
  const std::string d{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  auto u = [&](std::size_t i) { return static_cast<unsigned char>(d.at(i)); };
  auto grand = [&](std::size_t i, int n) {
    unsigned v = 0;
    for (int k = 0; k < n; ++k) v = v << 8 | u(i + static_cast<std::size_t>(k));
    return v;
  };
  Evenements r;
  if (d.size() < 14 || d.compare(0, 4, "MThd") != 0) return r;
  const unsigned division = grand(12, 2);
  for (std::size_t pos = 8 + grand(4, 4); pos + 8 <= d.size();) {
    const std::size_t fin = pos + 8 + grand(pos + 4, 4);
    std::size_t i = pos + 8;
    unsigned temps = 0, statut = 0;
    auto vlq = [&] {
      unsigned v = 0;
      unsigned char b = 0;
      do {
        b = u(i++);
        v = v << 7 | (b & 0x7F);
      } while (b & 0x80);
      return v;
    };
    while (i < fin) {
      temps += vlq();
      if (u(i) == 0xFF) {
        i += 2;
        i += vlq();
        continue;
      }
      if (u(i) == 0xF0 || u(i) == 0xF7) {
        ++i;
        i += vlq();
        continue;
      }
      if (u(i) & 0x80) statut = u(i++);
      const unsigned genre = statut & 0xF0;
      if (genre == 0xC0 || genre == 0xD0) {
        ++i;
        continue;
      }
      const unsigned hauteur = u(i), force = u(i + 1);
      i += 2;
      if (genre == 0x90 && force > 0) r.insert({static_cast<int>(temps * 16 / division), static_cast<int>(hauteur)});
    }
    pos = fin;
  }
  return r;
}

// What Corvane plays: each packet's notes at its place, a dead note as -1.
Evenements notes_importees(const std::string& fichier) {
  const PartitionSource p = lire_fichier(fichier);
  const ResultatImport r = convertir(p, piste_par_defaut(p));
  Evenements e;
  double temps = 0;
  for (int m = 1; m <= r.piste->Get_NbrMesure(); ++m) {
    const Cmesure* mesure = r.piste->Get_Mesure(m);
    for (int k = 1; k <= mesure->Get_NbrPaquet(); ++k) {
      const CPaquet* paquet = mesure->Get_Paquet(k);
      for (int n = 1; n <= paquet->Get_NbrNote(); ++n) {
        const Cnote* note = paquet->Get_Note(n);
        if (note->Get_Texte() == "X")
          e.insert({static_cast<int>(temps), -1});
        else if (!note->Get_Texte().empty())
          e.insert({static_cast<int>(temps), note->Get_Hauteur()});
      }
      temps += paquet->valeurDuree();
    }
  }
  return e;
}

// MuseScore 3 playing a score into a MIDI file, or the reason it cannot.
std::string par_musescore(const std::string& partition, const DossierTemporaire& d, std::string& midi) {
  if (std::system("command -v mscore3 >/dev/null 2>&1") != 0) return "musescore3 is not installed";
  for (const char* sous : {"home", "tmp"}) std::filesystem::create_directories(d.chemin() / sous);
  midi = d.fichier("sortie.mid");
  // its single-instance lock lives under TMPDIR: a private one
  const std::string commande = "HOME='" + d.fichier("home") + "' TMPDIR='" + d.fichier("tmp") + "' XDG_RUNTIME_DIR='" +
                               d.fichier("tmp") + "' QT_QPA_PLATFORM=offscreen timeout 120 mscore3 -o '" + midi +
                               "' '" + partition + "' >/dev/null 2>&1";
  const int statut = std::system(commande.c_str());
  if (statut != 0 || !std::filesystem::exists(midi))
    return "musescore3 could not start here (status " + std::to_string(statut) + ")";
  return {};
}

// The same pitches in the same order, each struck within one 64th of the other:
// tuplets are rounded to codes (the summary says so).
::testing::AssertionResult proches(const Evenements& a, const Evenements& b) {
  const std::vector<std::pair<int, int>> x(a.begin(), a.end()), y(b.begin(), b.end());
  auto texte = [](const std::vector<std::pair<int, int>>& v) {
    std::string t;
    for (auto [temps, hauteur] : v) t += " (" + std::to_string(temps) + "," + std::to_string(hauteur) + ")";
    return t;
  };
  bool egaux = x.size() == y.size();
  for (std::size_t i = 0; egaux && i < x.size(); ++i)
    egaux = x[i].second == y[i].second && std::abs(x[i].first - y[i].first) <= 1;
  if (egaux) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << texte(x) << "\n  against" << texte(y);
}

TEST(Hauteurs, LesFichiersGuitarProJouentLeMidiDontIlsSontFaits) {
  EnregistreurMessages messages;
  const Evenements source = notes_midi(fixture("source.mid"));
  ASSERT_EQ(source.size(), 17u);
  for (const char* f : {"tuxguitar.gp3", "tuxguitar.gp4", "tuxguitar.gp5"})
    EXPECT_EQ(notes_importees(fixture(f)), source) << f;
}

TEST(Hauteurs, MuseScoreJoueLaPartitionDuMidiCommeCorvane) {
  DossierTemporaire d;
  std::string midi;
  const std::string raison = par_musescore(fixture("musescore_midi.musicxml"), d, midi);
  if (!raison.empty()) GTEST_SKIP() << raison;
  const Evenements musescore = notes_midi(midi);
  EXPECT_EQ(musescore, notes_midi(fixture("source.mid")));
  EXPECT_EQ(notes_importees(fixture("musescore_midi.musicxml")), musescore);
}

// MuseScore plays the repeat of measures 1 and 2, which the import keeps once; it
// sounds the dead note at its written B3, and the drop D tuning's low D, which a
// standard low E cannot give, is E2 in Corvane (the summary says so).
TEST(Hauteurs, MuseScoreJoueLaTablatureCommeCorvaneSaufCeQueLeResumeAnnonce) {
  DossierTemporaire d;
  std::string midi;
  const std::string raison = par_musescore(fixture("musescore_tab.musicxml"), d, midi);
  if (!raison.empty()) GTEST_SKIP() << raison;
  Evenements attendus;
  for (auto [temps, hauteur] : notes_midi(midi)) {
    if (temps >= 128 && temps < 256) continue;  // the repeated measures
    const int t = temps >= 256 ? temps - 128 : temps;
    attendus.insert({t, hauteur == 38 ? 40 : t == 112 ? -1 : hauteur});
  }
  ASSERT_EQ(attendus.size(), 13u);
  EXPECT_TRUE(proches(notes_importees(fixture("musescore_tab.musicxml")), attendus));
  EXPECT_TRUE(proches(notes_importees(fixture("musescore_tab.mxl")), attendus));
}

}  // namespace
