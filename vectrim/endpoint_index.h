// An index from end points to the positions of the lines that start or end
// there, so that joining, the double-line search and chain output look only
// at lines that share an end point instead of at every pair. Positions are whatever the
// caller counts in (slots, or places in the order list). Every distinct end
// point gets a point number; per point there is a list of the positions of
// the lines starting there and one of those ending there, each in ascending
// position, and removed positions are skipped in near-constant time, so
// that candidates come out in the order in which a loop over ascending
// positions would meet them. Long lists (many lines through one point, as
// in a fan of rays) can also be searched by gradient, so that a search for
// a line of nearly the same gradient need not pass every ray.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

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
    int position(int entry) const { return positions_[static_cast<std::size_t>(entry)]; }

    // The smallest present position above `after`, and below `below`
    // unless that is kNone, in the list of `point` that passes `accept`;
    // otherwise `below`.
    template <typename Accept>
    int firstAccepted(int point, int after, int below, Accept&& accept) {
      for (int e = find(point, after); e != kNone; e = next(point, e)) {
        int p = position(e);
        if (below != kNone && p >= below) break;
        if (accept(p)) return p;
      }
      return below;
    }

    // The same, for an `accept` that passes only lines whose gradient g
    // (as entered) has |g - gradient| <= reach, computed in double.
    template <typename Accept>
    int firstAcceptedNear(int point, int after, int below, float gradient, double reach, Accept&& accept);

   private:
    friend class EndpointIndex;
    // Lists longer than this are also kept in gradient order.
    static constexpr int kLongList = 48;
    int present(int entry);
    bool isPresent(int entry) const { return nextPresent_[static_cast<std::size_t>(entry)] == entry; }
    std::vector<int> begin_;        // by point; one more at the end
    std::vector<int> positions_;    // all lists, one after the other
    std::vector<int> nextPresent_;  // the entry itself while present; one sentinel behind the end
    std::vector<float> gradients_;  // by entry
    std::vector<int> byGradient_;   // per long list: its entries in ascending gradient
    std::vector<float> sortedGradients_;  // their gradients, in the same order
  };

  // Empties the index for positions first..last; storage is kept for reuse.
  void reset(int first, int last);
  // Enters the line at `position` with its gradient (needed only for
  // firstAcceptedNear); positions must come in ascending order. Call
  // build() after the last one.
  void add(int position, const LineRecord& line, float gradient = 0.0f);
  void build();
  // Takes the line at `position` out of both lists.
  void remove(int position);

  // Point numbers of the end points of the line entered at `position`.
  int startPoint(int position) const { return startPoint_[slot(position)]; }
  int endPoint(int position) const { return endPoint_[slot(position)]; }

  PointLists& starts() { return starts_; }
  PointLists& ends() { return ends_; }

 private:
  std::size_t slot(int position) const { return static_cast<std::size_t>(position - first_); }
  int pointNumber(std::uint64_t key);
  void fillLists(PointLists& lists, const std::vector<int>& pointOf, std::vector<int>& entryOf);

  int first_ = 0;
  int points_ = 0;
  std::vector<int> added_;  // positions in the order added
  std::vector<float> addedGradients_;
  std::vector<std::uint64_t> startKeys_, endKeys_;
  std::vector<int> startPoint_, endPoint_;      // by position - first
  std::vector<int> startEntry_, endEntry_;      // by position - first; kNone when absent
  std::vector<std::uint64_t> hashKeys_;         // open addressing, point keys
  std::vector<int> hashPoints_;                 // point number, kNone when the cell is free
  std::vector<int> cursor_;
  std::vector<std::pair<float, int>> byGradient_;
  PointLists starts_, ends_;
};

template <typename Accept>
int EndpointIndex::PointLists::firstAcceptedNear(int point, int after, int below, float gradient, double reach,
                                                 Accept&& accept) {
  const int first = begin_[static_cast<std::size_t>(point)];
  const int end = begin_[static_cast<std::size_t>(point) + 1];
  if (end - first <= kLongList) return firstAccepted(point, after, below, accept);
  // The gradients within reach form one stretch of the gradient order.
  auto offset = [&](int k) {
    return static_cast<double>(sortedGradients_[static_cast<std::size_t>(k)]) - static_cast<double>(gradient);
  };
  int lo = first, hi = end;
  while (lo < hi) {
    int mid = lo + (hi - lo) / 2;
    if (offset(mid) < -reach)
      lo = mid + 1;
    else
      hi = mid;
  }
  int stretchEnd = lo;
  while (stretchEnd < end && offset(stretchEnd) <= reach) {
    // Many lines of nearly the same gradient: most of them pass, so the
    // position order finds the first one soonest.
    if (stretchEnd - lo == kLongList) return firstAccepted(point, after, below, accept);
    ++stretchEnd;
  }
  int best = below;
  for (int k = lo; k < stretchEnd; ++k) {
    int e = byGradient_[static_cast<std::size_t>(k)];
    int p = position(e);
    if (!isPresent(e) || p <= after || (best != kNone && p >= best)) continue;
    if (accept(p)) best = p;
  }
  return best;
}

}  // namespace hpgl::vectrim
