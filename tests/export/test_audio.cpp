// The WAV export: the built-in synthesizer rendered offline, its length read by
// sox and its notes heard at their pitches and times.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "document/etat.h"
#include "export/audio.h"
#include "export/outils_export.h"
#include "platform/erreurs.h"
#include "support/analyse_son.h"
#include "support/enregistreur_messages.h"
#include "support/programmes_externes.h"

namespace {

// Exports short tracks to WAV in a temporary folder, then checks the result three ways: through
// soxi when it is installed, through the header fields read here, and through the pitch and level
// of time slices. The samples pass from lire_wav to the slicing helper as one mono vector, so
// times in seconds turn into indexes in one place. The failure cases expect an exception with a
// given text and a folder that is still empty.
struct Wav {
  int canaux = 0, frequence = 0, bits = 0;
  std::vector<float> mono;  // the mix of both channels
};

// Little-endian, built from the highest byte down: 44 AC 00 00 gives 44100. The cast to unsigned
// char keeps bytes above 7F from extending their sign over the others. The caller must make sure
// that i + 3 is inside the string.
std::uint32_t mot32(const std::string& o, std::size_t i) {
  std::uint32_t v = 0;
  for (int k = 3; k >= 0; --k) v = v << 8 | static_cast<unsigned char>(o[i + static_cast<std::size_t>(k)]);
  return v;
}

// A file without the expected 44-byte header gives a Wav of zeros with no samples, which the
// caller's own checks then reject.
Wav lire_wav(const std::string& nom) {
  const std::string o = lire_octets(nom);
  Wav w;
  if (o.size() < 44 || o.compare(0, 4, "RIFF") != 0 || o.compare(8, 8, "WAVEfmt ") != 0) return w;
  EXPECT_EQ(mot32(o, 4), o.size() - 8);
  // A 16-bit field read with the 32-bit helper: the mask drops the two bytes of the next field.
  w.canaux = static_cast<int>(mot32(o, 22) & 0xFFFF);
  w.frequence = static_cast<int>(mot32(o, 24));
  w.bits = static_cast<int>(mot32(o, 34) & 0xFFFF);
  EXPECT_EQ(o.compare(36, 4, "data"), 0);
  EXPECT_EQ(mot32(o, 40), o.size() - 44);
  for (std::size_t i = 44; i + 3 < o.size(); i += 4) {
    std::int16_t g, d;
    std::memcpy(&g, o.data() + i, 2);
    std::memcpy(&d, o.data() + i + 2, 2);
    // The sum is made in int, so two full-scale samples cannot overflow; 65536 is twice 32768,
    // which gives the mean of both channels within -1 to 1.
    w.mono.push_back((g + d) / 65536.0f);
  }
  return w;
}

// Takes seconds: 0.1 to 0.6 at 44100 Hz is about 22050 samples. A slice past the end comes back
// empty instead of shortened.
std::vector<float> tranche(const std::vector<float>& son, double debut, double fin) {
  const auto a = static_cast<std::size_t>(debut * FREQUENCE_WAV), b = static_cast<std::size_t>(fin * FREQUENCE_WAV);
  if (b > son.size() || a >= b) return {};
  return {son.begin() + static_cast<long>(a), son.begin() + static_cast<long>(b)};
}

class ExportWav : public ::testing::Test {
 protected:
  void SetUp() override { reinitialiser_etat(); }
  void TearDown() override { reinitialiser_etat(); }
  DossierTemporaire dossier;
  EnregistreurMessages messages;
};

TEST_F(ExportWav, LongueurDuMorceauPlusLaTraineEtNotesASaHauteur) {
  // A whole note A4 (fret 5 on string 1: 440 Hz), then a quarter B4 (fret 7): 2.5 s at 120.
  auto piste = piste_de({{{"R", {{1, "5"}}}}, {{"N", {{1, "7"}}}}});
  const std::string nom = dossier.fichier("son.wav");
  ecrire_wav(DocumentExporte{*piste, 120, "son"}, nom);
  EXPECT_TRUE(messages.messages.empty());

  // Whole numbers keep the count exact: 225 / 50 is 4.5 s, so 198450 samples at 44100 Hz.
  const long long attendus = 225 * FREQUENCE_WAV / 50;  // 2.5 s + 2 s of tail
  EXPECT_EQ(echantillons_wav(DocumentExporte{*piste, 120, "son"}), attendus);
  if (const std::string soxi = trouver_programme("soxi"); !soxi.empty()) {
    // The first pair sets the type of the list, a C string with a std::string, and the others
    // convert to it.
    for (auto [option, valeur] : {std::pair{"-s", std::to_string(attendus)},
                                  {"-r", "44100"},
                                  {"-c", "2"},
                                  {"-b", "16"},
                                  {"-e", "Signed Integer PCM"}}) {
      ResultatProgramme r = executer({soxi, option, nom});
      EXPECT_EQ(r.statut, 0) << r.sortie;
      EXPECT_EQ(r.sortie, valeur + "\n") << option;
    }
  }
  const Wav w = lire_wav(nom);
  EXPECT_EQ(w.canaux, 2);
  EXPECT_EQ(w.frequence, 44100);
  EXPECT_EQ(w.bits, 16);
  // Fatal, because the tail check below subtracts from the size, which would wrap round on an
  // empty vector.
  ASSERT_EQ(static_cast<long long>(w.mono.size()), attendus);

  // The window skips the attack. The tolerance of 3 Hz cannot hide a wrong fret: the next semitone
  // above 440 is about 466 Hz.
  EXPECT_NEAR(fondamentale(tranche(w.mono, 0.1, 0.6), FREQUENCE_WAV), 440.0, 3.0);
  // The second note comes at its time, 2 s in, at its own pitch.
  EXPECT_NEAR(fondamentale(tranche(w.mono, 2.1, 2.45), FREQUENCE_WAV), 493.9, 3.0);
  // Reference level for the two relative checks that follow; the absolute floor keeps a nearly
  // silent file from passing them.
  const double note = efficace(w.mono, FREQUENCE_WAV / 10, FREQUENCE_WAV / 2);
  EXPECT_GT(note, 0.005);
  // The first note sounds from the start; the tail dies away.
  EXPECT_GT(efficace(w.mono, 0, FREQUENCE_WAV / 20), note / 10);
  EXPECT_LT(efficace(w.mono, w.mono.size() - FREQUENCE_WAV / 10, w.mono.size()), note / 100);
}

TEST_F(ExportWav, SansPoliceSonoreUnMessageEtAucunFichier) {
  auto piste = piste_de({{{"N", {{1, "5"}}}}});
  OptionsSynthetiseur options;
  options.polices = {dossier.fichier("absente.sf2")};
  try {
    ecrire_wav(DocumentExporte{*piste, 120, "son"}, dossier.fichier("son.wav"), options);
    ADD_FAILURE() << "no error";
  } catch (const ErreurExport& e) {
    EXPECT_EQ(std::string(e.what()),
              "Aucune police General MIDI trouvée : " + dossier.fichier("absente.sf2") + " : aucun fichier WAV écrit.");
  }
  EXPECT_EQ(dossier.contenu(), "");
}

TEST_F(ExportWav, TropLongPourUnFichierWav) {
  // 1000 whole notes at tempo 1: 66 hours, past the 4 GB a WAV file counts.
  std::vector<MesureTest> mesures(1000, MesureTest{{"R", {{1, "5"}}}});
  // 240000 s at 4 bytes a frame comes to about 42 GB, while the header's size fields hold 32 bits.
  auto piste = piste_de(mesures);
  try {
    ecrire_wav(DocumentExporte{*piste, 1, "long"}, dossier.fichier("long.wav"));
    ADD_FAILURE() << "no error";
  } catch (const ErreurExport& e) {
    EXPECT_NE(std::string(e.what()).find("trop long pour un fichier WAV"), std::string::npos) << e.what();
  }
  EXPECT_EQ(dossier.contenu(), "");
}

TEST_F(ExportWav, DossierAbsent) {
  auto piste = piste_de({{{"N", {{1, "5"}}}}});
  try {
    ecrire_wav(DocumentExporte{*piste, 120, "son"}, dossier.fichier("absent/son.wav"));
    // Without this line a call that does not throw would pass unnoticed.
    ADD_FAILURE() << "no error";
  } catch (const ErreurES& e) {
    EXPECT_EQ(std::string(e.what()), "Fichier introuvable");
  }
  EXPECT_EQ(dossier.contenu(), "");
}

}  // namespace
