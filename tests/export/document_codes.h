#pragma once
// The small document the new exports' golden files are made from: every duration
// code, dotted ones, dead notes "X", empty notes, two-digit frets, chords and a
// rest; one measure short of 4/4 (63 64ths) and one beyond it (96).
#include <string>
#include <tuple>
#include <vector>

#include "export/outils_export.h"

inline const std::string GOLDEN_EXPORTS = std::string(CORVANE_SOURCE_DIR) + "/tests/export/golden/";
inline const std::string PYTHON_EXPORTS = std::string(CORVANE_SOURCE_DIR) + "/tests/export/python/";

inline std::shared_ptr<Cpiste> piste_codes() {
  return piste_de({
      {{"N", {{1, "0"}, {6, "3"}}}, {"N.", {{2, "12"}}}, {"C", {}}, {"N", {{6, "X"}, {5, "5"}}}},
      {{"4", {{1, "1"}}},
       {"4.", {{1, "2"}}},
       {"4.", {{1, "3"}}},
       {"3", {{2, "3"}}},
       {"3.", {{2, "4"}}},
       {"2", {{3, "5"}}},
       {"2.", {{3, "6"}}},
       {"C.", {{4, "10"}}},
       {"B", {{5, "7"}, {4, "9"}}}},
      {{"B.", {{3, "14"}}}, {"N", {{2, "0"}}}},
      {{"R", {{6, "X"}}}},
      {{"R.", {{1, "17"}, {2, "15"}, {3, "14"}}}},
  });
}

// Its sounding notes at 480 ticks a quarter note: (start, string, pitch, length).
// Dead notes sound nothing.
using NoteJouee = std::tuple<int, int, int, int>;
inline const std::vector<NoteJouee> NOTES_CODES = {
    {0, 1, 64, 480},    {0, 6, 43, 480},     {480, 2, 71, 720},   {1440, 5, 50, 480},  {1920, 1, 65, 30},
    {1950, 1, 66, 45},  {1995, 1, 67, 45},   {2040, 2, 62, 60},   {2100, 2, 63, 90},   {2190, 3, 60, 120},
    {2310, 3, 61, 180}, {2490, 4, 60, 360},  {2850, 4, 59, 960},  {2850, 5, 52, 960},  {3810, 3, 69, 1440},
    {5250, 2, 59, 480}, {7650, 1, 81, 2880}, {7650, 2, 74, 2880}, {7650, 3, 69, 2880},
};
// Where its dead notes stand: (start, string, open-string pitch, length).
inline const std::vector<NoteJouee> NOTES_MORTES_CODES = {{1440, 6, 40, 480}, {5730, 6, 40, 1920}};
inline constexpr int FIN_CODES = 10530;  // ticks
