// The gradient sort: see line_sort.h.
//
// The permutation is that of the plain recursive partition sort (random
// pivot moved to the top of the range, sweeps from both ends, the smaller
// side recursed into first), but computed without its slow spots:
// - a sweep that stopped at a swap continues where it was instead of
//   restarting from the ends of the range; the restarted sweep would pass
//   over the same already-partitioned entries and stop at the same places;
// - ranges carry the smallest and largest key with their counts, so that a
//   pivot with the largest key (which only drops the top entry off the
//   range), a pivot with the smallest key (which splits off the leading run
//   of smallest keys) and ranges of equal keys (one random draw and one swap
//   per entry) cost no sweep over the whole range;
// - the entries are sorted as (key, slot) pairs side by side, so that a
//   comparison reads the key next to its entry instead of looking it up in
//   the gradient list through the slot; the slots go back into the order
//   list at the end;
// - the recursion is an explicit stack holding the larger sides still to
//   do, in the order the calls would run, so random draws and counter dots
//   come in the same order. A range waits while its smaller sibling (at
//   most half their parent) is sorted, and every range pushed meanwhile lies
//   within that sibling, so no more than log2(n) + 1 ranges wait at once.
#include "vectrim/line_sort.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "common/failure.h"

namespace hpgl::vectrim {

double SortState::nextRandom() {
  randomState = (0xFD43FDu * randomState + 0xC39EC3u) & 0xFFFFFFu;
  return static_cast<double>(randomState) / 16777216.0;
}

namespace {

struct Range {
  int lo, hi;
  bool extremesKnown;
  float least, greatest;
  int leastCount, greatestCount;
  // Whether finding the extremes is worth a pass over the range.
  bool worthChecking = true;
};

using Entry = GradientEntry;

class GradientSorter {
 public:
  // Sorts `entries`, whose position p stands for position p of the order
  // list (entries below the range are unused).
  GradientSorter(GradientEntries& entries, SortState& state, int stackLimit)
      : entries_(entries.data()),
        state_(state),
        limit_(static_cast<std::size_t>(std::clamp(stackLimit, 1, kSortStackLimit))),
        upStops_(entries.size()),
        downStops_(entries.size()) {}

  void run(int lo, int hi);
  int pendingDots() const { return dots_; }

 private:
  float key(int p) const { return entries_[p].key; }
  void exchange(int a, int b) { std::swap(entries_[a], entries_[b]); }
  void countCall() {
    state_.callCounter += 1;
    if (state_.callCounter % 10 == 0) ++dots_;
  }
  int pickPivot(int lo, int hi) {
    double r = state_.nextRandom();
    return lo + static_cast<int>(r * static_cast<double>(hi - lo + 1));
  }
  void push(const Range& range) {
    if (range.lo >= range.hi) return;  // such a call returns at once, uncounted
    if (depth_ == limit_) raiseFailure(kSortOutOfStack);
    stack_[depth_++] = range;
  }
  // The two calls in the order they run: `first` is popped next.
  void pushBoth(const Range& first, const Range& second) {
    push(second);
    push(first);
  }
  void findExtremes(Range& range) const;
  void sortEqualKeys(int lo, int hi);
  int sweep(int lo, int hi, float v);
  void partition(Range range);

  Entry* entries_;
  SortState& state_;
  std::size_t limit_;
  int dots_ = 0;
  std::array<Range, kSortStackLimit> stack_{};
  std::size_t depth_ = 0;
  // Scratch for sweep: the stops of the two sweeps.
  std::vector<int> upStops_, downStops_;
};

void GradientSorter::findExtremes(Range& range) const {
  float least = key(range.lo), greatest = least;
  int leastCount = 0, greatestCount = 0;
  for (int p = range.lo; p <= range.hi; ++p) {
    float k = key(p);
    if (k < least) {
      least = k;
      leastCount = 0;
    }
    if (k > greatest) {
      greatest = k;
      greatestCount = 0;
    }
    if (k == least) ++leastCount;
    if (k == greatest) ++greatestCount;
  }
  range.extremesKnown = true;
  range.least = least;
  range.greatest = greatest;
  range.leastCount = leastCount;
  range.greatestCount = greatestCount;
}

// All keys of lo..hi are equal and the call for lo..hi is counted already.
// Every sweep runs through to the top, so each call only draws its pivot,
// moves it to the top and leaves the rest, one entry shorter, to the next
// call; the call for two entries finds them in order.
void GradientSorter::sortEqualKeys(int lo, int hi) {
  for (int top = hi; top - lo + 1 >= 3; --top) {
    exchange(top, pickPivot(lo, top));
    countCall();
  }
}

// The sweeps from both ends (the upward one stopping at a key that is not
// <= v, the downward one at a key that is not >= v, the two exchanged)
// pair the k-th stop from below with the k-th stop from above for as long
// as the two have not crossed. The stops are collected in one pass without
// branches, which random keys would mispredict, and then exchanged in
// pairs; the sweeps end where the next upward stop lies, or at the last
// downward stop, whichever is lower. Returns that position.
int GradientSorter::sweep(int lo, int hi, float v) {
  int* up = upStops_.data();
  int* down = downStops_.data();
  int ups = 0, downs = 0;
  for (int p = lo; p < hi; ++p) {
    const float k = key(p);
    up[ups] = p;
    ups += !(k <= v);
    down[downs] = p;
    downs += !(k >= v);
  }
  // down holds the downward stops in ascending order: the k-th from above
  // is down[downs - 1 - k].
  int k = 0;
  while (k < ups && k < downs && up[k] < down[downs - 1 - k]) {
    exchange(up[k], down[downs - 1 - k]);
    ++k;
  }
  int end = k > 0 ? down[downs - k] : hi;
  if (k < ups) end = std::min(end, up[k]);
  return end;
}

void GradientSorter::partition(Range range) {
  const int lo = range.lo, hi = range.hi;
  exchange(hi, pickPivot(lo, hi));
  const float v = key(hi);

  if (range.extremesKnown && v == range.greatest) {
    // Every key is <= v: the sweep ends at the top, nothing moves, and only
    // lo..hi-1 is left to sort.
    Range rest{lo, hi - 1, true, range.least, range.greatest, range.leastCount, range.greatestCount - 1};
    if (rest.greatestCount == 0) rest.extremesKnown = false;
    push(rest);
    return;
  }

  int i = lo;
  const bool atLeast = range.extremesKnown && v == range.least;
  if (atLeast) {
    // The upward sweep passes the leading run of smallest keys and stops at
    // the first larger one; the downward sweep passes everything down to it.
    while (key(i) == v) ++i;
  } else {
    i = sweep(lo, hi, v);
  }
  exchange(i, hi);

  // A side that kept nearly the whole range may be made of equal keys (or
  // have its pivot at an extreme again), which the extremes turn into one
  // cheap step per entry; after a fair split the plain sweep is cheaper
  // than looking for them.
  auto lopsided = [&](int size) { return static_cast<std::int64_t>(size) * 16 > static_cast<std::int64_t>(hi - lo + 1) * 15; };
  Range left{lo, i - 1, false, 0, 0, 0, 0, lopsided(i - lo)};
  Range right{i + 1, hi, false, 0, 0, 0, 0, lopsided(hi - i)};
  if (atLeast) {
    left = Range{lo, i - 1, true, v, v, i - lo, i - lo};
    int leastLeft = range.leastCount - (i - lo) - 1;
    right = Range{i + 1, hi, leastLeft > 0, v, range.greatest, leastLeft, range.greatestCount};
  }
  if ((i - lo) < (hi - i))
    pushBoth(left, right);
  else
    pushBoth(right, left);
}

void GradientSorter::run(int lo, int hi) {
  push(Range{lo, hi, false, 0, 0, 0, 0});
  while (depth_ > 0) {
    Range range = stack_[--depth_];
    countCall();
    if (range.hi - range.lo == 1) {
      if (key(range.lo) > key(range.hi)) exchange(range.lo, range.hi);
      continue;
    }
    if (!range.extremesKnown && range.worthChecking) findExtremes(range);
    if (range.extremesKnown && range.least == range.greatest)
      sortEqualKeys(range.lo, range.hi);
    else
      partition(range);
  }
}

}  // namespace

void sortByGradient(std::vector<int>& orderList, const std::vector<float>& gradientList, int lo, int hi,
                    SortState& state, Console& console) {
  sortByGradient(orderList, gradientList, lo, hi, state, console, kSortStackLimit);
}

void sortByGradient(std::vector<int>& orderList, const std::vector<float>& gradientList, int lo, int hi,
                    SortState& state, Console& console, int stackLimit) {
  if (lo >= hi) return;
  GradientEntries entries(static_cast<std::size_t>(hi) + 1);
  for (int p = lo; p <= hi; ++p) {
    int slot = orderList[static_cast<std::size_t>(p)];
    entries[static_cast<std::size_t>(p)] = Entry{gradientList[static_cast<std::size_t>(slot)], slot};
  }
  sortByGradient(entries, lo, hi, state, console, stackLimit);
  for (int p = lo; p <= hi; ++p) orderList[static_cast<std::size_t>(p)] = entries[static_cast<std::size_t>(p)].slot;
}

void sortByGradient(GradientEntries& entries, int lo, int hi, SortState& state, Console& console,
                    int stackLimit) {
  if (lo >= hi) return;
  GradientSorter sorter(entries, state, stackLimit);
  // The dots are written together: the whole sort takes milliseconds, and
  // a failure still shows the dots counted up to it.
  try {
    sorter.run(lo, hi);
  } catch (...) {
    if (sorter.pendingDots() > 0) console.text(std::string(static_cast<std::size_t>(sorter.pendingDots()), '.'));
    raiseFailure(kSortOutOfStack);
  }
  if (sorter.pendingDots() > 0) console.text(std::string(static_cast<std::size_t>(sorter.pendingDots()), '.'));
}

}  // namespace hpgl::vectrim
