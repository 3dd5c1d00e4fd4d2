#pragma once
// What every import must give, whatever the file: each importable track converts,
// or is refused with a message, into a track Corvane can hold.
#include <cstdlib>

#include "import/conversion.h"
#include "model/duree.h"
#include "platform/message.h"

inline void verifier_import(const importation::PartitionSource& p) {
  // The model's capacity messages would mean the conversion overran a limit.
  static const bool installe = [] {
    installer_gestionnaire_message([](const std::string&) { std::abort(); });
    return true;
  }();
  (void)installe;
  for (int i : importation::pistes_importables(p)) {
    try {
      const importation::ResultatImport r = importation::convertir(p, i);
      const Cpiste& piste = *r.piste;
      if (r.tempo < 1 || r.tempo > 400) std::abort();
      if (piste.Get_NbrCorde() < 1 || piste.Get_NbrCorde() > MAX_NOTES) std::abort();
      if (piste.Get_NbrMesure() < 1 || piste.Get_NbrMesure() > MAX_MESURES) std::abort();
      if (piste.instrument < 0 || piste.instrument > 127) std::abort();
      for (int m = 1; m <= piste.Get_NbrMesure(); ++m) {
        const Cmesure* mesure = piste.Get_Mesure(m);
        if (mesure->Get_NbrPaquet() < 1) std::abort();
        for (int k = 1; k <= mesure->Get_NbrPaquet(); ++k) {
          const CPaquet* paquet = mesure->Get_Paquet(k);
          if (position_code(paquet->Get_Duree()) == 0) std::abort();
          if (paquet->Get_NbrNote() != piste.Get_NbrCorde()) std::abort();
          for (int n = 1; n <= paquet->Get_NbrNote(); ++n) {
            const std::string& t = paquet->Get_Note(n)->Get_Texte();
            if (t.empty() || t == "X") continue;
            // frets are 0..29 on every string
            const int f = std::atoi(t.c_str());
            if (f < 0 || f > 29) std::abort();
          }
        }
      }
    } catch (const importation::ErreurImport&) {
    }
  }
}
