// An index from end points to the positions of the lines that start or end
// there, so that joining and the double-line search look only at lines that
// share an end point instead of at every pair. Positions are whatever the
// caller counts in (slots, or places in the order list); each list is kept
// in ascending position, and removed positions are skipped in near-constant
// time, so that candidates come out in the same order as a loop over
// ascending positions would meet them.
#pragma once

#include <cstdint>
#include <vector>

#include "vectrim/line_table.h"

namespace hpgl::vectrim {

class EndpointIndex {
 public:
  static constexpr int kNone = -1;

  // One sorted list of (point, position) entries; entries are addressed by
  // their place in the list.
  class PointList {
   public:
    // The first present entry at `point` with a position above `after`.
    int find(std::uint64_t point, int after);
    // The next present entry after `entry` at the same point.
    int next(int entry);
    int position(int entry) const { return positions_[static_cast<std::size_t>(entry)]; }

   private:
    friend class EndpointIndex;
    int present(int entry);
    std::vector<std::uint64_t> points_;
    std::vector<int> positions_;
    std::vector<int> nextPresent_;  // entry itself when present; one sentinel behind the end
  };

  static std::uint64_t pointKey(std::int32_t x, std::int32_t y) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) | static_cast<std::uint32_t>(y);
  }

  // Empties the index for positions first..last; storage is kept for reuse.
  void reset(int first, int last);
  // Enters the line at `position`; call build() after the last add.
  void add(int position, const LineRecord& line);
  void build();
  // Takes the line at `position` out of both lists.
  void remove(int position);

  PointList& starts() { return starts_; }
  PointList& ends() { return ends_; }

 private:
  struct Entry {
    std::uint64_t point;
    int position;
  };
  void fill(std::vector<Entry>& entries, PointList& list, std::vector<int>& entryOf);

  int first_ = 0;
  std::vector<Entry> startEntries_, endEntries_;
  PointList starts_, ends_;
  std::vector<int> startEntryOf_, endEntryOf_;  // by position - first, kNone when absent
};

}  // namespace hpgl::vectrim
