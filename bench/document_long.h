#pragma once
// The long document the drawing benchmarks share: measures of 64 packets of six
// fretted notes in piste_1, the selection on the first note.
#include <memory>
#include <string>

#include "document/commandes.h"
#include "document/etat.h"

inline void charger_document_long(int mesures) {
  auto piste = std::make_shared<Cpiste>(6);
  for (int m = 0; m < mesures; ++m) {
    Cmesure* cm = piste->ajouterMesure();
    for (int p = 0; p < MAX_PAQUETS; ++p) {
      CPaquet* cp = cm->ajouterPaquet("4");
      for (int s = 1; s <= 6; ++s) cp->ajouterNote(s, std::to_string((m + p + s) % 30));
    }
  }
  piste_1 = piste;
  reinitialiser_selection();
}
