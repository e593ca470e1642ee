// An index from end points to the positions of the lines that start or end
// there, so that joining, the double-line search and chain output look only
// at lines that share an end point instead of at every pair. Positions are
// whatever the caller counts in (slots, or places in the order list). Every
// distinct end point gets a point number; per point there is a list of the
// positions of the lines starting there and one of those ending there,
// each in ascending position, and removed positions are skipped in
// near-constant time, so that candidates come out in the order in which a
// loop over ascending positions would meet them. Long lists (many lines through one point, as
// in a fan of rays) can also be searched by gradient, so that a search for
// a line of nearly the same gradient need not pass every ray.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "common/huge_page_allocator.h"
#include "vectrim/line_table.h"

namespace hpgl::vectrim {

class EndpointIndex {
 public:
  static constexpr int kNone = -1;

  // The positions of the lines that start (or end) at each point. Entries
  // are addressed by their place in the list.
  class PointLists {
   public:
    // The first present entry of `point` with a position above `after`.
    int find(int point, int after);
    // The present entry after `entry` in the list of the same `point`.
    int next(int point, int entry);
    int position(int entry) const { return entries_[static_cast<std::size_t>(entry)].position; }
    // The point number of the other end of the entry's line.
    int far(int entry) const { return entries_[static_cast<std::size_t>(entry)].far; }
    // The entries of `point`, removed ones too: its count of lines while
    // nothing was removed.
    int entries(int point) const {
      return begin_[static_cast<std::size_t>(point) + 1] - begin_[static_cast<std::size_t>(point)];
    }

    // The smallest present position above `after`, and below `below`
    // unless that is kNone, in the list of `point` that passes `accept`;
    // otherwise `below`.
    template <typename Accept>
    int firstAccepted(int point, int after, int below, Accept&& accept) {
      for (int e = find(point, after); e != kNone; e = next(point, e)) {
        int p = position(e);
        if (below != kNone && p >= below) break;
        prefetchFar(e);
        if (accept(p)) return p;
      }
      return below;
    }

    // The same, for an `accept` that passes only lines whose gradient g
    // (as given to build) has |g - gradient| <= reach, computed in double.
    template <typename Accept>
    int firstAcceptedNear(int point, int after, int below, float gradient, double reach, Accept&& accept);

    // firstAcceptedNear for the line entered at `position` with an end at
    // `point`, with that line's own gradient: in a long list its stretch
    // is found from the line's own place in gradient order, a few places
    // away, instead of by gradient. The place comes from the cursor, which
    // follows a sweep over ascending positions (the double-line search).
    template <typename Accept>
    int firstAcceptedNearOwn(int point, int position, int below, double reach, Accept&& accept);

    // For such a sweep on a large table: asks for the places around the
    // line at `position` in the gradient order of `point`'s long list, if
    // that was the list searched last, some lines before the line's own
    // search comes there. The look-ahead has a cursor of its own.
    // Whether some point's list is long (kept in gradient order too).
    bool anyLong() const { return !longLists_.empty(); }
    void prefetchOwn(int point, int position) {
      // Only at the long list searched last (a fan's centre): finding out
      // whether another point has one would read its memory itself.
      if (point == memo_.point) prefetchPlaces(point, position);
    }

    // firstAccepted and firstAcceptedNear with no bound (kNone when none
    // passes), which also give the point number of the other end of the
    // line found: its entry holds it, so that a walk along touching lines
    // need not read it elsewhere. kNone there where the line came from a
    // long list's gradient order.
    template <typename Accept>
    int firstAcceptedFar(int point, int after, Accept&& accept, int& farPoint) {
      for (int e = find(point, after); e != kNone; e = next(point, e)) {
        prefetchFar(e);
        const int p = position(e);
        if (accept(p)) {
          farPoint = far(e);
          return p;
        }
      }
      return kNone;
    }
    template <typename Accept>
    int firstAcceptedNearFar(int point, int after, float gradient, double reach, Accept&& accept, int& farPoint) {
      if (entries(point) <= kLongList) return firstAcceptedFar(point, after, accept, farPoint);
      farPoint = kNone;
      return firstAcceptedNear(point, after, kNone, gradient, reach, accept);
    }

    // Calls fn(position) for every present entry of `point` whose
    // gradient g may have |g - gradient| <= reach: in a long list only
    // those of the stretch, in a short one all.
    template <typename Fn>
    void forEachNear(int point, float gradient, double reach, Fn&& fn);

   private:
    // The rest of firstAcceptedNear once the memo holds the stretch of
    // `point`'s long list.
    template <typename Accept>
    int firstAcceptedInStretch(int point, int length, int after, int below, Accept&& accept);
    friend class EndpointIndex;
    // Lists longer than this are also kept in gradient order.
    static constexpr int kLongList = 160;
    // A long list in gradient order: from `offset` on in sortedGradients_
    // and sortedPositions_.
    struct LongList {
      int point, offset;
      // A directory of the gradients: bucket b of `buckets` covers
      // [least + b / scale, least + (b + 1) / scale); directory_[directory
      // + b] is the first place (from offset) whose gradient lies in bucket
      // b or above, so that a search starts next to its answer.
      int directory, buckets;
      double least, scale;
      // Once a long stretch was searched: the lowest present position of
      // each block of kBlock places in gradient order, from blockMin_[blocks]
      // on (removed places count as 2^31); -1 before.
      int blocks = -1;
      int bucketOf(double gradient) const {
        double x = (gradient - least) * scale;
        if (!(x > 0)) return 0;
        if (x >= buckets) return buckets;
        return static_cast<int>(x);
      }
    };
    // The first place of `list` (from offset, length entries) whose
    // gradient minus `gradient` is not below -reach.
    int stretchStart(const LongList& list, int length, float gradient, double reach) const;
    // The stretch of a long list around place k (from offset) of the
    // gradient g found there, walked out from k, into the memo; false when
    // it reaches further than a few places (the memo is left alone).
    bool ownStretch(int point, const LongList& list, int length, int k, double reach);
    // The first place (from offset) at or after `from` whose gradient minus
    // `gradient` is above reach.
    int stretchEnd(const LongList& list, int length, int from, float gradient, double reach) const;
    // The lowest position above `after` and below `limit` among the
    // present entries at places s..e-1 of a list with blocks; kNone when
    // there is none.
    int lowestAbove(const LongList& list, int s, int e, int after, int limit) const;
    // Marks place k of a long list removed, its block's lowest position
    // following.
    void dropPlace(const LongList& list, int k);
    // Makes the blocks of the long list of `point`.
    void buildBlocks(int point);
    static constexpr int kBlock = 64;
    // Stretches longer than this are searched by blocks, made when the
    // first one is met.
    static constexpr int kBlockStretch = 128;
    int present(int entry);
    bool isPresent(int entry) const { return entries_[static_cast<std::size_t>(entry)].nextPresent == entry; }
    int entryOf(int point, int position) const;
    // The first entry of first..end - 1 (one list, ascending positions)
    // whose position is `position` or more; end when there is none.
    int firstAtLeast(int first, int end, int position) const;
    // Lists longer than this are searched by proportion.
    static constexpr int kInterpolated = 64;
    const LongList* longList(int point) const;
    HugePageVector<int> begin_;        // by point; one more at the end
    // All lists, one after the other, and one sentinel behind the end: a
    // line's position beside the link that skips removed entries (the
    // entry itself while present) and the point number of the line's other
    // end, so that one read of memory finds all three.
    struct Entry {
      int position;
      int nextPresent;
      int far;
    };
    // Asks for where both lists of the far end of the entry's line begin:
    // a walk along touching lines searches there next, and without the
    // request that read would wait until the line's own record came in.
    void prefetchFar(int entry) const {
      const auto point = static_cast<std::size_t>(far(entry));
      __builtin_prefetch(begin_.data() + point);
      if (sibling_ != nullptr) __builtin_prefetch(sibling_->begin_.data() + point);
    }
    // The other lists of the same index (starts for ends and back), set by build().
    const PointLists* sibling_ = nullptr;
    HugePageVector<Entry> entries_;
    std::vector<LongList> longLists_;     // ascending point
    // The long lists' entries in ascending gradient: their gradients, and
    // their positions (kRemoved once removed).
    HugePageVector<float> sortedGradients_;
    HugePageVector<int> sortedPositions_;
    // By long list, its entries in list order: where each stands in
    // gradient order.
    HugePageVector<int> gradientRank_;
    HugePageVector<int> directory_;
    std::vector<unsigned> blockMin_;
    std::vector<int> candidates_;  // scratch of firstAcceptedNear
    // The last stretch found. A joining searches the same stretch again in
    // one line's turn, with a rising `after`; on a large table finding it
    // misses the cache twice (directory, gradients).
    struct Memo {
      int point = kNone;
      float gradient = 0;
      double reach = 0;
      int lo = 0, hi = 0;
      const LongList* list = nullptr;
    };
    Memo memo_;
    // prefetchOwn's work at the memo's point.
    void prefetchPlaces(int point, int position);
    // Finds the stretch of `point`'s long list for `gradient` and `reach`
    // (places lo..hi - 1) and keeps it in the memo.
    void findStretch(int point, int length, float gradient, double reach);
    // The entry of the line at `position` in the list of `point`: a sweep
    // over ascending positions (pass()) finds it a few entries after the
    // last one (the cursor), otherwise it is searched for.
    int entryNear(int point, int position);
    int cursorPoint_ = kNone, cursorEntry_ = 0;
    int aheadPoint_ = kNone, aheadEntry_ = 0;
    // The entry of the line at `position`, which lies in the list of
    // `point`, from a cursor that follows a sweep over ascending positions:
    // a few entries on, or searched for. The cursor moves to it.
    int ownEntry(int point, int position, int& cursorPoint, int& cursorEntry) const;
    // The last line a search of a long list with blocks found in a
    // stretch it scanned, and its place in gradient order.
    struct Found {
      int point = kNone, position = kNone, place = 0;
    };
    Found found_;
    static constexpr int kRemoved = std::numeric_limits<int>::min();
  };

  // Empties the index for positions first..last; storage is kept for reuse.
  void reset(int first, int last);
  // Enters the line at `position` (first..last, each at most once, in any
  // order). Call build() after the last one.
  void add(int position, float x1, float y1, float x2, float y2);
  void add(int position, const LineRecord& line) { add(position, line.x1, line.y1, line.x2, line.y2); }
  // The same for lines whose end points the caller numbers itself
  // (0..points - 1), as an earlier build numbered them (startPoint(),
  // endPoint()): nothing is hashed. A merge or a swap of slots only hands
  // end points that lines have from one line to another, so the numbers of
  // a build stay good for the same lines. With `renumber`, build() numbers
  // the points again from 0 in the order in which the lines entered meet
  // them, as hashing would: the lists of a build over a share of the lines
  // then lie close together, as their walks need, and not spread over
  // every point of the earlier build.
  void reset(int first, int last, int points, bool renumber = false);
  void add(int position, int startPoint, int endPoint);
  // `gradientOf`, indexed by position, is needed only for
  // firstAcceptedNear.
  void build(const float* gradientOf = nullptr);
  // Takes the line at `position` out of both lists.
  void remove(int position) { remove(position, startPoint_[slot(position)], endPoint_[slot(position)]); }
  // The same for a caller that knows the line's point numbers.
  void remove(int position, int startPoint, int endPoint);
  // For a caller whose searches all look above `position` from now on, or
  // whose accept test turns the line down from now on: marks it removed in
  // the gradient order of long lists that have blocks, where entries that
  // no search can use would slow the searches down; elsewhere nothing
  // changes, since passing over such an entry costs less than finding it
  // in its lists, which on a long list or a large table misses the cache.
  void pass(int position) {
    // Mostly no list has blocks.
    if (!starts_.blockMin_.empty() || !ends_.blockMin_.empty()) passInBlocks(position);
  }

  // True when a single line was entered with an end at `point`.
  bool oneLineAt(int point) const { return starts_.entries(point) + ends_.entries(point) == 1; }

  // Point numbers of the end points of the line entered at `position`.
  int startPoint(int position) const { return startPoint_[slot(position)]; }
  int endPoint(int position) const { return endPoint_[slot(position)]; }
  // Makes them those of the line's end points now, for a caller that hands
  // them on to a later build; the lists stay as built, so that no search
  // may look for the line by them (nor remove(position) it) afterwards.
  void setEndPoints(int position, int startPoint, int endPoint) {
    startPoint_[slot(position)] = startPoint;
    endPoint_[slot(position)] = endPoint;
  }
  // Asks for where both lists of `point` begin, so that a search there
  // soon after finds them in the cache.
  void prefetch(int point) const {
    __builtin_prefetch(starts_.begin_.data() + point);
    __builtin_prefetch(ends_.begin_.data() + point);
  }

  // How many distinct end points the last build numbered.
  int points() const { return static_cast<int>(points_); }

  PointLists& starts() { return starts_; }
  PointLists& ends() { return ends_; }

 private:
  std::size_t slot(int position) const { return static_cast<std::size_t>(position - first_); }
  static std::uint64_t hashOf(std::uint64_t key) { return key * 0x9E3779B97F4A7C15ull; }
  std::size_t firstCell(std::uint64_t hash) const;
  int pointNumber(std::uint64_t key);
  int hashedPointNumber(std::uint64_t key);
  void enterOldest();
  void fillLists(PointLists& lists, const HugePageVector<int>& pointOf, const HugePageVector<int>& farOf,
                 const float* gradientOf);

  void resetLists(int first, int last);
  void passInBlocks(int position);

  int first_ = 0;
  int givenPoints_ = kNone;  // the caller's count of points, or kNone when hashing
  bool renumber_ = false;
  // Numbers the given points again in the order the lines meet them.
  void renumberGivenPoints();
  int added_ = 0;
  HugePageVector<int> startPoint_, endPoint_;  // by position - first; kNone when not entered
  // While entering: open addressing from point keys to point numbers.
  struct HashCell {
    std::uint32_t fingerprint;
    int point;  // kNone when the cell is free
  };
  HugePageVector<HashCell> hashCells_;
  HugePageVector<std::uint64_t> pointKeys_;    // by point number
  // The last two keys numbered, the latest first: lines drawn one after
  // the other often share a point (a chain's joints, a fan's centre), and
  // this finds it without a probe of the hash. A key of no number stands
  // for none (no table point has such a coordinate).
  static constexpr std::uint64_t kNoKey = 0x7FC000007FC00000ull;
  std::uint64_t recentKey_[2] = {kNoKey, kNoKey};
  int recentPoint_[2] = {kNone, kNone};
  std::size_t points_ = 0;                  // how many there are
  struct Pending {
    int position;
    std::uint64_t start, end;
  };
  static constexpr int kAhead = 16;
  Pending pending_[kAhead]{};
  int pendingFirst_ = 0, pendingCount_ = 0;
  // Scratch for sorting long lists: (gradient bits, entry).
  std::vector<std::pair<std::uint32_t, int>> byGradient_, sortScratch_;
  // Scratch of fillLists: the points whose lists are long, ascending.
  std::vector<int> longPoints_;
  PointLists starts_, ends_;
};

inline int EndpointIndex::PointLists::ownEntry(int point, int position, int& cursorPoint, int& cursorEntry) const {
  auto at = [&](int entry) { return entries_[static_cast<std::size_t>(entry)].position; };
  int e = cursorEntry;
  if (cursorPoint == point && at(e) <= position) {
    // The line lies in the list: the walk stops at its entry.
    for (int steps = 0; at(e) < position; ++e) {
      if (++steps == 8) {
        e = entryOf(point, position);
        break;
      }
    }
  } else {
    e = entryOf(point, position);
  }
  cursorPoint = point;
  cursorEntry = e;
  return e;
}

template <typename Accept>
int EndpointIndex::PointLists::firstAcceptedNearOwn(int point, int position, int below, double reach,
                                                    Accept&& accept) {
  const int first = begin_[static_cast<std::size_t>(point)];
  const int length = begin_[static_cast<std::size_t>(point) + 1] - first;
  if (length <= kLongList) return firstAccepted(point, position, below, accept);
  // The list and the entry: mostly those of the last search, and a few
  // entries on.
  const LongList* list = memo_.point == point ? memo_.list : longList(point);
  // The cursor follows this sweep even where it jumps ahead.
  const int e = ownEntry(point, position, cursorPoint_, cursorEntry_);
  const int k = gradientRank_[static_cast<std::size_t>(list->offset + e - first)] - list->offset;
  if (!ownStretch(point, *list, length, k, reach)) {
    const float gradient = sortedGradients_[static_cast<std::size_t>(list->offset + k)];
    return firstAcceptedNear(point, position, below, gradient, reach, accept);
  }
  return firstAcceptedInStretch(point, length, position, below, accept);
}

template <typename Accept>
int EndpointIndex::PointLists::firstAcceptedNear(int point, int after, int below, float gradient, double reach,
                                                 Accept&& accept) {
  const int length = begin_[static_cast<std::size_t>(point) + 1] - begin_[static_cast<std::size_t>(point)];
  if (length <= kLongList) return firstAccepted(point, after, below, accept);
  // The gradients within reach form one stretch of the gradient order
  // (equal bits: the same gradient, even one that is no number).
  if (memo_.point != point || std::bit_cast<std::uint32_t>(memo_.gradient) != std::bit_cast<std::uint32_t>(gradient) ||
      memo_.reach != reach)
    findStretch(point, length, gradient, reach);
  return firstAcceptedInStretch(point, length, after, below, accept);
}

template <typename Accept>
int EndpointIndex::PointLists::firstAcceptedInStretch(int point, int length, int after, int below, Accept&& accept) {
  const LongList* list = memo_.list;
  const int lo = memo_.lo, hi = memo_.hi;
  // Nearly every line of the stretch passes. Walking the list in position
  // order meets one of them about every length / stretch entries; looking
  // at the whole stretch costs stretch entries, or, by blocks, a block's
  // lowest position for each block within: take the cheapest.
  const int stretch = hi - lo;
  if (static_cast<std::int64_t>(stretch) * stretch > length) return firstAccepted(point, after, below, accept);
  if (stretch > kBlockStretch) {
    // A long stretch is searched by blocks, lowest candidate first.
    if (list->blocks < 0) buildBlocks(point);
    const int limit = below == kNone ? std::numeric_limits<int>::max() : below;
    for (int from = after;;) {
      const int p = lowestAbove(*list, lo - list->offset, hi - list->offset, from, limit);
      if (p == kNone) return below;
      if (accept(p)) return p;
      from = p;
    }
  }
  const int stretchBegin = lo;
  // The stretch's positions lie side by side, removed ones marked: only
  // the candidates that could be the answer are looked at, lowest first,
  // so that usually one line of the table is read instead of each
  // candidate's. The lowest is found without branches, which positions in
  // gradient order would mispredict.
  const int* sorted = sortedPositions_.data() + stretchBegin;
  const unsigned limit = below == kNone ? std::numeric_limits<unsigned>::max() : static_cast<unsigned>(below);
  unsigned lowest = std::numeric_limits<unsigned>::max();
  for (int k = 0; k < stretch; ++k) {
    const int p = sorted[k];
    const auto u = static_cast<unsigned>(p);
    const bool fits = (p > after) & (u < limit);
    lowest = fits && u < lowest ? u : lowest;
  }
  if (lowest == std::numeric_limits<unsigned>::max()) return below;
  // The place of the line found is noted for pass(), which on a large
  // table would otherwise search the list for it.
  auto found = [&](int p) {
    if (list->blocks >= 0) {
      int k = 0;
      while (sorted[k] != p) ++k;
      found_ = Found{point, p, stretchBegin + k};
    }
    return p;
  };
  if (accept(static_cast<int>(lowest))) return found(static_cast<int>(lowest));
  std::vector<int>& candidates = candidates_;
  candidates.clear();
  for (int k = 0; k < stretch; ++k) {
    int p = sorted[k];
    if (p > after && (below == kNone || p < below) && p != static_cast<int>(lowest)) candidates.push_back(p);
  }
  // Lowest first; sorted once, since many may be turned down (lines
  // removed in a stretch of many).
  std::sort(candidates.begin(), candidates.end());
  for (const int p : candidates) {
    if (accept(p)) return found(p);
  }
  return below;
}

template <typename Fn>
void EndpointIndex::PointLists::forEachNear(int point, float gradient, double reach, Fn&& fn) {
  const int first = begin_[static_cast<std::size_t>(point)];
  const int end = begin_[static_cast<std::size_t>(point) + 1];
  if (end - first <= kLongList) {
    for (int e = present(first); e < end; e = present(e + 1)) fn(position(e));
    return;
  }
  const LongList* list = longList(point);
  const int stop = list->offset + (end - first);
  for (int k = stretchStart(*list, end - first, gradient, reach);
       k < stop && static_cast<double>(sortedGradients_[static_cast<std::size_t>(k)]) - static_cast<double>(gradient) <= reach;
       ++k) {
    const int p = sortedPositions_[static_cast<std::size_t>(k)];
    if (p != kRemoved) fn(p);
  }
}

}  // namespace hpgl::vectrim
