// Test-only reference versions of the gradient sort, the two joinings and
// the double-line search, written the slow, obvious way: the partition that
// restarts every sweep from both ends of its range, real recursion, and
// plain loops over every pair. The program's versions must give the same
// table, the same console bytes and the same counts; the tests compare them
// on many generated tables. Never linked into the program.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "common/console.h"
#include "hpgl/plotter.h"
#include "vectrim/line_sort.h"
#include "vectrim/line_table.h"

namespace hpgl::vectrim::reference {

// The comparison is strict, so a threshold of 0 matches nothing, not even equal gradients. Angles
// do not wrap round: 89.999 and -89.999 differ by 179.998 and are not close, though the lines are
// nearly parallel.
inline bool gradientsClose(float g1, float g2, float threshold) {
  return std::fabs(static_cast<double>(g1) - static_cast<double>(g2)) < static_cast<double>(threshold);
}

// The gradient as the library's atan gives it, worked out for every line.
inline float gradient(const LineTable& table, int slot) {
  // The test for equal y comes first, so a line of no length gets 0, and the test for equal x
  // keeps dx from being zero in the division. Swapping a line's two ends leaves the result alone:
  // (0,0)-(10,10) gives 10/10 and the reverse -10/-10, both 1.
  const LineRecord& r = table[slot];
  if (r.y1 == r.y2) return 0.0f;
  if (r.x1 == r.x2) return 90.0f;
  const double dy = static_cast<double>(r.y2) - static_cast<double>(r.y1);
  const double dx = static_cast<double>(r.x2) - static_cast<double>(r.x1);
  return static_cast<float>(static_cast<double>(degreesPerRadian()) * std::atan(dy / dx));
}

// ---- Line sort ----

inline void sortByGradient(std::vector<int>& orderList, const std::vector<float>& gradientList, int lo, int hi,
                           SortState& state, Console& console) {
  auto key = [&](int p) { return gradientList[static_cast<std::size_t>(orderList[static_cast<std::size_t>(p)])]; };
  auto exchange = [&](int a, int b) {
    std::swap(orderList[static_cast<std::size_t>(a)], orderList[static_cast<std::size_t>(b)]);
  };
  // Both bounds are included, and only orderList is permuted. Ranges of fewer than two entries
  // return before the counter moves, so they never bring a progress dot nearer.
  if (!(lo < hi)) return;
  state.callCounter += 1;
  if (state.callCounter % 10 == 0) console.dot();
  if (hi - lo == 1) {
    if (key(lo) > key(hi)) exchange(lo, hi);
    return;
  }
  // A random number is drawn only for ranges of three or more entries; drawing one elsewhere would
  // shift all later pivots. With lo 3, hi 6 and r 0.5, p is 3 + floor(2.0) = 5.
  double r = state.nextRandom();
  int p = lo + static_cast<int>(std::floor(r * static_cast<double>(hi - lo + 1)));
  exchange(hi, p);
  const float v = key(hi);
  int i = lo;
  int j = hi;
  // The pivot value v waits at hi while each sweep exchanges one misplaced pair. Keys 5,1,9,3 with
  // v = 3 become 1,5,9,3; the next sweep meets at the 5, and the exchange after the loop gives
  // 1,3,9,5.
  do {
    i = lo;
    j = hi;
    while (i < j && key(i) <= v) ++i;
    while (i < j && key(j) >= v) --j;
    if (i < j) exchange(i, j);
  } while (i < j);
  exchange(i, hi);
  // The smaller side goes first, the right one on a tie. This order decides which range gets which
  // random number, so it affects how equal keys end up.
  if ((i - lo) < (hi - i)) {
    reference::sortByGradient(orderList, gradientList, lo, i - 1, state, console);
    reference::sortByGradient(orderList, gradientList, i + 1, hi, state, console);
  } else {
    reference::sortByGradient(orderList, gradientList, i + 1, hi, state, console);
    reference::sortByGradient(orderList, gradientList, lo, i - 1, state, console);
  }
}

// ---- Merge rule shared by both joinings ----

template <typename Remove>
void mergeInto(LineTable& table, int a, int b, int& connected, Remove&& remove) {
  // The callers have already compared gradients; here only a shared end point counts. Lines
  // sharing a start or an end keep the longer extent, while lines that follow each other are added
  // up: (0,0)-(10,0) and (10,0)-(20,0) become (0,0)-(20,0) in slot a.
  LineRecord& A = table[a];
  const LineRecord& B = table[b];
  if (B.x1 == A.x1 && B.y1 == A.y1) {
    if (table.squaredLength(a) <= table.squaredLength(b)) {
      A.x2 = B.x2;
      A.y2 = B.y2;
    }
  } else if (B.x1 == A.x2 && B.y1 == A.y2) {
    A.x2 = B.x2;
    A.y2 = B.y2;
  } else if (B.x2 == A.x1 && B.y2 == A.y1) {
    A.x1 = B.x1;
    A.y1 = B.y1;
  } else if (B.x2 == A.x2 && B.y2 == A.y2) {
    if (table.squaredLength(a) <= table.squaredLength(b)) {
      A.x1 = B.x1;
      A.y1 = B.y1;
    }
  } else {
    return;
  }
  // Removal comes last because B refers into the table, and fastJoin's removal zeroes that very
  // slot.
  remove(b);
  connected += 1;
}

inline void printRunHeader(Console& console, int run) {
  console.lineBreak();
  console.text("Run");
  console.number(run);
}

inline void printRunResult(Console& console, int connected) {
  console.lineBreak();
  console.number(connected);
  console.line(" Lines connected");
}

// ---- Slow joining (/S) ----

inline int slowJoin(LineTable& table, std::vector<float>& gradientList, float threshold, Console& console) {
  int n = table.count;
  std::vector<std::int16_t> markList(static_cast<std::size_t>(n) + 1, -1);
  auto grad = [&](int k) -> float& { return gradientList[static_cast<std::size_t>(k)]; };
  auto mark = [&](int k) -> std::int16_t& { return markList[static_cast<std::size_t>(k)]; };
  int total = 0;
  int run = 0;
  int connected = 0;
  do {
    run += 1;
    printRunHeader(console, run);
    connected = 0;
    for (int i = 1; i <= n; ++i) {
      if (i % 20 == 0) console.dot();
      if (mark(i) == 0) continue;
      // The gradient is read once and stays the same while line i grows through merges.
      float gA = grad(i);
      // A line passed over early may touch line i only after a later merge, which is why runs
      // repeat. For 0-10, 20-30, 10-20 on one horizontal, the first run makes 0-20, the second
      // 0-30, and the third finds nothing and ends the loop.
      for (int j = i + 1; j <= n; ++j) {
        if (mark(j) != 0 && gradientsClose(grad(j), gA, threshold))
          mergeInto(table, i, j, connected, [&](int b) { mark(b) = 0; });
      }
    }
    // Closing the gaps keeps the remaining lines in order, and marks and gradients move along so
    // that their index still equals the slot.
    int keep = 0;
    for (int k = 1; k <= n; ++k) {
      if (mark(k) != 0) {
        keep += 1;
        table.swapLines(keep, k);
        mark(keep) = mark(k);
        grad(keep) = grad(k);
      }
    }
    n = keep;
    table.count = n;
    printRunResult(console, connected);
    total += connected;
  } while (connected != 0);
  return total;
}

// ---- Fast joining (default) ----

inline int fastJoin(LineTable& table, std::vector<float>& gradientList, const std::vector<int>& orderList,
                    float threshold, Console& console) {
  const int n = table.count;
  auto key = [&](int p) {
    return gradientList[static_cast<std::size_t>(orderList[static_cast<std::size_t>(p)])];
  };
  auto order = [&](int p) { return orderList[static_cast<std::size_t>(p)]; };
  int total = 0;
  int run = 0;
  int connected = 0;
  do {
    run += 1;
    printRunHeader(console, run);
    connected = 0;
    int i = 0;
    while (i < n) {
      i += 1;
      int q = i;
      // Only neighbours in sorted order are compared, so a group can span more than the threshold:
      // with 0.01, the gradients 10.000, 10.008 and 10.016 form one group.
      while (q + 1 <= n && gradientsClose(key(q), key(q + 1), threshold)) {
        if (q % kProgressDotInterval == 0) console.dot();
        q += 1;
      }
      if (q > i) {
        for (int r = i; r <= q; ++r) {
          if (r % 10 == 0) console.dot();
          int a = order(r);
          if (LineTable::isZeroed(table[a])) continue;
          for (int f = r + 1; f <= q; ++f) {
            int b = order(f);
            if (!LineTable::isZeroed(table[b]))
              mergeInto(table, a, b, connected, [&](int s) { table.removeByZeroing(s); });
          }
        }
        i = q;
      }
    }
    printRunResult(console, connected);
    total += connected;
  } while (connected != 0);
  // Slots stay put until all runs are over, because orderList holds slot numbers. Afterwards
  // gradientList matches the new slots but orderList does not, so it must be rebuilt before
  // another use.
  int keep = 0;
  for (int k = 1; k <= n; ++k) {
    if (!LineTable::isZeroed(table[k])) {
      keep += 1;
      table.swapLines(keep, k);
      gradientList[static_cast<std::size_t>(keep)] = gradientList[static_cast<std::size_t>(k)];
    }
  }
  table.count = keep;
  return total;
}

// ---- Double-line elimination (/D) ----

inline int eliminateDoubleLines(LineTable& table, float threshold, Console& console) {
  const int n = table.count;
  console.text("Searching for double lines");
  std::vector<std::int16_t> markList(static_cast<std::size_t>(n) + 1, -1);
  auto mark = [&](int k) -> std::int16_t& { return markList[static_cast<std::size_t>(k)]; };
  int doubles = 0;
  // The longer line ends up in slot i and slot j is dropped; equal lengths are swapped too.
  auto keepLonger = [&](int i, int j) {
    if (table.squaredLength(i) <= table.squaredLength(j)) table.swapLines(i, j);
    mark(j) = 0;
    doubles += 1;
  };
  for (int i = 1; i <= n; ++i) {
    if (i % kProgressDotInterval == 0) console.dot();
    if (mark(i) == 0) continue;
    float gA = reference::gradient(table, i);
    for (int j = i + 1; j <= n; ++j) {
      if (mark(j) == 0) continue;
      LineRecord& A = table[i];
      const LineRecord& B = table[j];
      if (B.lineType != A.lineType) continue;
      if (B.x1 == A.x1 && B.y1 == A.y1) {
        if (B.x2 == A.x2 && B.y2 == A.y2) {
          // Of two identical lines the higher pen number survives: pens 2 and 5 leave 5.
          if (A.pen < B.pen) A.pen = B.pen;
          mark(j) = 0;
          doubles += 1;
          break;
        }
        if (gradientsClose(gA, reference::gradient(table, j), threshold)) {
          keepLonger(i, j);
          break;
        }
      } else if (B.x2 == A.x2 && B.y2 == A.y2 && gradientsClose(gA, reference::gradient(table, j), threshold)) {
        keepLonger(i, j);
        break;
      }
    }
  }
  console.lineBreak();
  console.number(doubles);
  console.text("double Lines of ");
  console.number(n);
  console.line(" Lines found");
  console.line("Restoring");
  table.compact([&](int k) { return mark(k) != 0; });
  console.number(table.count);
  console.line("Lines remain");
  return doubles;
}

}  // namespace hpgl::vectrim::reference
