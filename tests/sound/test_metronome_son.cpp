// The metronome through the built-in synthesizer rendered offline: its click sounds
// as the drum kit's wood block whatever instrument the track sent to all sixteen
// channels, and not as a note of that instrument.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "sound/LittleMidi.h"
#include "sound/metronome.h"
#include "sound/sortie_synthetiseur.h"
#include "support/enregistreur_messages.h"

namespace {

using namespace std::chrono_literals;

class MetronomeSon : public ::testing::Test {
 protected:
  void TearDown() override {
    midi_choisir_sortie(nullptr);
    EXPECT_TRUE(boites.messages.empty());
  }

  // A fresh synthesizer as the unit's output, its SoundFont loaded.
  SortieSynthetiseur& synthetiseur() {
    OptionsSynthetiseur options;
    options.hors_ligne = true;
    auto sortie = std::make_unique<SortieSynthetiseur>(options);
    SortieSynthetiseur& synth = *sortie;
    midi_choisir_sortie(std::move(sortie));
    midi_erreur.clear();
    midi_ouvrir();
    EXPECT_TRUE(midi_ouvert) << midi_erreur;
    EXPECT_TRUE(synth.attendre_pret(60s)) << midi_erreur;
    return synth;
  }

  // Mono mix of the next 0.4 s.
  static std::vector<float> rendre(SortieSynthetiseur& synth) {
    const int nbr = synth.frequence_echantillonnage() * 2 / 5;
    std::vector<float> gauche(nbr), droite(nbr), mono(nbr);
    EXPECT_TRUE(synth.rendre(gauche.data(), droite.data(), nbr));
    for (int i = 0; i < nbr; ++i) mono[i] = 0.5f * (gauche[i] + droite[i]);
    return mono;
  }

  EnregistreurMessages boites;
};

double ecart_maxi(const std::vector<float>& a, const std::vector<float>& b) {
  double e = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) e = std::max(e, double(std::fabs(a[i] - b[i])));
  return e;
}

double efficace(const std::vector<float>& son, std::size_t debut, std::size_t fin) {
  double somme = 0;
  for (std::size_t i = debut; i < fin; ++i) somme += double(son[i]) * son[i];
  return std::sqrt(somme / double(fin - debut));
}

TEST_F(MetronomeSon, LeClicSonneCommeLaPercussionQuelQueSoitLInstrument) {
  // The reference: the accented wood block on the percussion channel of a
  // synthesizer that received nothing else.
  SortieSynthetiseur& vierge = synthetiseur();
  midi_envoyer(midi_sortie, 0x90, CANAL_PERCUSSION, NOTE_CLIC_ACCENT, VELOCITE_CLIC_ACCENT);
  const std::vector<float> reference = rendre(vierge);
  const int f = vierge.frequence_echantillonnage();
  // a click: loud at once, gone within a few tenths of a second
  const double attaque = efficace(reference, 0, f / 20);
  EXPECT_GT(attaque, 0.01);
  EXPECT_LT(efficace(reference, f * 3 / 10, f * 2 / 5), attaque / 20);

  // The same key as a note of the guitar sounds otherwise: the comparison can fail.
  SortieSynthetiseur& melodique = synthetiseur();
  midi_changer_instrument(27);
  midi_envoyer(midi_sortie, 0x90, 0, NOTE_CLIC_ACCENT, VELOCITE_CLIC_ACCENT);
  EXPECT_GT(ecart_maxi(rendre(melodique), reference), 1e-2);

  // Whatever program the track sent to all sixteen channels, the click is the
  // standard kit's wood block.
  for (int programme : {27, 0, 8, 17, 24, 40, 127}) {
    SCOPED_TRACE(programme);
    SortieSynthetiseur& synth = synthetiseur();
    midi_changer_instrument(static_cast<std::uint8_t>(programme));
    midi_clic(true);
    EXPECT_LT(ecart_maxi(rendre(synth), reference), 1e-4);
  }
  EXPECT_EQ(midi_erreur, "");
}

TEST_F(MetronomeSon, SansLeKitStandardUnAutreKitSonnerait) {
  // Why the click selects the kit again: program 8 (Celesta) on the percussion
  // channel picks another kit of this SoundFont (the room kit of FluidR3), whose
  // key 76 sounds otherwise.
  SortieSynthetiseur& vierge = synthetiseur();
  midi_envoyer(midi_sortie, 0x90, CANAL_PERCUSSION, NOTE_CLIC_ACCENT, VELOCITE_CLIC_ACCENT);
  const std::vector<float> reference = rendre(vierge);

  SortieSynthetiseur& autre_kit = synthetiseur();
  midi_changer_instrument(8);
  midi_envoyer(midi_sortie, 0x90, CANAL_PERCUSSION, NOTE_CLIC_ACCENT, VELOCITE_CLIC_ACCENT);
  const double ecart = ecart_maxi(rendre(autre_kit), reference);
  if (ecart < 1e-4) GTEST_SKIP() << "this SoundFont has the same wood block in its kit 8";
  EXPECT_GT(ecart, 1e-3);
}

}  // namespace
