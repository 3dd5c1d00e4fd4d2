#pragma once
// MusicXML (partwise and timewise) and its zipped form .mxl, read into the tracks
// of a PartitionSource. Each part is a track; a part with a TAB staff keeps its
// strings, frets and tuning, another keeps its sounding pitches.
#include <string_view>

#include "import/partition.h"

namespace importation {

// Throws ErreurImport when the bytes are no MusicXML that can be read.
PartitionSource lire_musicxml(std::string_view octets);

// The score file named by META-INF/container.xml (else the first .musicxml or .xml
// file of the archive), within a size limit. Throws ErreurImport.
PartitionSource lire_mxl(std::string_view octets);

// The biggest score accepted, zipped or not: far above any real tablature.
inline constexpr std::size_t TAILLE_MAX_MUSICXML = 64u << 20;

}  // namespace importation
