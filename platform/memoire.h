#pragma once
// Memory that is about to be written whole (a document's cells, a file's text): its
// pages are mapped at once, in 2 MB pages where the range holds them, instead of at
// a fault per 4 KB page on the first write, which costs several times more (the
// largest document fills some 9000 pages). Where the system cannot (before Linux
// 5.14, large pages turned off) the pages come at their first write as before; a
// small range is left to them.
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

inline void placer_en_memoire(void* debut, std::size_t octets) {
#ifdef MADV_POPULATE_WRITE
  constexpr std::uintptr_t PAGE = 4096;
  if (octets < 16 * PAGE) return;
  const std::uintptr_t a = (reinterpret_cast<std::uintptr_t>(debut) + PAGE - 1) & ~(PAGE - 1);
  const std::uintptr_t b = (reinterpret_cast<std::uintptr_t>(debut) + octets) & ~(PAGE - 1);
  constexpr std::uintptr_t GRANDE = std::uintptr_t{2} << 20;
  const std::uintptr_t ga = (a + GRANDE - 1) & ~(GRANDE - 1);
  const std::uintptr_t gb = b & ~(GRANDE - 1);
  if (gb > ga) ::madvise(reinterpret_cast<void*>(ga), gb - ga, MADV_HUGEPAGE);
  if (b > a) ::madvise(reinterpret_cast<void*>(a), b - a, MADV_POPULATE_WRITE);
#else
  (void)debut;
  (void)octets;
#endif
}
