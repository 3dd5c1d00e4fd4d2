#pragma once
// Duration codes, shortest first; plain codes at odd positions (1-based), each
// followed by its dotted form.
#include <array>
#include <string>
#include <string_view>

inline constexpr std::array<std::string_view, 14> CODES_DUREE = {"4",  "4.", "3",  "3.", "2",  "2.", "C",
                                                                 "C.", "N",  "N.", "B",  "B.", "R",  "R."};

// The value of a code nobody recognises: none, so that such a packet neither fills
// a measure nor holds up playback for ever (it plays for one tick at most).
inline constexpr double VALEUR_CODE_INCONNU = 0.0;

// 1-based position in CODES_DUREE, 0 for an unrecognised code.
int position_code(std::string_view code);
// Value in 64th notes; VALEUR_CODE_INCONNU for an unrecognised code.
double valeur_code(std::string_view code);
// The stepping rules; each gives the empty text for an unrecognised code.
std::string code_plus_court(std::string_view code);
std::string code_plus_long(std::string_view code);
std::string code_pointe_bascule(std::string_view code);
