// The MusicXML reader (plain, or zipped .mxl when the bytes begin as a zip) and the
// conversion on arbitrary bytes: a refusal or a track within Corvane's limits, never
// a crash, a hang or a leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz/verifier_import.h"
#include "import/lecteur_musicxml.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  const std::string_view octets(reinterpret_cast<const char*>(donnees), taille);
  try {
    const bool zip = octets.size() >= 2 && octets[0] == 'P' && octets[1] == 'K';
    verifier_import(zip ? importation::lire_mxl(octets) : importation::lire_musicxml(octets));
  } catch (const importation::ErreurImport&) {
  }
  return 0;
}
