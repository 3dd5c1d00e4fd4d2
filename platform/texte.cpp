/*
 * Converts between Windows-1252 bytes and UTF-8, shortens words and file names for messages, and
 * reads integers. One table serves both directions of the conversion: it is indexed by byte on the
 * way to UTF-8 and searched by code point on the way back. Bad input never stops a conversion,
 * which puts a substitute character in its place; only the integer reading throws, quoting the
 * text through mot_pour_message.
 */
#include "platform/texte.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <vector>

#include "platform/erreurs.h"

namespace {
// Code points of 0x80..0x9F in Windows-1252; 0 where the byte is undefined.
constexpr std::array<char32_t, 32> kPlage80 = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                               0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                               0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                               0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Three bytes are the longest form written, enough for the callers here, whose values stop at
// U+FFFD. The euro sign, 0x20AC, becomes E2 82 AC.
void ajouter_utf8(std::string& sortie, char32_t c) {
  if (c < 0x80) {
    sortie += static_cast<char>(c);
  } else if (c < 0x800) {
    sortie += static_cast<char>(0xC0 | (c >> 6));
    sortie += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    sortie += static_cast<char>(0xE0 | (c >> 12));
    sortie += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    sortie += static_cast<char>(0x80 | (c & 0x3F));
  }
}
}  // namespace

std::string cp1252_vers_utf8(std::string_view octets) {
  std::string sortie;
  sortie.reserve(octets.size());
  for (unsigned char o : octets) {
    char32_t c = o;
    if (o >= 0x80 && o < 0xA0) {
      c = kPlage80[o - 0x80];
      // An undefined byte such as 0x81 becomes U+FFFD, which the way back turns into '?': that
      // byte does not survive a round trip.
      if (c == 0) c = 0xFFFD;
    }
    ajouter_utf8(sortie, c);
  }
  return sortie;
}

std::string utf8_vers_cp1252(std::string_view utf8) {
  std::string sortie;
  sortie.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    unsigned char o = static_cast<unsigned char>(utf8[i]);
    char32_t c;
    std::size_t n;
    if (o < 0x80) {
      c = o;
      n = 1;
    } else if ((o & 0xE0) == 0xC0) {
      c = o & 0x1F;
      n = 2;
    } else if ((o & 0xF0) == 0xE0) {
      c = o & 0x0F;
      n = 3;
    } else if ((o & 0xF8) == 0xF0) {
      c = o & 0x07;
      n = 4;
    } else {
      // A byte that can start no sequence costs one '?', and reading resumes at the very next
      // byte.
      sortie += '?';
      ++i;
      continue;
    }
    // A sequence cut off by the end of the text gives a single '?' for all that remains; without
    // this test the loop below would read past the end.
    if (i + n > utf8.size()) {
      sortie += '?';
      break;
    }
    for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += n;
    // In these ranges the byte equals the code point. U+0080 to U+009F are left out because those
    // bytes stand for other characters; they fail the search below and give '?'.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      sortie += static_cast<char>(c);
      continue;
    }
    char remplacement = '?';
    // The zeros of the undefined bytes cannot match, since c is at least 0x80 here. The euro sign
    // is found at k = 0 and gives byte 0x80.
    for (std::size_t k = 0; k < kPlage80.size(); ++k) {
      if (kPlage80[k] == c) {
        remplacement = static_cast<char>(0x80 + k);
        break;
      }
    }
    sortie += remplacement;
  }
  return sortie;
}

std::string mot_pour_message(std::string_view octets) {
  if (octets.size() <= MOT_MESSAGE_MAX) return cp1252_vers_utf8(octets);
  // One byte is one character in Windows-1252: the cut never splits one.
  return cp1252_vers_utf8(octets.substr(0, MOT_MESSAGE_MAX)) + "…";
}

namespace {
// Length of the UTF-8 sequence that starts at i, 0 when the bytes there are not one.
std::size_t sequence_utf8(std::string_view s, std::size_t i) {
  const unsigned char o = static_cast<unsigned char>(s[i]);
  std::size_t n;
  char32_t c;
  if (o < 0x80) return 1;
  // C0 and C1 could only begin overlong forms of ASCII, so two-byte sequences start at C2.
  if (o >= 0xC2 && o <= 0xDF) {
    n = 2;
    c = o & 0x1F;
  } else if (o >= 0xE0 && o <= 0xEF) {
    n = 3;
    c = o & 0x0F;
  } else if (o >= 0xF0 && o <= 0xF4) {
    n = 4;
    c = o & 0x07;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    const unsigned char suite = static_cast<unsigned char>(s[i + k]);
    if ((suite & 0xC0) != 0x80) return 0;
    c = (c << 6) | (suite & 0x3F);
  }
  // overlong forms, surrogates and what lies past U+10FFFF are no characters
  if ((n == 3 && c < 0x800) || (n == 4 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return n;
}
}  // namespace

std::string nom_pour_message(std::string_view nom) {
  std::vector<std::string_view> caracteres;
  for (std::size_t i = 0; i < nom.size();) {
    const std::size_t n = sequence_utf8(nom, i);
    // Each bad byte counts as one character of its own. The views point into nom or a literal, so
    // nothing is copied before the cut.
    caracteres.push_back(n == 0 ? std::string_view("\xEF\xBF\xBD") : nom.substr(i, n));
    i += n == 0 ? 1 : n;
  }
  std::string sortie;
  std::size_t debut = 0;
  if (caracteres.size() > NOM_MESSAGE_MAX) {
    // Counting characters rather than bytes keeps sequences whole: with 130 characters debut is
    // 10, and the last 120 follow the ellipsis.
    debut = caracteres.size() - NOM_MESSAGE_MAX;
    sortie = "…";
  }
  for (std::size_t k = debut; k < caracteres.size(); ++k) sortie += caracteres[k];
  return sortie;
}

int texte_vers_entier(std::string_view texte) {
  // Frets and counts are a few plain digits: read them at once.
  if (!texte.empty() && texte.size() <= 9) {
    // Nine digits give at most 999999999, so this loop cannot overflow an int; a sign or any other
    // character leaves it early for the general reading below.
    int valeur = 0;
    std::size_t i = 0;
    while (i < texte.size() && texte[i] >= '0' && texte[i] <= '9') valeur = valeur * 10 + (texte[i++] - '0');
    if (i == texte.size()) return valeur;
  }
  const char* debut = texte.data();
  const char* fin = texte.data() + texte.size();
  if (debut != fin && *debut == '+') ++debut;  // an explicit plus sign is allowed
  std::int32_t valeur = 0;
  if (debut != fin && (*debut != '-' || debut + 1 != fin)) {
    auto [ptr, ec] = std::from_chars(debut, fin, valeur);
    // Trailing characters and values beyond 32 bits are refused here. The last condition rejects
    // "+-5", which would otherwise read as -5 once the plus is skipped.
    if (ec == std::errc() && ptr == fin && (texte.empty() || texte[0] != '+' || debut[0] != '-')) {
      return valeur;
    }
  }
  throw ErreurConversion("'" + mot_pour_message(texte) + "' n'est pas une valeur entière correcte");
}
