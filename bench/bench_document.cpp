// Writing and reading the largest document (1000 measures of 64 packets), against a
// plain loop that only splits the same file into lines and words, and the memory
// that the document holds per note.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "document/etat.h"
#include "document/lecture.h"
#include "model/piste.h"
#include "platform/message.h"

namespace {
std::shared_ptr<Cpiste> plus_grand_document(int notes) {
  auto p = std::make_shared<Cpiste>(notes);
  for (int m = 0; m < MAX_MESURES; ++m) {
    Cmesure* mesure = p->ajouterMesure();
    for (int q = 0; q < MAX_PAQUETS; ++q) {
      CPaquet* paquet = mesure->ajouterPaquet("C.");
      for (int s = 1; s <= notes; ++s) paquet->ajouterNote(s, std::to_string((m + q + s) % 30));
    }
  }
  return p;
}

// A file of the benchmark, removed at the end of the program.
struct Fichier {
  explicit Fichier(int notes) {
    nom = (std::filesystem::temp_directory_path() /
           ("corvane-bench-" + std::to_string(::getpid()) + "-" + std::to_string(notes) + ".cvn"))
              .string();
    tempo = 120;
    plus_grand_document(notes)->enregistrer(nom);
  }
  ~Fichier() { std::remove(nom.c_str()); }
  std::string nom;
};

const Fichier& fichier(int notes) {
  static Fichier six(6), douze(12);
  return notes == 6 ? six : douze;
}

void BM_ecrire(benchmark::State& state) {
  const int notes = static_cast<int>(state.range(0));
  auto piste = plus_grand_document(notes);
  const std::string nom = fichier(notes).nom + ".ecrit";
  for (auto _ : state) piste->enregistrer(nom);
  std::remove(nom.c_str());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(fichier(notes).nom)));
}

void BM_lire(benchmark::State& state) {
  const int notes = static_cast<int>(state.range(0));
  const std::string& nom = fichier(notes).nom;
  installer_gestionnaire_message([](const std::string& t) { std::fprintf(stderr, "%s\n", t.c_str()); });
  for (auto _ : state) {
    lire_document(nom);
    state.PauseTiming();
    if (!piste_1 || piste_1->Get_NbrMesure() != MAX_MESURES) state.SkipWithError("document mal lu");
    piste_1.reset();  // its release is not part of the reading
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(nom)));
}

// The plain loop: read the file, cut it into lines at LF, and each line into words
// at spaces, touching every word.
void BM_decouper(benchmark::State& state) {
  const std::string& nom = fichier(static_cast<int>(state.range(0))).nom;
  for (auto _ : state) {
    std::ifstream f(nom, std::ios::binary);
    std::string contenu(std::filesystem::file_size(nom), '\0');
    f.read(contenu.data(), static_cast<std::streamsize>(contenu.size()));
    std::size_t mots = 0, octets = 0;
    std::string_view reste = contenu;
    while (!reste.empty()) {
      std::size_t lf = reste.find('\n');
      std::string_view ligne = reste.substr(0, lf);
      reste = lf == std::string_view::npos ? std::string_view() : reste.substr(lf + 1);
      if (!ligne.empty() && ligne.back() == '\r') ligne.remove_suffix(1);
      while (!ligne.empty()) {
        std::size_t debut = ligne.find_first_not_of(' ');
        if (debut == std::string_view::npos) break;
        ligne.remove_prefix(debut);
        std::size_t fin = ligne.find(' ');
        std::string_view mot = ligne.substr(0, fin);
        ++mots;
        octets += static_cast<unsigned char>(mot.front());
        ligne.remove_prefix(mot.size());
      }
    }
    benchmark::DoNotOptimize(mots);
    benchmark::DoNotOptimize(octets);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(nom)));
}

// Heap in use, large blocks included, less the note cells kept free for later.
std::size_t tas_occupe() {
  struct mallinfo2 m = ::mallinfo2();
  return m.uordblks + m.hblkhd - octets_en_reserve();
}

// Heap held by the built document, per note.
void BM_memoire(benchmark::State& state) {
  const int notes = static_cast<int>(state.range(0));
  double octets = 0;
  for (auto _ : state) {
    ::malloc_trim(0);
    const std::size_t avant = tas_occupe();
    auto piste = plus_grand_document(notes);
    const std::size_t apres = tas_occupe();
    octets = static_cast<double>(apres - avant);
    state.PauseTiming();
    piste.reset();
    state.ResumeTiming();
  }
  const double nombre = static_cast<double>(MAX_MESURES) * MAX_PAQUETS * notes;
  state.counters["octets"] = octets;
  state.counters["octets_par_note"] = octets / nombre;
}
}  // namespace

BENCHMARK(BM_ecrire)->Arg(6)->Arg(12)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_lire)->Arg(6)->Arg(12)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_decouper)->Arg(6)->Arg(12)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_memoire)->Arg(6)->Arg(12)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
