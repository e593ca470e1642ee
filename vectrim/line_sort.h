// The gradient sort of a pen pass: a partition sort with a random pivot over
// the order list, keyed by the gradient list. Its permutation, its random
// draws and its progress dots are part of the output.
#pragma once

#include <cstdint>
#include <vector>

#include "common/console.h"

namespace hpgl::vectrim {

// The sort's state for the whole run: the 24-bit random generator (never
// reseeded) and the call counter (reset before each sort).
struct SortState {
  std::uint32_t randomState = 0x50000;
  int callCounter = 0;
  // s := (0xFD43FD * s + 0xC39EC3) mod 2^24; returns s / 2^24.
  double nextRandom();
};

// Failure raised when the sort would run out of stack.
inline constexpr int kSortOutOfStack = 100;

// Sorts positions lo..hi of orderList (entry 0 unused) into ascending order
// of gradientList[orderList[p]].
void sortByGradient(std::vector<int>& orderList, const std::vector<float>& gradientList, int lo, int hi,
                    SortState& state, Console& console);

}  // namespace hpgl::vectrim
