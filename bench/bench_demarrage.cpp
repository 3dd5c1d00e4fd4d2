// What a batch command costs from the shell: the light `corvane` program against the
// full one, for --version and for --check of the largest document (1000 measures of
// 64 packets), beside `cat` starting and an awk word split of the same file. Each
// iteration starts a real process and waits for it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document/etat.h"
#include "model/piste.h"

extern char** environ;

namespace {

const std::string DOSSIER = CORVANE_BINARY_DIR;

// Written once, removed at the end of the program.
struct Fichier {
  Fichier() {
    nom = (std::filesystem::temp_directory_path() / ("corvane-bench-demarrage-" + std::to_string(::getpid()) + ".cvn"))
              .string();
    Cpiste p(6);
    for (int m = 0; m < MAX_MESURES; ++m) {
      Cmesure* mesure = p.ajouterMesure();
      for (int q = 0; q < MAX_PAQUETS; ++q) {
        CPaquet* paquet = mesure->ajouterPaquet("C.");
        for (int s = 1; s <= 6; ++s) paquet->ajouterNote(s, std::to_string((m + q + s) % 30));
      }
    }
    tempo = 120;
    p.enregistrer(nom);
  }
  ~Fichier() { std::remove(nom.c_str()); }
  std::string nom;
};

const std::string& plus_grand_document() {
  static const Fichier fichier;
  return fichier.nom;
}

// Starts the command, its output to /dev/null, and waits for it.
void lancer(benchmark::State& state, std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (auto& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  for (auto _ : state) {
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError("the program could not start");
      break;
    }
    int statut = 0;
    ::waitpid(pid, &statut, 0);
  }
  posix_spawn_file_actions_destroy(&actions);
}

void BM_cat(benchmark::State& state) { lancer(state, {"cat", "/dev/null"}); }
void BM_version_leger(benchmark::State& state) { lancer(state, {DOSSIER + "/corvane-lanceur", "--version"}); }
void BM_version_complet(benchmark::State& state) { lancer(state, {DOSSIER + "/corvane", "--version"}); }
void BM_awk_mots(benchmark::State& state) {
  lancer(state, {"awk", "{ n += NF } END { print n }", plus_grand_document()});
}
void BM_check_leger(benchmark::State& state) {
  lancer(state, {DOSSIER + "/corvane-lanceur", "--check", plus_grand_document()});
}
void BM_check_complet(benchmark::State& state) {
  lancer(state, {DOSSIER + "/corvane", "--check", plus_grand_document()});
}

}  // namespace

BENCHMARK(BM_cat)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_version_leger)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_version_complet)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_awk_mots)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_check_leger)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_check_complet)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
