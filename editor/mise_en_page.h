#pragma once
// What the drawing of a track keeps between repaints, so that a repaint costs what
// is in sight and not the length of the track: each measure's spacing units and
// width, the band its texts can reach, and where its packets and notes were last
// placed. Every change to the model is noted in its journal (model/modifications.h);
// before each use the layout takes the changes noted since its last look and works
// out again only the measures they touched (all of them when it fell behind).
#include <array>
#include <cstdint>
#include <vector>

#include "model/piste.h"

struct MesureEnPage {
  const Cmesure* mesure = nullptr;  // compared, never followed once stale
  bool a_jour = false;              // the fields below agree with the measure
  int largeur = 0;                  // opening bar to closing bar
  std::array<int, MAX_PAQUETS> unites{};
  // Rows its texts can start at, from the system's y: the glyphs at 0, the codes at
  // 12·n and the notes at 12·(string − 1), whatever string a file gave them.
  std::int64_t haut = 0;
  std::int64_t bas = 0;
  // Where the last drawing put the measure, and whether its packets and notes hold
  // the positions of that drawing (out of sight, they wait until asked for).
  bool placee = false;
  int x = 0;
  int y = 0;
};

class MiseEnPage {
 public:
  // Up to date with the track and with every change noted since the last call.
  void synchroniser(const Cpiste& piste);
  // Measure i (0-based) of the track last synchronised, its fields worked out.
  MesureEnPage& mesure(int i);
  // Forgets everything (the next synchronisation starts afresh).
  void oublier();
  // Whether it holds the layout of that track.
  bool suit(const Cpiste& piste) const { return piste_ == &piste && cordes_ == piste.Get_NbrCorde(); }

 private:
  void invalider(MesureEnPage& m) {
    m.a_jour = false;
    m.placee = false;
  }
  const Cpiste* piste_ = nullptr;
  int cordes_ = 0;
  std::uint64_t version_ = 0;
  std::vector<MesureEnPage> mesures_;
};

// The layout of the track being drawn, synchronised with it.
MiseEnPage& mise_en_page(const Cpiste& piste);
// The same when it is the layout of that track already; null otherwise.
MiseEnPage* mise_en_page_suivie(const Cpiste& piste);

// Gives the packets and notes of every measure drawn out of sight the positions of
// that drawing (editor/dessin.cpp). Whoever reads the positions of notes out of
// sight (the hit test) calls it first.
void positions_a_jour(const Cpiste& piste);

// Where the system holding measure `cible` lies when the track is drawn from
// (x0, y0): its y, or false when the measure is not in the track. Nothing is drawn
// and no position is recorded.
bool y_systeme_de(const Cpiste& piste, const Cmesure* cible, int x0, int y0, int& y);
