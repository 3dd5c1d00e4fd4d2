#include "editor/manche.h"

#include <cmath>

#include "document/etat.h"
#include "editor/Outils.h"

namespace {
constexpr int kFrettes = 29;
constexpr double kDiapason = 1024.0;
// A little more than ln 2 / 12: the frets come closer together than on a real neck,
// so that all 29 fit the window.
constexpr double kDecroissance = 0.06;
}  // namespace

void dessiner_manche(int x, int y) {
  if (!canevas_courant) return;
  const int n = piste_courante ? piste_courante->Get_NbrCorde() : 6;
  double_barre(x, y, n);
  lignes_cordes(x, y, n);
  for (int i = 1; i <= kFrettes; ++i) {
    const int xi = x + static_cast<int>(std::lround(kDiapason * (1.0 - std::exp(-kDecroissance * i))));
    barre_mesure(xi, y, n);
  }
}
