// The Guitar Pro 3, 4 and 5 reader and the conversion on arbitrary bytes: a refusal
// or a track within Corvane's limits, never a read past the end, a crash or a leak.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/verifier_import.h"
#include "import/lecteur_guitar_pro.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  const std::string_view octets(reinterpret_cast<const char*>(donnees), taille);
  try {
    verifier_import(importation::lire_guitar_pro(octets));
  } catch (const importation::ErreurImport&) {
  }
  return 0;
}
