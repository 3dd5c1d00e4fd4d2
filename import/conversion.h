#pragma once
// From a file's tracks to one Corvane track: packets of the fourteen codes, frets
// of the standard tuning, and one line for every kind of what could not be kept.
#include <memory>
#include <string>
#include <vector>

#include "import/partition.h"
#include "model/piste.h"

namespace importation {

struct ResultatImport {
  std::shared_ptr<Cpiste> piste;
  int tempo = 120;  // within 1..400
  int indice_piste = 0;
  std::string nom_piste;
  // One line a kind, in French (UTF-8), in the order of Perte; empty when nothing
  // was lost.
  std::vector<std::string> pertes;
};

// Tracks that can become a Corvane track (0-based): not percussion, with a
// tablature of 1 to 12 strings or pitched notes that can be placed on six strings.
std::vector<int> pistes_importables(const PartitionSource& p);

// The track imported when none is named: the first with a tablature of 1 to 12
// strings, else the first importable one; -1 when there is none.
int piste_par_defaut(const PartitionSource& p);

// A caption for the track choice: "2 - Guitare (6 cordes)".
std::string legende_piste(const PartitionSource& p, int indice);

// Converts track indice (0-based). Throws ErreurImport when it cannot be imported.
//
// Durations: a value that a code holds exactly keeps that code. Any other value
// (tuplets, double dots, 128th notes) is rounded: each packet ends at the time a
// code can reach nearest to where the source note ends, so a triplet group keeps
// its total; on a tie between two codes the plain one is taken. A value longer
// than a dotted whole note is split into several packets, the notes in the first.
// Tied notes: merged into the packet before when the sum is a code, else struck
// again. Repeats are ignored: the measures are kept once, in written order.
ResultatImport convertir(const PartitionSource& p, int indice);

// The code nearest to a value in 64th notes (at least "4", at most "R.").
std::string code_le_plus_proche(double valeur);

}  // namespace importation
