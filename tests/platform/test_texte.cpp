/*
 * Checks the conversion of text to a 32-bit integer, the message of the error it throws, and the
 * conversions between code page 1252 and UTF-8. The integer cases run from one table, each row
 * expecting either a value or an ErreurConversion. The message test ties both subjects together:
 * rejected 8-bit text must come out of what() as UTF-8.
 */
#include <gtest/gtest.h>

#include "platform/erreurs.h"
#include "platform/texte.h"

namespace {
struct CasEntier {
  const char* texte;
  bool valide;
  int valeur;
};

TEST(TexteVersEntier, AcceptsASignAndDecimalDigitsWithin32Bits) {
  const CasEntier cas[] = {
      {"0", true, 0},
      {"29", true, 29},
      {"-1", true, -1},
      {"+5", true, 5},
      {"007", true, 7},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},
      {"", false, 0},
      {"abc", false, 0},
      {"x", false, 0},
      {" 5", false, 0},
      {"5 ", false, 0},
      {"1.5", false, 0},
      {"0x10", false, 0},
      {"-", false, 0},
      {"+", false, 0},
      {"+-5", false, 0},
      {"--5", false, 0},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"99999999999999999999", false, 0},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.texte);
    if (c.valide) {
      EXPECT_EQ(texte_vers_entier(c.texte), c.valeur);
    } else {
      try {
        texte_vers_entier(c.texte);
        // Records the failure and goes on to the next row; FAIL would return from the test.
        ADD_FAILURE() << "no conversion error";
      } catch (const ErreurConversion& e) {
        EXPECT_EQ(std::string(e.what()), std::string("'") + c.texte + "' n'est pas une valeur entière correcte");
      }
    }
  }
}

TEST(TexteVersEntier, MessageShowsAn8BitTextAsUtf8) {
  try {
    texte_vers_entier("\xE9t\xE9");
    FAIL();
  } catch (const ErreurConversion& e) {
    EXPECT_STREQ(e.what(), "'été' n'est pas une valeur entière correcte");
  }
}

TEST(Cp1252, ConvertsBothWays) {
  EXPECT_EQ(cp1252_vers_utf8("Erreur \xE0 l'ouverture \x80"), "Erreur à l'ouverture €");
  EXPECT_EQ(cp1252_vers_utf8("\x81"), "\xEF\xBF\xBD");  // undefined byte
  // The e after \xE9 is written \x65 because a hex escape takes in every hex digit that follows
  // it.
  EXPECT_EQ(utf8_vers_cp1252("Vérification validée €"), "V\xE9rification valid\xE9\x65 \x80");
  EXPECT_EQ(utf8_vers_cp1252("日"), "?");
  std::string tous;
  for (int o = 0; o < 256; ++o) {
    // These five bytes have no cp1252 character, so they cannot survive the round trip.
    if (o == 0x81 || o == 0x8D || o == 0x8F || o == 0x90 || o == 0x9D) continue;
    tous += static_cast<char>(o);
  }
  EXPECT_EQ(utf8_vers_cp1252(cp1252_vers_utf8(tous)), tous);
}
}  // namespace
