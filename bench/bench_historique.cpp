// What undo costs on the largest document (1000 measures of 64 packets of 6 notes):
// one step of a fret, of a command that changes nothing (every key pays it), an undo
// and redo, a measure inserted and undone, a new document over the largest one, the
// memory one step holds; and the recovery copy of the largest document.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "document/commandes_fichier.h"
#include "document/etat.h"
#include "document/historique.h"
#include "document/recuperation.h"
#include "editor/commandes_edition.h"
#include "editor/navigation.h"
#include "model/piste.h"
#include "platform/message.h"

namespace {

void plus_grand_document() {
  mesure_courante = nullptr;
  paquet_courant = nullptr;
  note_courante = nullptr;
  piste_1 = std::make_shared<Cpiste>(6);
  for (int m = 0; m < MAX_MESURES; ++m) {
    Cmesure* mesure = piste_1->ajouterMesure();
    for (int q = 0; q < MAX_PAQUETS; ++q) {
      CPaquet* paquet = mesure->ajouterPaquet("C.");
      for (int s = 1; s <= 6; ++s) paquet->ajouterNote(s, std::to_string((m + q + s) % 30));
    }
  }
  piste_courante = piste_1;
  tempo = 120;
  // In the middle of it.
  mesure_courante = piste_1->Get_Mesure(500);
  paquet_courant = mesure_courante->Get_Paquet(32);
  note_courante = paquet_courant->Get_Note(3);
  note_courante->Set_Selection(true);
  historique_activer(true);
}

std::size_t tas_occupe() {
  struct mallinfo2 m = ::mallinfo2();
  return m.uordblks + m.hblkhd - octets_en_reserve();
}

// A fret typed: the copy of the current measure before, the comparison after.
void BM_etape_frette(benchmark::State& state) {
  plus_grand_document();
  int i = 0;
  for (auto _ : state) {
    // From string to string: frets in one note in a row would be one entry.
    note_courante = paquet_courant->Get_Note(1 + i % 6);
    CommandeHistorique commande;
    note_courante->Set_Texte((i++ / 6) % 2 ? "3" : "4");
  }
  state.counters["etapes"] = static_cast<double>(historique_nombre_etapes());
  state.counters["octets_par_etape"] =
      static_cast<double>(historique_octets()) / static_cast<double>(historique_nombre_etapes());
}

// Heap that 1000 steps of frets hold, per step, as malloc counts it.
void BM_memoire_par_etape(benchmark::State& state) {
  plus_grand_document();
  double par_etape = 0;
  for (auto _ : state) {
    historique_vider();
    ::malloc_trim(0);
    const std::size_t avant = tas_occupe();
    for (int i = 0; i < 1000; ++i) {
      note_courante = paquet_courant->Get_Note(1 + i % 6);
      CommandeHistorique commande;
      note_courante->Set_Texte((i / 6) % 2 ? "3" : "4");
    }
    par_etape = static_cast<double>(tas_occupe() - avant) / 1000.0;
  }
  state.counters["octets_par_etape"] = par_etape;
}

// A key that changes nothing (a move): what every command pays.
void BM_commande_sans_changement(benchmark::State& state) {
  plus_grand_document();
  for (auto _ : state) {
    CommandeHistorique commande;
    corde_suivante();
  }
  if (historique_nombre_etapes() != 0) state.SkipWithError("a move made a step");
}

void BM_annuler_retablir(benchmark::State& state) {
  plus_grand_document();
  {
    CommandeHistorique commande;
    note_courante->Set_Texte("7");
  }
  for (auto _ : state) {
    historique_annuler();
    historique_retablir();
  }
}

// A measure inserted in the middle (999 slots move), then undone.
void BM_mesure_inseree_et_annulee(benchmark::State& state) {
  plus_grand_document();
  {  // the track is full: make room for one
    CommandeHistorique commande;
    commande_supprimer_mesure();
  }
  historique_vider();
  for (auto _ : state) {
    {
      CommandeHistorique commande;
      commande_inserer_mesure();
    }
    historique_annuler();
  }
}

// New over the largest document: the whole track is kept by the step, not copied.
void BM_nouveau_et_annuler(benchmark::State& state) {
  plus_grand_document();
  for (auto _ : state) {
    {
      CommandeHistorique commande;
      commande_nouveau();
    }
    historique_annuler();
  }
}

// The recovery copy of the largest document, through the temporary file and rename.
void BM_copie_de_recuperation(benchmark::State& state) {
  plus_grand_document();
  const std::string dossier =
      (std::filesystem::temp_directory_path() / ("corvane-bench-etat-" + std::to_string(::getpid()))).string();
  MagasinRecuperation magasin(dossier, identite_processus());
  for (auto _ : state) magasin.ecrire_copie(1);
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(std::filesystem::file_size(magasin.chemin_copie(1))));
  std::filesystem::remove_all(dossier);
}

}  // namespace

BENCHMARK(BM_etape_frette)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_memoire_par_etape)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_commande_sans_changement)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_annuler_retablir)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_mesure_inseree_et_annulee)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_nouveau_et_annuler)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_copie_de_recuperation)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
