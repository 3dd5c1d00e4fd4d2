#pragma once
// The rule every edit keeps: what Save writes, the reader reads back whole and equal.
// A track is described as text, so that a difference shows where it lies.
#include <string>

#include "document/etat.h"
#include "document/lecture.h"
#include "model/piste.h"

// Everything of a track that the file keeps. comme_relu describes it as the reader
// gives it back: a packet whose code is empty (a stepping rule applied to a code no
// table knows) is written without code and read with the code of the packet before
// it, "N" for the first; that one difference is the file format's own.
inline std::string description_piste(const Cpiste& piste, bool comme_relu = false) {
  std::string d =
      "cordes " + std::to_string(piste.Get_NbrCorde()) + " instrument " + std::to_string(piste.instrument) + "\n";
  std::string code_avant = "N";
  for (int m = 1; m <= piste.Get_NbrMesure(); ++m) {
    const Cmesure* mesure = piste.Get_Mesure(m);
    d += "mesure " + std::to_string(m) + "\n";
    for (int p = 1; p <= mesure->Get_NbrPaquet(); ++p) {
      const CPaquet* paquet = mesure->Get_Paquet(p);
      std::string code = paquet->Get_Duree();
      if (comme_relu && code.empty()) code = code_avant;
      code_avant = code;
      d += " paquet [" + code + "]";
      for (int n = 1; n <= paquet->Get_NbrNote(); ++n) {
        const Cnote* note = paquet->Get_Note(n);
        d += " " + std::to_string(note->Get_Corde()) + ":" + note->Get_Texte() + "/" +
             std::to_string(note->Get_Hauteur());
      }
      d += "\n";
    }
  }
  return d;
}

// Whether the track holds a packet with an empty code (read back with a message).
inline bool a_code_vide(const Cpiste& piste) {
  for (int m = 1; m <= piste.Get_NbrMesure(); ++m)
    for (int p = 1; p <= piste.Get_Mesure(m)->Get_NbrPaquet(); ++p)
      if (piste.Get_Mesure(m)->Get_Paquet(p)->Get_Duree().empty()) return true;
  return false;
}

struct Relecture {
  bool complete = false;  // read to its end into a new track, no error thrown
  std::string erreur;     // the error that ended the reading
  std::string ecrit;      // the track saved, as the reader should give it
  std::string relu;       // the track read back
  int tempo_ecrit = 0, tempo_relu = 0;
};

// Saves piste_1 to the file and reads it back into piste_1 (the editing state is
// the reader's to change: the caller saves what it needs first).
inline Relecture enregistrer_et_relire(const std::string& fichier) {
  Relecture r;
  r.ecrit = description_piste(*piste_1, true);
  r.tempo_ecrit = tempo;
  piste_1->enregistrer(fichier);
  const Cpiste* avant = piste_1.get();
  try {
    // a refused file would leave the track saved in piste_1, equal to itself
    r.complete = lire_document(fichier) && piste_1.get() != avant;
  } catch (const std::exception& e) {
    r.erreur = e.what();
  }
  r.relu = piste_1 ? description_piste(*piste_1) : "";
  r.tempo_relu = tempo;
  return r;
}
