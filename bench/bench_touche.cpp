// From a key press to the repainted window: the real main window (offscreen, or
// under X with QT_QPA_PLATFORM=xcb) gets key events through the platform's path
// (shortcut override, the key filter, the handler, the synchronous repaint), on a
// document of 100 or 1000 measures of 64 packets. Each key's time is noted, and the
// median and the 99th percentile reported beside the mean.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/document_long.h"
#include "document/commandes.h"
#include "document/etat.h"
#include "editor/main.h"
#include "platform/message.h"
#include "sound/sortie_enregistreur.h"

namespace {

using Horloge = std::chrono::steady_clock;

double centile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  const std::size_t i = static_cast<std::size_t>(std::ceil(p * static_cast<double>(v.size()))) - 1;
  return v[std::min(i, v.size() - 1)];
}

struct Touche {
  Qt::Key touche;
  Qt::KeyboardModifiers mods;
};

// Each iteration types the next key of the cycle, which leaves the document as it
// found it once the cycle is through.
void mesurer(benchmark::State& state, const std::vector<Touche>& cycle) {
  reinitialiser_etat();
  auto ancien = installer_gestionnaire_message([](const std::string&) {});
  installer_sortie_enregistreur();
  {
    TForm1 fenetre;
    fenetre.show();
    while (!fenetre.windowHandle() || !fenetre.windowHandle()->isExposed()) QApplication::processEvents();
    charger_document_long(static_cast<int>(state.range(0)));
    fenetre.repeindre();
    QApplication::processEvents();
    QWindow* w = fenetre.windowHandle();
    std::vector<double> temps;
    std::size_t i = 0;
    for (auto _ : state) {
      const Touche& t = cycle[i++ % cycle.size()];
      const auto debut = Horloge::now();
      QTest::keyPress(w, t.touche, t.mods);
      const auto fin = Horloge::now();
      QTest::keyRelease(w, t.touche, t.mods);
      const double s = std::chrono::duration<double>(fin - debut).count();
      state.SetIterationTime(s);
      temps.push_back(s * 1000.0);
    }
    state.counters["p50_ms"] = centile(temps, 0.50);
    state.counters["p99_ms"] = centile(temps, 0.99);
  }
  reinitialiser_etat();
  installer_gestionnaire_message(ancien);
}

// Keypad digits into the current note: an edit of a note in sight.
void frette(benchmark::State& state) {
  mesurer(state, {{Qt::Key_5, Qt::KeypadModifier}, {Qt::Key_7, Qt::KeypadModifier}});
}
// Down and Up: the selection moves between strings.
void corde(benchmark::State& state) { mesurer(state, {{Qt::Key_Down, Qt::NoModifier}, {Qt::Key_Up, Qt::NoModifier}}); }
// Keypad + and -: the current packet's duration, so its measure's layout, changes.
void duree(benchmark::State& state) {
  mesurer(state, {{Qt::Key_Plus, Qt::KeypadModifier}, {Qt::Key_Minus, Qt::KeypadModifier}});
}

// Ctrl+End and Ctrl+Home: the selection jumps to the other end, the view with it.
void bout(benchmark::State& state) {
  mesurer(state, {{Qt::Key_End, Qt::ControlModifier}, {Qt::Key_Home, Qt::ControlModifier}});
}

BENCHMARK(frette)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(corde)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(duree)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(bout)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // The offscreen platform says at every window it cannot pass size hints on.
  static const QtMessageHandler qt = qInstallMessageHandler(nullptr);
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& contexte, const QString& texte) {
    if (qt && !texte.contains(QLatin1String("propagateSizeHints"))) qt(type, contexte, texte);
  });
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
