// An index from end points to the positions of the lines that start or end
// there, so that joining and the double-line search look only at lines that
// share an end point instead of at every pair. Positions are whatever the
// caller counts in (slots, or places in the order list). Every distinct end
// point gets a point number; per point there is a list of the positions of
// the lines starting there and one of those ending there, each in ascending
// position, and removed positions are skipped in near-constant time, so
// that candidates come out in the order in which a loop over ascending
// positions would meet them.
#pragma once

#include <cstdint>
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

   private:
    friend class EndpointIndex;
    int present(int entry);
    std::vector<int> begin_;        // by point; one more at the end
    std::vector<int> positions_;    // all lists, one after the other
    std::vector<int> nextPresent_;  // the entry itself while present; one sentinel behind the end
  };

  // Empties the index for positions first..last; storage is kept for reuse.
  void reset(int first, int last);
  // Enters the line at `position`; positions must come in ascending order.
  // Call build() after the last one.
  void add(int position, const LineRecord& line);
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
  std::vector<std::uint64_t> startKeys_, endKeys_;
  std::vector<int> startPoint_, endPoint_;      // by position - first
  std::vector<int> startEntry_, endEntry_;      // by position - first; kNone when absent
  std::vector<std::uint64_t> hashKeys_;         // open addressing, point keys
  std::vector<int> hashPoints_;                 // point number, kNone when the cell is free
  std::vector<int> cursor_;
  PointLists starts_, ends_;
};

}  // namespace hpgl::vectrim
