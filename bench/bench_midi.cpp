// One strike as playback sends it (sixteen program changes, six all-notes-off, six
// note-ons) into the built-in synthesizer. It has to fit well inside the 9 ms tick
// of the highest tempo.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "sound/LittleMidi.h"
#include "sound/sortie_synthetiseur.h"

namespace {

void frapper() {
  midi_changer_instrument(27);
  midi_jouer_cordes(64, 59, 55, 50, 45, 40);
}

// Offline: the sound of one tick (9 ms) is rendered between strikes, outside the
// measure, so that voices are released and stolen as they would be.
void BM_frappe_synthetiseur(benchmark::State& state) {
  OptionsSynthetiseur options;
  options.hors_ligne = true;
  auto sortie = std::make_unique<SortieSynthetiseur>(options);
  SortieSynthetiseur& synth = *sortie;
  midi_choisir_sortie(std::move(sortie));
  midi_ouvrir();
  if (!midi_ouvert || !synth.attendre_pret(std::chrono::seconds(60))) {
    state.SkipWithError(midi_erreur.c_str());
    midi_choisir_sortie(nullptr);
    return;
  }
  const int tic = synth.frequence_echantillonnage() * 9 / 1000;
  std::vector<float> gauche(tic), droite(tic);
  for (auto _ : state) {
    frapper();
    state.PauseTiming();
    synth.rendre(gauche.data(), droite.data(), tic);
    state.ResumeTiming();
  }
  midi_choisir_sortie(nullptr);
}
BENCHMARK(BM_frappe_synthetiseur)->Unit(benchmark::kMicrosecond);

// With the desktop's audio, when there is one: the audio thread renders meanwhile.
void BM_frappe_synthetiseur_audio(benchmark::State& state) {
  auto sortie = std::make_unique<SortieSynthetiseur>();
  SortieSynthetiseur& synth = *sortie;
  midi_choisir_sortie(std::move(sortie));
  midi_ouvrir();
  if (!midi_ouvert || !synth.attendre_pret(std::chrono::seconds(60))) {
    state.SkipWithError(("pas de sortie audio : " + midi_erreur).c_str());
    midi_choisir_sortie(nullptr);
    return;
  }
  for (auto _ : state) frapper();
  midi_choisir_sortie(nullptr);
}
BENCHMARK(BM_frappe_synthetiseur_audio)->Unit(benchmark::kMicrosecond);

// Opening the synthesizer as the window does when it becomes active: the time the
// user waits (the SoundFont loads behind).
void BM_ouverture_synthetiseur(benchmark::State& state) {
  for (auto _ : state) {
    OptionsSynthetiseur options;
    options.hors_ligne = true;
    SortieSynthetiseur synth(options);
    benchmark::DoNotOptimize(synth.ouvrir());
    state.PauseTiming();
    synth.attendre_pret(std::chrono::seconds(60));
    synth.fermer();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ouverture_synthetiseur)->Unit(benchmark::kMillisecond)->Iterations(5);

// The loading itself, which ouvrir keeps off the caller's thread.
void BM_chargement_police(benchmark::State& state) {
  for (auto _ : state) {
    OptionsSynthetiseur options;
    options.hors_ligne = true;
    SortieSynthetiseur synth(options);
    synth.ouvrir();
    benchmark::DoNotOptimize(synth.attendre_pret(std::chrono::seconds(60)));
    state.PauseTiming();
    synth.fermer();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_chargement_police)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
