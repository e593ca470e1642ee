// The gradient sort of a pen pass: a partition sort with a random pivot over
// the order list, keyed by the gradient list. Its permutation, its random
// draws and its progress dots are part of the output.
#pragma once

#include <cstdint>
#include <vector>

#include "common/console.h"
#include "common/huge_page_allocator.h"

namespace hpgl::vectrim {

// The sort's state for the whole run: the 24-bit random generator (never
// reseeded) and the call counter (reset before each sort).
struct SortState {
  std::uint32_t randomState = 0x50000;
  int callCounter = 0;
  // s := (0xFD43FD * s + 0xC39EC3) mod 2^24; returns s / 2^24.
  double nextRandom();
};

// A position of the sort: the gradient of a line beside its slot.
struct GradientEntry {
  float key;
  int slot;
};
// A pass's entries, one per line: a large drawing's lists take huge pages.
using GradientEntries = HugePageVector<GradientEntry>;

// Failure raised when the sort would run out of stack.
inline constexpr int kSortOutOfStack = 100;

// Sorts positions lo..hi of orderList (entry 0 unused) into ascending order
// of gradientList[orderList[p]]. The caller resets state.callCounter before
// each sort; every tenth counted call prints a dot. Needs no large stack:
// the pending ranges are kept in a small array of their own.
void sortByGradient(std::vector<int>& orderList, const std::vector<float>& gradientList, int lo, int hi,
                    SortState& state, Console& console);

// Pending ranges the sort can hold; the guard raises kSortOutOfStack beyond
// it. At most log2(n) + 1 ranges are pending, so no table of 32-bit slot
// numbers needs more than 32 and the guard never trips.
inline constexpr int kSortStackLimit = 64;

// The same with a smaller limit, so that the guard can be tried out.
void sortByGradient(std::vector<int>& orderList, const std::vector<float>& gradientList, int lo, int hi,
                    SortState& state, Console& console, int stackLimit);

// The same permutation, draws and dots on entries that carry their keys:
// sorts positions lo..hi of `entries` (entry 0 unused) by key. The pass
// keeps the keys beside the slots afterwards, so that the joining reads
// both in gradient order without looking anything up.
void sortByGradient(GradientEntries& entries, int lo, int hi, SortState& state, Console& console,
                    int stackLimit = kSortStackLimit);

}  // namespace hpgl::vectrim
