// Playback timing in the real event loop: the window (offscreen) plays a 200-measure
// document from its first packet, an output timestamps every strike, and each strike
// is compared with the time the tick rule gives it (ticks × interval from the start).
// The repaint after every packet is part of what is measured.
//
// Each run plays the first measures only (a whole 200-measure piece lasts 6 min 36 s
// at tempo 120); with CORVANE_LECTURE_ENTIERE=1 in the environment the whole piece is
// played at both tempi as well.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "document/commandes.h"
#include "document/etat.h"
#include "editor/commandes_edition.h"
#include "editor/main.h"
#include "model/duree.h"
#include "platform/message.h"
#include "sound/LittleMidi.h"
#include "sound/metronome.h"
#include "sound/pratique.h"

namespace {

using Horloge = std::chrono::steady_clock;

// A MIDI output that notes the time of every strike (its first program change) and
// of every metronome click (a note-on on the percussion channel).
class SortieHorodatee : public SortieMidi {
 public:
  SortieHorodatee(std::vector<Horloge::time_point>& frappes, std::vector<Horloge::time_point>& clics)
      : frappes_(frappes), clics_(clics) {}
  int ouvrir() override { return 0; }
  int envoyer(std::uint32_t message) override {
    if ((message & 0xFFu) == 0xC0u) frappes_.push_back(Horloge::now());
    if ((message & 0xFFu) == 0x90u + CANAL_PERCUSSION) clics_.push_back(Horloge::now());
    return 0;
  }
  int fermer() override { return 0; }
  std::string erreur_texte(int) const override { return {}; }

 private:
  std::vector<Horloge::time_point>& frappes_;
  std::vector<Horloge::time_point>& clics_;
};

// One bar of eight packets that fills 4/4, with frets on three strings.
const char* const MOTIF[] = {"C", "C", "N", "2", "2", "2", "2", "N"};

void remplir_document() {
  auto piste = std::make_shared<Cpiste>(6);
  for (int m = 0; m < 200; ++m) {
    Cmesure* mesure = piste->ajouterMesure();
    for (int q = 0; q < 8; ++q) {
      CPaquet* paquet = mesure->ajouterPaquet(MOTIF[q]);
      for (int s = 1; s <= 6; ++s) paquet->ajouterNote(s, s <= 3 ? std::to_string((m + q + s) % 13) : "");
    }
  }
  piste_1 = piste;
  reinitialiser_selection();
}

// The tick at which each strike falls, from the start: a start strikes with the
// counter at 0, so the next strike is one tick later than after a timer strike.
std::vector<long> ticks_prevus(int frappes) {
  std::vector<long> t{0};
  int k = 0;
  while (static_cast<int>(t.size()) < frappes) {
    const double v = valeur_code(MOTIF[k % 8]);
    const long pas = std::max(1L, static_cast<long>(std::ceil(v)));
    t.push_back(t.back() + pas + (t.size() == 1 ? 1 : 0));
    ++k;
  }
  return t;
}

double centile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  const std::size_t i = static_cast<std::size_t>(std::ceil(p * static_cast<double>(v.size()))) - 1;
  return v[std::min(i, v.size() - 1)];
}

// The tick of the k-th click: a beat every 16 ticks, one tick later after the start
// (as for the strikes), the first at the start itself.
long tic_clic(int k) { return k == 0 ? 0 : 16L * k + 1; }

// Third argument 1: with the metronome on, whose clicks are timed as the strikes.
void BM_Lecture(benchmark::State& state) {
  const int tempo_joue = static_cast<int>(state.range(0));
  const int mesures_jouees = static_cast<int>(state.range(1));
  const bool metronome = state.range(2) != 0;
  std::vector<double> ecarts, ecarts_clics;
  for (auto _ : state) {
    reinitialiser_etat();
    aides_pratique = {};
    std::vector<Horloge::time_point> frappes, clics;
    midi_choisir_sortie(std::make_unique<SortieHorodatee>(frappes, clics));
    TForm1 fenetre;
    fenetre.show();
    while (!fenetre.windowHandle() || !fenetre.windowHandle()->isExposed()) QApplication::processEvents();
    remplir_document();
    midi_ouvrir();
    fenetre.set_position_tempo(tempo_joue);
    const int intervalle = fenetre.intervalle_timer();
    aides_pratique.metronome = metronome;

    // Start right after a tick, as a user's press falls between two ticks; stop
    // once the wanted measures are played.
    QEventLoop boucle;
    Horloge::time_point depart{};
    bool parti = false;
    QObject::connect(fenetre.Timer, &QTimer::timeout, &boucle, [&] {
      if (!parti) {
        parti = true;
        frappes.clear();
        clics.clear();
        depart = Horloge::now();
        commande_lecture();
        return;
      }
      const int m = piste_courante->Consulte_indice_mesure_selectionne(mesure_courante);
      if (!en_lecture || m > mesures_jouees) {
        commande_stop();
        boucle.quit();
      }
    });
    boucle.exec();

    const int n = static_cast<int>(frappes.size());
    const std::vector<long> prevus = ticks_prevus(n);
    for (int k = 0; k < n; ++k) {
      const double reel =
          std::chrono::duration<double, std::milli>(frappes[static_cast<std::size_t>(k)] - depart).count();
      ecarts.push_back(std::abs(reel - static_cast<double>(prevus[static_cast<std::size_t>(k)] * intervalle)));
    }
    for (std::size_t k = 0; k < clics.size(); ++k) {
      const double reel = std::chrono::duration<double, std::milli>(clics[k] - depart).count();
      ecarts_clics.push_back(std::abs(reel - static_cast<double>(tic_clic(static_cast<int>(k)) * intervalle)));
    }
    aides_pratique = {};
    midi_choisir_sortie(nullptr);
  }
  if (metronome) {
    state.counters["clics"] = static_cast<double>(ecarts_clics.size());
    state.counters["clic_p99_ms"] = ecarts_clics.empty() ? 0 : centile(ecarts_clics, 0.99);
    state.counters["clic_max_ms"] =
        ecarts_clics.empty() ? 0 : *std::max_element(ecarts_clics.begin(), ecarts_clics.end());
  }
  double somme = 0;
  for (double e : ecarts) somme += e;
  state.counters["frappes"] = static_cast<double>(ecarts.size());
  state.counters["ecart_moyen_ms"] = ecarts.empty() ? 0 : somme / static_cast<double>(ecarts.size());
  state.counters["ecart_p99_ms"] = ecarts.empty() ? 0 : centile(ecarts, 0.99);
  state.counters["ecart_max_ms"] = ecarts.empty() ? 0 : *std::max_element(ecarts.begin(), ecarts.end());
}

BENCHMARK(BM_Lecture)
    ->Args({120, 16, 0})
    ->Args({400, 40, 0})
    ->Args({120, 16, 1})
    ->Args({400, 40, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  installer_gestionnaire_message([](const std::string& texte) { std::fprintf(stderr, "%s\n", texte.c_str()); });
  if (std::getenv("CORVANE_LECTURE_ENTIERE")) {
    benchmark::RegisterBenchmark("BM_Lecture_piece_entiere", BM_Lecture)
        ->Args({120, 200, 0})
        ->Args({400, 200, 0})
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
