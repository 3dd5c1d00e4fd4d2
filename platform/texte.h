#pragma once
// 8-bit (Windows-1252) texts of documents and exports, and the integer conversion
// of the program.
#include <string>
#include <string_view>

// Windows-1252 bytes to UTF-8 (for the screen and messages) and back. Characters that
// Windows-1252 cannot hold become '?'.
std::string cp1252_vers_utf8(std::string_view octets);
std::string utf8_vers_cp1252(std::string_view utf8);

// Decimal integer with an optional sign, within 32 bits. Anything else throws
// ErreurConversion with "'texte' n'est pas une valeur entière correcte".
int texte_vers_entier(std::string_view texte_8bit);
