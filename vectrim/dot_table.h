// The dots of vectrim: the points that strokes dot (hpgl/stroke_dots.h),
// one per distinct point of a pen, in the order they first appeared. Dots
// are no lines: the removal of doubles, the sort and the joining never see
// them, and each pen pass writes its pen's dots after its lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace hpgl::vectrim {

struct DotRecord {
  float x, y;
  // What the dot is drawn with (lineType as in LineRecord). Two dots are
  // the same dot only when every field matches; a field added here goes
  // into same() and hashOf() too.
  std::int16_t pen;
  std::int32_t lineType;
};

class DotTable {
 public:
  // Keeps the dot unless the table holds the same one already.
  void add(const DotRecord& dot);

  // All dots, in the order they first appeared.
  const std::vector<DotRecord>& all() const { return dots_; }
  // The dots of one pen, in that order.
  std::vector<DotRecord> ofPen(int pen) const;

 private:
  static bool same(const DotRecord& a, const DotRecord& b);
  static std::uint64_t hashOf(const DotRecord& dot);
  // The cell where the search for a dot of this hash starts.
  std::size_t firstCell(std::uint64_t hash) const { return static_cast<std::size_t>(hash >> shift_); }
  void grow();
  std::vector<DotRecord> dots_;
  // Open addressing from dots to their place in dots_ plus one (0: a free
  // cell), at most half full: a node per dot, as a node-based set would
  // keep, costs more than the rest of reading on files made of dots.
  std::vector<std::size_t> cells_;
  int shift_ = 64;  // 64 minus the cells' bits
};

}  // namespace hpgl::vectrim
