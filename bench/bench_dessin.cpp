// One full repaint of the tablature (layout of the whole track and drawing of what
// is in sight) into an image the size of the window.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/document_long.h"
#include "document/commandes.h"
#include "document/etat.h"
#include "editor/Outils.h"
#include "editor/canevas_qt.h"

namespace {

void repeindre(benchmark::State& state) {
  charger_document_long(static_cast<int>(state.range(0)));
  decalage_vertical = 100;
  QImage image(872, 566, QImage::Format_RGB32);
  for (auto _ : state) {
    image.fill(couleur_qt(clBtnFace));
    QPainter painter(&image);
    CanevasQt canevas(painter);
    canevas_courant = &canevas;
    initialiser_canevas(canevas);
    piste_1->dessiner(50, decalage_vertical);
    canevas_courant = nullptr;
    benchmark::DoNotOptimize(image.constBits());
  }
  reinitialiser_etat();
}
BENCHMARK(repeindre)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
