// The cells that notes and packets come from: every cell taken is its own, aligned,
// and the cells kept free are counted (the memory a document holds is measured
// without them).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "model/reserve.h"

namespace {

// A size of its own, so that no note or packet of another test shares the cells.
constexpr std::size_t TAILLE = 40;
using ReserveEssai = Reserve<TAILLE, 8>;

TEST(Reserve, CellsAreDistinctAlignedAndWhole) {
  ReserveEssai& r = ReserveEssai::instance();
  std::vector<unsigned char*> prises;
  // past the first blocks, which are small
  for (int i = 0; i < 1000; ++i) {
    auto* c = static_cast<unsigned char*>(r.prendre(TAILLE));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(c) % 8, 0u);
    std::memset(c, i & 0xFF, TAILLE);
    prises.push_back(c);
  }
  // no cell overlaps another: each still holds what was written in it
  for (std::size_t i = 0; i < prises.size(); ++i)
    EXPECT_TRUE(std::all_of(prises[i], prises[i] + TAILLE, [i](unsigned char o) { return o == (i & 0xFF); })) << i;
  EXPECT_EQ(std::set<unsigned char*>(prises.begin(), prises.end()).size(), prises.size());
  for (unsigned char* c : prises) r.rendre(c, TAILLE);
}

#ifndef CORVANE_SANS_RESERVE
TEST(Reserve, CountsTheCellsKeptFreeAndGivesBackTheLatestFirst) {
  ReserveEssai& r = ReserveEssai::instance();
  r.rendre(r.prendre(TAILLE), TAILLE);  // a block at least, whichever test runs first
  const std::size_t libres = r.octets_libres();
  void* a = r.prendre(TAILLE);
  void* b = r.prendre(TAILLE);
  // cells never handed out count as free as much as cells given back
  EXPECT_EQ(r.octets_libres() + 2 * TAILLE, libres);
  r.rendre(a, TAILLE);
  EXPECT_EQ(r.octets_libres() + TAILLE, libres);
  EXPECT_EQ(r.prendre(TAILLE), a);
  r.rendre(b, TAILLE);
  r.rendre(a, TAILLE);
  EXPECT_EQ(r.octets_libres(), libres);

  // a new block: what it holds beyond the cell taken is free
  std::vector<void*> toutes;
  while (r.octets_libres() > 0) toutes.push_back(r.prendre(TAILLE));
  toutes.push_back(r.prendre(TAILLE));
  EXPECT_GT(r.octets_libres(), 0u);
  EXPECT_EQ(r.octets_libres() % TAILLE, 0u);
  for (void* c : toutes) r.rendre(c, TAILLE);
}
#endif

}  // namespace
