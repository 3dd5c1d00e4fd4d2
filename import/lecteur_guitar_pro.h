#pragma once
// Guitar Pro 3, 4 and 5 files (.gp3, .gp4, .gp5), read into a PartitionSource. The
// version comes from the file's own header, not from its extension. Every length
// and count is checked against what is left of the file before it is used, so a
// damaged or hostile file is refused with a message and never read past its end.
#include <string_view>

#include "import/partition.h"

namespace importation {

// Throws ErreurImport (what(): why, and at which byte) when the bytes cannot be read.
PartitionSource lire_guitar_pro(std::string_view octets);

inline constexpr std::size_t TAILLE_MAX_GUITAR_PRO = 16u << 20;

}  // namespace importation
