/*
 * Codes are handled through their 1-based position, 0 meaning unknown; plain and dotted forms
 * alternate, so a step of two keeps the form.
 */
#include "model/duree.h"

namespace {
// Same order as CODES_DUREE; the two tables must change together.
constexpr std::array<double, 14> kValeurs = {1, 1.5, 2, 3, 4, 6, 8, 12, 16, 24, 32, 48, 64, 96};
}

int position_code(std::string_view code) {
  for (std::size_t i = 0; i < CODES_DUREE.size(); ++i) {
    if (CODES_DUREE[i] == code) return static_cast<int>(i) + 1;
  }
  return 0;
}

double valeur_code(std::string_view code) {
  int p = position_code(code);
  return p == 0 ? VALEUR_CODE_INCONNU : kValeurs[static_cast<std::size_t>(p - 1)];
}

std::string code_plus_court(std::string_view code) {
  int p = position_code(code);
  if (p == 0) return {};
  if (p <= 2) return std::string(code);
  // Two positions back, less one for the 0-based index: "C" at 7 reads index 4, "2".
  return std::string(CODES_DUREE[static_cast<std::size_t>(p - 3)]);
}

std::string code_plus_long(std::string_view code) {
  int p = position_code(code);
  if (p == 0) return {};
  // Positions 13 and 14 have nothing longer, so they return unchanged.
  if (p >= 13) return std::string(code);
  return std::string(CODES_DUREE[static_cast<std::size_t>(p + 1)]);
}

std::string code_pointe_bascule(std::string_view code) {
  int p = position_code(code);
  if (p == 0) return {};
  // odd positions are plain codes: their dotted form follows them
  return std::string(CODES_DUREE[static_cast<std::size_t>(p % 2 == 1 ? p : p - 2)]);
}
