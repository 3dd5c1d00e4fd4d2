#pragma once
// 8-bit (Windows-1252) texts of documents and exports, and the integer conversion
// of the program.
#include <string>
#include <string_view>

// Windows-1252 bytes to UTF-8 (for the screen and messages) and back. Characters that
// Windows-1252 cannot hold become '?'.
std::string cp1252_vers_utf8(std::string_view octets);
std::string utf8_vers_cp1252(std::string_view utf8);

// A word of a document (Windows-1252) as a message shows it, in UTF-8: a long one is
// cut to its first MOT_MESSAGE_MAX bytes followed by "…", so that a message stays
// short whatever the file holds.
inline constexpr std::size_t MOT_MESSAGE_MAX = 32;
std::string mot_pour_message(std::string_view octets);

// A file name (bytes, UTF-8 where the system's names are) as a message shows it:
// bytes that are not UTF-8 become U+FFFD, and a long name keeps its last
// NOM_MESSAGE_MAX characters after "…", the end naming the file best.
inline constexpr std::size_t NOM_MESSAGE_MAX = 120;
std::string nom_pour_message(std::string_view nom);

// Decimal integer with an optional sign, within 32 bits. Anything else throws
// ErreurConversion with "'texte' n'est pas une valeur entière correcte".
int texte_vers_entier(std::string_view texte_8bit);
