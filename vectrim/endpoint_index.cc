// The end-point index: see endpoint_index.h.
//
// Memory counts per line on large tables, so the index keeps only what
// the searches need: two point numbers per position, and per list the
// positions with their skip links. The hash from point keys to numbers
// lives only while lines are entered, and gradient order only for long
// lists.
#include "vectrim/endpoint_index.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>

namespace hpgl::vectrim {

namespace {

// The table holds no negative zero and no NaN, so equal points have equal
// bits.
std::uint64_t pointKey(float x, float y) {
  return (static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(x)) << 32) | std::bit_cast<std::uint32_t>(y);
}

// Gradients as unsigned numbers in the same order, for sorting by their
// bits: no number after everything, -0 as 0.
std::uint32_t orderedBits(float g) {
  if (std::isnan(g)) g = std::numeric_limits<float>::infinity();
  if (g == 0) g = 0.0f;
  const auto u = std::bit_cast<std::uint32_t>(g);
  return (u & 0x80000000u) != 0 ? ~u : (u | 0x80000000u);
}

// Sorts by key, equal keys in their order (three counting passes of 11
// bits, all three counted in one reading of the keys; a pass in which
// every key has the same digit is left out).
using KeyedEntry = std::pair<std::uint32_t, int>;

void radixSort(std::vector<KeyedEntry>& items, std::vector<KeyedEntry>& scratch) {
  constexpr int kBits = 11, kPasses = 3;
  constexpr std::size_t kBuckets = std::size_t{1} << kBits;
  scratch.resize(items.size());
  std::array<std::array<std::uint32_t, kBuckets>, kPasses> counts{};
  for (const KeyedEntry& item : items) {
    ++counts[0][item.first & (kBuckets - 1)];
    ++counts[1][(item.first >> kBits) & (kBuckets - 1)];
    ++counts[2][item.first >> (2 * kBits)];
  }
  for (int pass = 0; pass < kPasses; ++pass) {
    const int shift = pass * kBits;
    std::array<std::uint32_t, kBuckets>& count = counts[static_cast<std::size_t>(pass)];
    if (count[(items.front().first >> shift) & (kBuckets - 1)] == items.size()) continue;
    std::uint32_t sum = 0;
    for (std::uint32_t& c : count) {
      const std::uint32_t here = c;
      c = sum;
      sum += here;
    }
    for (const KeyedEntry& item : items) scratch[count[(item.first >> shift) & (kBuckets - 1)]++] = item;
    items.swap(scratch);
  }
}

// Above this many cells the hash is given back after building instead of
// being kept for the next group.
constexpr std::size_t kKeptHashCells = std::size_t{1} << 16;
// Up to this many cells (a megabyte, the tables of some 40,000 lines) the
// hash is taken to stay in the cache.
constexpr std::size_t kCachedHashCells = std::size_t{1} << 17;
// Up to this many points the lists' counts stay in the cache while they
// are filled.
constexpr std::size_t kPrefetchedPoints = std::size_t{1} << 17;

// The first k in [lo, end) where holds(k) is false (end if none): holds is
// true up to the answer and false from there on. `guess` (at least lo) is
// where the answer likely lies: a guess too high is searched below; from
// one too low, a few steps usually reach the answer before the search.
template <typename Holds>
int firstFailing(int lo, int end, int guess, Holds holds) {
  int hi = end;
  if (guess > lo && !holds(guess - 1)) {
    hi = guess - 1;
  } else {
    int k = guess;
    while (k < end && holds(k)) {
      if (++k - guess == 8) break;
    }
    if (k - guess < 8) return k;
    lo = k;
  }
  while (lo < hi) {
    int mid = lo + (hi - lo) / 2;
    if (holds(mid))
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

}  // namespace

int EndpointIndex::PointLists::present(int entry) {
  // Union-find style skip over removed entries, halving the path as it goes.
  auto at = [this](int e) -> int& { return entries_[static_cast<std::size_t>(e)].nextPresent; };
  while (at(entry) != entry) {
    at(entry) = at(at(entry));
    entry = at(entry);
  }
  return entry;
}

int EndpointIndex::PointLists::find(int point, int after) {
  int lo = begin_[static_cast<std::size_t>(point)];
  const int end = begin_[static_cast<std::size_t>(point) + 1];
  int hi = end;
  // Usually a point has one or two lines; long lists are searched.
  if (hi - lo > kInterpolated) lo = hi = firstAtLeast(lo, end, after + 1);
  while (hi - lo > 8) {
    int mid = lo + (hi - lo) / 2;
    if (entries_[static_cast<std::size_t>(mid)].position <= after)
      lo = mid + 1;
    else
      hi = mid;
  }
  while (lo < hi && entries_[static_cast<std::size_t>(lo)].position <= after) ++lo;
  // An empty list, or one with nothing above `after`: the entry behind it
  // belongs to another list and need not be read.
  if (lo == end) return kNone;
  int e = present(lo);
  return e < end ? e : kNone;
}

int EndpointIndex::PointLists::next(int point, int entry) {
  int e = present(entry + 1);
  return e < begin_[static_cast<std::size_t>(point) + 1] ? e : kNone;
}

int EndpointIndex::PointLists::firstAtLeast(int first, int end, int position) const {
  // A long list's positions usually spread evenly over their range, so
  // that the place found by proportion lies next to the answer: from there
  // steps of growing length enclose it, and a short search finishes. A
  // plain halving search would miss the cache at most of its steps.
  const Entry* list = entries_.data() + first;
  const int length = end - first;
  const int least = list[0].position, most = list[length - 1].position;
  if (position <= least) return first;
  if (position > most) return end;
  int guess = static_cast<int>(static_cast<std::int64_t>(position - least) * (length - 1) / (most - least));
  int lo, hi;  // the answer lies in lo..hi, and hi is end or holds a position not below
  if (list[guess].position < position) {
    lo = guess + 1;
    int step = 1;
    while (lo + step - 1 < length && list[lo + step - 1].position < position) {
      lo += step;
      step *= 2;
    }
    hi = std::min(lo + step - 1, length);
  } else {
    hi = guess;
    int step = 1;
    while (hi - step >= 0 && list[hi - step].position >= position) {
      hi -= step;
      step *= 2;
    }
    lo = std::max(hi - step + 1, 0);
  }
  const Entry* at = std::lower_bound(list + lo, list + hi, position,
                                     [](const Entry& e, int p) { return e.position < p; });
  return first + static_cast<int>(at - list);
}

int EndpointIndex::PointLists::entryOf(int point, int position) const {
  const int first = begin_[static_cast<std::size_t>(point)];
  const int end = begin_[static_cast<std::size_t>(point) + 1];
  if (end - first > kInterpolated) return firstAtLeast(first, end, position);
  // Without branches on the comparisons, which long lists would mispredict.
  const Entry* base = entries_.data() + first;
  int length = end - first;
  while (length > 1) {
    const int half = length / 2;
    base = base[half - 1].position < position ? base + half : base;
    length -= half;
  }
  if (length == 1 && base->position < position) ++base;
  return static_cast<int>(base - entries_.data());
}

const EndpointIndex::PointLists::LongList* EndpointIndex::PointLists::longList(int point) const {
  return &*std::lower_bound(longLists_.begin(), longLists_.end(), point,
                            [](const LongList& list, int p) { return list.point < p; });
}

int EndpointIndex::PointLists::stretchStart(const LongList& list, int length, float gradient, double reach) const {
  const float* g = sortedGradients_.data();
  // The places whose gradient lies more than reach below.
  auto below = [&](int k) {
    return static_cast<double>(g[k]) - static_cast<double>(gradient) < -reach;
  };
  const int first = list.offset;
  const int guess =
      first + directory_[static_cast<std::size_t>(list.directory + list.bucketOf(static_cast<double>(gradient) - reach))];
  return firstFailing(first, first + length, guess, below);
}

void EndpointIndex::PointLists::prefetchPlaces(int point, int position) {
  const int first = begin_[static_cast<std::size_t>(point)];
  const int length = begin_[static_cast<std::size_t>(point) + 1] - first;
  const int e = ownEntry(point, position, aheadPoint_, aheadEntry_);
  const LongList* list = memo_.list;
  // The stretch around the place: a few cache lines on either side.
  constexpr int kSide = 32;
  const int k = gradientRank_[static_cast<std::size_t>(list->offset + e - first)];
  const int from = std::max(k - kSide, list->offset), to = std::min(k + kSide, list->offset + length - 1);
  for (int j = from; j <= to; j += 16) {
    __builtin_prefetch(sortedGradients_.data() + j);
    __builtin_prefetch(sortedPositions_.data() + j);
  }
  __builtin_prefetch(sortedGradients_.data() + to);
  __builtin_prefetch(sortedPositions_.data() + to);
}

bool EndpointIndex::PointLists::ownStretch(int point, const LongList& list, int length, int k, double reach) {
  const float* g = sortedGradients_.data() + list.offset;
  const auto gradient = static_cast<double>(g[k]);
  // A gradient that is no number is left to the search by gradient.
  if (std::isnan(gradient)) return false;
  auto within = [&](int j) { return std::fabs(static_cast<double>(g[j]) - gradient) <= reach; };
  // Most stretches end a few places away; beyond, steps of growing length
  // enclose the end and a halving search finds it. Either way only the
  // stretch's own memory is read.
  constexpr int kNear = 8;
  int lo = k;
  for (const int near = std::max(k - kNear, 0); lo > near && static_cast<double>(g[lo - 1]) - gradient >= -reach;) --lo;
  if (k - lo == kNear) {
    int step = 1;
    while (lo - step >= 0 && within(lo - step)) {
      lo -= step;
      step *= 2;
    }
    for (int out = std::max(lo - step, -1); lo - out > 1;) {
      const int mid = out + (lo - out) / 2;
      if (within(mid))
        lo = mid;
      else
        out = mid;
    }
  }
  int hi = k + 1;
  for (const int near = std::min(k + kNear + 1, length); hi < near && static_cast<double>(g[hi]) - gradient <= reach;) ++hi;
  if (hi - k > kNear) {
    int step = 1;
    while (hi + step - 1 < length && within(hi + step - 1)) {
      hi += step;
      step *= 2;
    }
    for (int out = std::min(hi + step - 1, length); out > hi;) {
      const int mid = hi + (out - hi) / 2;
      if (within(mid))
        hi = mid + 1;
      else
        out = mid;
    }
  }
  memo_ = Memo{point, g[k], reach, list.offset + lo, list.offset + hi, &list};
  return true;
}

int EndpointIndex::PointLists::stretchEnd(const LongList& list, int length, int from, float gradient,
                                          double reach) const {
  const float* g = sortedGradients_.data();
  auto within = [&](int k) { return static_cast<double>(g[k]) - static_cast<double>(gradient) <= reach; };
  const int end = list.offset + length;
  // Most stretches are a few entries long.
  for (int k = from; k < from + 4; ++k) {
    if (k == end || !within(k)) return k;
  }
  const int guess = std::max(from + 4, list.offset + directory_[static_cast<std::size_t>(
                                                   list.directory + list.bucketOf(static_cast<double>(gradient) + reach))]);
  return firstFailing(from + 4, end, guess, within);
}

void EndpointIndex::PointLists::findStretch(int point, int length, float gradient, double reach) {
  const LongList* list = longList(point);
  const int lo = stretchStart(*list, length, gradient, reach);
  memo_ = Memo{point, gradient, reach, lo, stretchEnd(*list, length, lo, gradient, reach), list};
}

int EndpointIndex::PointLists::entryNear(int point, int position) {
  if (cursorPoint_ == point && entries_[static_cast<std::size_t>(cursorEntry_)].position <= position) {
    const int end = begin_[static_cast<std::size_t>(point) + 1];
    for (int e = cursorEntry_, steps = 0; e < end && steps < 8; ++e, ++steps) {
      if (entries_[static_cast<std::size_t>(e)].position >= position) {
        cursorEntry_ = e;
        return e;
      }
    }
    // Far ahead, as the line a sweep removes: the cursor stays for the sweep.
    return entryOf(point, position);
  }
  cursorPoint_ = point;
  cursorEntry_ = entryOf(point, position);
  return cursorEntry_;
}

int EndpointIndex::PointLists::lowestAbove(const LongList& list, int s, int e, int after, int limit) const {
  // As unsigned numbers removed places (kRemoved) lie above every limit.
  const int* places = sortedPositions_.data() + list.offset;
  const unsigned* lowest = blockMin_.data() + list.blocks;
  const auto above = static_cast<unsigned>(after);
  unsigned best = static_cast<unsigned>(limit);
  auto scan = [&](int from, int to) {
    for (int k = from; k < to; ++k) {
      const auto u = static_cast<unsigned>(places[k]);
      best = u > above && u < best ? u : best;
    }
  };
  const int firstWhole = (s + kBlock - 1) / kBlock, endWhole = e / kBlock;
  if (firstWhole >= endWhole) {
    scan(s, e);
  } else {
    scan(s, firstWhole * kBlock);
    for (int b = firstWhole; b < endWhole; ++b) {
      const unsigned m = lowest[b];
      if (m >= best) continue;
      if (m > above)
        best = m;
      else
        scan(b * kBlock, (b + 1) * kBlock);  // it holds a line below the search
    }
    scan(endWhole * kBlock, e);
  }
  return best == static_cast<unsigned>(limit) ? kNone : static_cast<int>(best);
}

void EndpointIndex::PointLists::buildBlocks(int point) {
  LongList& list = *std::lower_bound(longLists_.begin(), longLists_.end(), point,
                                     [](const LongList& l, int p) { return l.point < p; });
  const int length = entries(point);
  list.blocks = static_cast<int>(blockMin_.size());
  const int* places = sortedPositions_.data() + list.offset;
  for (int from = 0; from < length; from += kBlock) {
    unsigned m = std::numeric_limits<unsigned>::max();
    for (int k = from; k < std::min(length, from + kBlock); ++k) m = std::min(m, static_cast<unsigned>(places[k]));
    blockMin_.push_back(m);
  }
}

void EndpointIndex::PointLists::dropPlace(const LongList& list, int k) {
  int* places = sortedPositions_.data() + list.offset;
  const auto old = static_cast<unsigned>(places[k]);
  places[k] = kRemoved;
  if (list.blocks < 0) return;
  unsigned& m = blockMin_[static_cast<std::size_t>(list.blocks + k / kBlock)];
  if (m != old) return;
  const int from = k / kBlock * kBlock, to = std::min(entries(list.point), from + kBlock);
  m = std::numeric_limits<unsigned>::max();
  for (int j = from; j < to; ++j) m = std::min(m, static_cast<unsigned>(places[j]));
}

void EndpointIndex::reset(int first, int last) {
  resetLists(first, last);
  givenPoints_ = kNone;
  std::size_t span = last >= first ? static_cast<std::size_t>(last - first + 1) : 0;
  // Two keys per line, the table at most two thirds full.
  hashCells_.assign(3 * span + 16, HashCell{0, kNone});
  recentKey_[0] = recentKey_[1] = kNoKey;
  pointKeys_.clear();
  pointKeys_.reserve(2 * span);
}

void EndpointIndex::reset(int first, int last, int points, bool renumber) {
  resetLists(first, last);
  givenPoints_ = points;
  renumber_ = renumber;
}

void EndpointIndex::renumberGivenPoints() {
  HugePageVector<int> renumbered(static_cast<std::size_t>(givenPoints_), kNone);
  int points = 0;
  auto number = [&](int& point) {
    int& to = renumbered[static_cast<std::size_t>(point)];
    if (to == kNone) to = points++;
    point = to;
  };
  for (std::size_t s = 0; s < startPoint_.size(); ++s) {
    if (startPoint_[s] == kNone) continue;
    number(startPoint_[s]);
    number(endPoint_[s]);
  }
  givenPoints_ = points;
}

void EndpointIndex::resetLists(int first, int last) {
  first_ = first;
  renumber_ = false;
  added_ = 0;
  pendingFirst_ = pendingCount_ = 0;
  std::size_t span = last >= first ? static_cast<std::size_t>(last - first + 1) : 0;
  // The lists of the last build are given back before a hash is made, so
  // that the two never take memory at once.
  if (starts_.entries_.capacity() > kKeptHashCells) starts_ = PointLists();
  if (ends_.entries_.capacity() > kKeptHashCells) ends_ = PointLists();
  startPoint_.assign(span, kNone);
  endPoint_.assign(span, kNone);
}

void EndpointIndex::add(int position, int startPoint, int endPoint) {
  startPoint_[slot(position)] = startPoint;
  endPoint_[slot(position)] = endPoint;
  ++added_;
}

std::size_t EndpointIndex::firstCell(std::uint64_t hash) const {
  // The high half of the hash scaled to the number of cells.
  const std::size_t cells = hashCells_.size();
  return cells <= 0xFFFFFFFFu ? static_cast<std::size_t>(((hash >> 32) * cells) >> 32)
                              : static_cast<std::size_t>(hash % cells);
}

int EndpointIndex::pointNumber(std::uint64_t key) {
  if (key == recentKey_[0]) return recentPoint_[0];
  const int point = key == recentKey_[1] ? recentPoint_[1] : hashedPointNumber(key);
  recentKey_[1] = recentKey_[0];
  recentPoint_[1] = recentPoint_[0];
  recentKey_[0] = key;
  recentPoint_[0] = point;
  return point;
}

int EndpointIndex::hashedPointNumber(std::uint64_t key) {
  // The cell holds a fingerprint of the key beside the point number, so
  // that a probe rarely needs the key itself, which lies elsewhere.
  const std::uint64_t hash = hashOf(key);
  const auto fingerprint = static_cast<std::uint32_t>(hash);
  const std::size_t cells = hashCells_.size();
  std::size_t cell = firstCell(hash);
  while (hashCells_[cell].point != kNone) {
    const HashCell& c = hashCells_[cell];
    if (c.fingerprint == fingerprint && pointKeys_[static_cast<std::size_t>(c.point)] == key) return c.point;
    if (++cell == cells) cell = 0;
  }
  int point = static_cast<int>(pointKeys_.size());
  hashCells_[cell] = HashCell{fingerprint, point};
  pointKeys_.push_back(key);
  return point;
}

// On a large table nearly every first probe misses the cache. The lines
// entered wait in a short queue while their cells are fetched ahead, and
// are numbered in the order they came.
void EndpointIndex::add(int position, float x1, float y1, float x2, float y2) {
  if (hashCells_.size() <= kCachedHashCells) {
    // A small hash stays in the cache: nothing to fetch ahead.
    startPoint_[slot(position)] = pointNumber(pointKey(x1, y1));
    endPoint_[slot(position)] = pointNumber(pointKey(x2, y2));
    ++added_;
    return;
  }
  if (pendingCount_ == kAhead) enterOldest();
  Pending& p = pending_[(pendingFirst_ + pendingCount_) % kAhead];
  p = Pending{position, pointKey(x1, y1), pointKey(x2, y2)};
  __builtin_prefetch(&hashCells_[firstCell(hashOf(p.start))]);
  __builtin_prefetch(&hashCells_[firstCell(hashOf(p.end))]);
  ++pendingCount_;
  ++added_;
  // Halfway through the queue a line's first cells have come in: where
  // one holds a point that may be its key, that point's key is asked for
  // too, which the numbering reads next (a point met again, as every
  // joint of a chain is).
  if (pendingCount_ > kAhead / 2) {
    const Pending& half = pending_[(pendingFirst_ + pendingCount_ - 1 - kAhead / 2) % kAhead];
    for (const std::uint64_t key : {half.start, half.end}) {
      const std::uint64_t hash = hashOf(key);
      const HashCell& c = hashCells_[firstCell(hash)];
      if (c.point != kNone && c.fingerprint == static_cast<std::uint32_t>(hash))
        __builtin_prefetch(&pointKeys_[static_cast<std::size_t>(c.point)]);
    }
  }
}

void EndpointIndex::enterOldest() {
  const Pending& p = pending_[pendingFirst_];
  startPoint_[slot(p.position)] = pointNumber(p.start);
  endPoint_[slot(p.position)] = pointNumber(p.end);
  pendingFirst_ = (pendingFirst_ + 1) % kAhead;
  --pendingCount_;
}

void EndpointIndex::fillLists(PointLists& lists, const HugePageVector<int>& pointOf, const HugePageVector<int>& farOf,
                              const float* gradientOf) {
  const std::size_t points = points_;
  // begin_ first counts, then ends of the lists; filling from the highest
  // position down leaves it at the starts, with every list ascending.
  lists.begin_.assign(points + 1, 0);
  for (int point : pointOf) {
    if (point != kNone) lists.begin_[static_cast<std::size_t>(point) + 1] += 1;
  }
  // Where long lists are kept in gradient order, their points are noted
  // while summing, so that finding them later does not pass every point
  // again; elsewhere the plain sum costs less.
  longPoints_.clear();
  if (gradientOf != nullptr) {
    for (std::size_t p = 1; p <= points; ++p) {
      if (lists.begin_[p] > PointLists::kLongList) longPoints_.push_back(static_cast<int>(p - 1));
      lists.begin_[p] += lists.begin_[p - 1];
    }
  } else {
    for (std::size_t p = 1; p <= points; ++p) lists.begin_[p] += lists.begin_[p - 1];
  }
  lists.entries_.resize(static_cast<std::size_t>(added_) + 1);
  // On a large table the points' counts and entries lie all over memory:
  // a point's count is asked for some lines ahead, and where its entry
  // goes when the count has come in.
  constexpr std::size_t kCountAhead = 32, kEntryAhead = 16;
  auto enter = [&](std::size_t k) {
    const int point = pointOf[k];
    if (point == kNone) return;
    const int e = --lists.begin_[static_cast<std::size_t>(point) + 1];
    lists.entries_[static_cast<std::size_t>(e)] = PointLists::Entry{first_ + static_cast<int>(k), e, farOf[k]};
  };
  std::size_t left = pointOf.size();
  if (points > kPrefetchedPoints) {
    for (; left > kCountAhead; --left) {
      const int later = pointOf[left - 1 - kCountAhead];
      if (later != kNone) __builtin_prefetch(&lists.begin_[static_cast<std::size_t>(later) + 1]);
      const int soon = pointOf[left - 1 - kEntryAhead];
      if (soon != kNone)
        __builtin_prefetch(&lists.entries_[static_cast<std::size_t>(lists.begin_[static_cast<std::size_t>(soon) + 1]) - 1]);
      enter(left - 1);
    }
  }
  for (; left > 0; --left) enter(left - 1);
  // Entry p + 1 has come down to the start of list p.
  for (std::size_t p = 0; p < points; ++p) lists.begin_[p] = lists.begin_[p + 1];
  lists.begin_[points] = added_;
  lists.entries_[static_cast<std::size_t>(added_)] = PointLists::Entry{kNone, added_, kNone};

  lists.memo_ = PointLists::Memo{};
  lists.cursorPoint_ = lists.aheadPoint_ = kNone;
  lists.found_ = PointLists::Found{};
  lists.longLists_.clear();
  lists.sortedGradients_.clear();
  lists.sortedPositions_.clear();
  lists.gradientRank_.clear();
  lists.directory_.clear();
  lists.blockMin_.clear();
  if (gradientOf == nullptr) return;
  for (const int longPoint : longPoints_) {
    const auto point = static_cast<std::size_t>(longPoint);
    int first = lists.begin_[point];
    int end = lists.begin_[point + 1];
    // A gradient that is no number sorts last, so that the order stays strict.
    byGradient_.clear();
    for (int e = first; e < end; ++e) {
      float g = gradientOf[lists.position(e)];
      byGradient_.push_back({orderedBits(g), e});
    }
    radixSort(byGradient_, sortScratch_);
    lists.longLists_.push_back({static_cast<int>(point), static_cast<int>(lists.sortedPositions_.size()), 0, 0, 0, 0});
    const std::size_t offset = lists.sortedPositions_.size();
    lists.gradientRank_.resize(offset + static_cast<std::size_t>(end - first));
    for (const auto& [bits, e] : byGradient_) {
      lists.gradientRank_[offset + static_cast<std::size_t>(e - first)] = static_cast<int>(lists.sortedPositions_.size());
      const int position = lists.position(e);
      lists.sortedGradients_.push_back(gradientOf[position]);
      lists.sortedPositions_.push_back(position);
    }
    // The directory over the numbers among the gradients (the others stand
    // last and all fall into the top bucket).
    PointLists::LongList& list = lists.longLists_.back();
    const int length = end - first;
    const float* sorted = lists.sortedGradients_.data() + offset;
    int numbers = length;
    while (numbers > 0 && !std::isfinite(sorted[numbers - 1])) --numbers;
    list.buckets = std::max(1, length / 2);
    list.directory = static_cast<int>(lists.directory_.size());
    if (numbers > 0 && std::isfinite(sorted[0]) && sorted[numbers - 1] > sorted[0]) {
      list.least = sorted[0];
      list.scale = list.buckets / (static_cast<double>(sorted[numbers - 1]) - static_cast<double>(sorted[0]));
    }
    lists.directory_.resize(lists.directory_.size() + static_cast<std::size_t>(list.buckets) + 1);
    int* directory = lists.directory_.data() + list.directory;
    int b = 0;
    for (int k = 0; k < length; ++k) {
      const int bucket = list.bucketOf(sorted[k]);
      while (b <= bucket) directory[b++] = k;
    }
    while (b <= list.buckets) directory[b++] = length;
  }
}

void EndpointIndex::build(const float* gradientOf) {
  while (pendingCount_ > 0) enterOldest();
  if (givenPoints_ != kNone && renumber_) renumberGivenPoints();
  points_ = givenPoints_ != kNone ? static_cast<std::size_t>(givenPoints_) : pointKeys_.size();
  // The numbering is done: its memory goes before the lists take theirs.
  if (hashCells_.size() > kKeptHashCells) HugePageVector<HashCell>().swap(hashCells_);
  if (pointKeys_.capacity() > kKeptHashCells) HugePageVector<std::uint64_t>().swap(pointKeys_);
  fillLists(starts_, startPoint_, endPoint_, gradientOf);
  fillLists(ends_, endPoint_, startPoint_, gradientOf);
  // The lists have taken what they could of the numbering's memory; the
  // rest would lie idle until the next reset.
  releaseKeptHugePages();
  starts_.sibling_ = &ends_;
  ends_.sibling_ = &starts_;
}

void EndpointIndex::remove(int position, int startPoint, int endPoint) {
  for (auto [lists, point] : {std::pair{&starts_, startPoint}, std::pair{&ends_, endPoint}}) {
    if (point == kNone) continue;
    int e = lists->entryOf(point, position);
    if (e < lists->begin_[static_cast<std::size_t>(point) + 1] &&
        lists->position(e) == position && lists->isPresent(e)) {
      lists->entries_[static_cast<std::size_t>(e)].nextPresent = e + 1;
      const int length = lists->entries(point);
      if (length > PointLists::kLongList && !lists->longLists_.empty()) {
        const PointLists::LongList* list = lists->longList(point);
        const int rank = lists->gradientRank_[static_cast<std::size_t>(list->offset + e - lists->begin_[static_cast<std::size_t>(point)])];
        lists->dropPlace(*list, rank - list->offset);
      }
    }
  }
}

void EndpointIndex::passInBlocks(int position) {
  for (auto [lists, pointOf] : {std::pair{&starts_, &startPoint_}, std::pair{&ends_, &endPoint_}}) {
    if (lists->blockMin_.empty()) continue;
    const int point = (*pointOf)[slot(position)];
    if (point == kNone || lists->entries(point) <= PointLists::kLongList) continue;
    const PointLists::LongList* list = lists->longList(point);
    if (list->blocks < 0) continue;
    int rank;
    if (lists->found_.point == point && lists->found_.position == position) {
      rank = lists->found_.place;
    } else {
      const int e = lists->entryNear(point, position);
      rank = lists->gradientRank_[static_cast<std::size_t>(list->offset + e - lists->begin_[static_cast<std::size_t>(point)])];
    }
    lists->dropPlace(*list, rank - list->offset);
  }
}

}  // namespace hpgl::vectrim
