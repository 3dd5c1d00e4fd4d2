#pragma once
// Measures of a rendered sound shared by the tests of the synthesizer and of the
// WAV export.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

// Root mean square of samples debut..fin (exclusive).
inline double efficace(const std::vector<float>& son, std::size_t debut, std::size_t fin) {
  double somme = 0;
  for (std::size_t i = debut; i < fin; ++i) somme += double(son[i]) * son[i];
  return std::sqrt(somme / double(fin - debut));
}

// Fundamental by autocorrelation: the first lag whose normalised correlation comes
// close to the best one (so that a multiple of the period is not taken), refined
// by a parabola through its neighbours.
inline double fondamentale(const std::vector<float>& son, int frequence) {
  const int mini = frequence / 2000, maxi = frequence / 60;
  const std::size_t n = son.size() - static_cast<std::size_t>(maxi) - 1;
  std::vector<double> r(maxi + 2, 0.0);
  double energie = 0;
  for (std::size_t i = 0; i < n; ++i) energie += double(son[i]) * son[i];
  if (energie <= 0) return 0;
  for (int d = mini - 1; d <= maxi + 1; ++d) {
    double s = 0;
    for (std::size_t i = 0; i < n; ++i) s += double(son[i]) * son[i + d];
    r[d] = s / energie;
  }
  double meilleur = 0;
  for (int d = mini; d <= maxi; ++d) meilleur = std::max(meilleur, r[d]);
  for (int d = mini; d <= maxi; ++d) {
    if (r[d] >= 0.9 * meilleur && r[d] >= r[d - 1] && r[d] >= r[d + 1]) {
      const double a = r[d - 1], b = r[d], c = r[d + 1];
      const double denominateur = a - 2 * b + c;
      const double decalage = denominateur != 0 ? 0.5 * (a - c) / denominateur : 0;
      return frequence / (d + decalage);
    }
  }
  return 0;
}
