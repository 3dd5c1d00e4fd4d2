// The exports of the largest document (1000 measures of 64 packets of six fretted
// notes) and of a long ordinary one (1000 measures of four quarter notes): the PDF,
// the MIDI file and the MusicXML text, in memory (the file itself is one write).
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cstdlib>
#include <memory>
#include <string>

#include "document/commandes.h"
#include "document/etat.h"
#include "export/midi.h"
#include "export/musicxml.h"
#include "export/pdf.h"

namespace {

std::shared_ptr<Cpiste> piste(int paquets) {
  auto p = std::make_shared<Cpiste>(6);
  for (int m = 0; m < 1000; ++m) {
    Cmesure* cm = p->ajouterMesure();
    for (int k = 0; k < paquets; ++k) {
      CPaquet* cp = cm->ajouterPaquet(paquets == 64 ? "4" : "N");
      for (int s = 1; s <= 6; ++s) cp->ajouterNote(s, std::to_string((m + k + s) % 30));
    }
  }
  return p;
}

void charger(int paquets) {
  piste_1 = piste(paquets);
  reinitialiser_selection();
}

void pdf(benchmark::State& state) {
  charger(static_cast<int>(state.range(0)));
  std::size_t octets = 0;
  for (auto _ : state) octets = octets_pdf(DocumentExporte{*piste_1, 120, "banc"}).size();
  state.counters["Mo"] = static_cast<double>(octets) / 1e6;
  reinitialiser_etat();
}
BENCHMARK(pdf)->Arg(4)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(3);

void midi(benchmark::State& state) {
  charger(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(octets_midi(DocumentExporte{*piste_1, 120, "banc"}));
  reinitialiser_etat();
}
BENCHMARK(midi)->Arg(4)->Arg(64)->Unit(benchmark::kMillisecond);

void musicxml(benchmark::State& state) {
  charger(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(texte_musicxml(DocumentExporte{*piste_1, 120, "banc"}));
  reinitialiser_etat();
}
BENCHMARK(musicxml)->Arg(4)->Arg(64)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
