// The dots of vectrim: the points that strokes dot (hpgl/stroke_dots.h),
// one per distinct point of a pen, in the order they first appeared. Dots
// are no lines: the removal of doubles, the sort and the joining never see
// them, and each pen pass writes its pen's dots after its lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

namespace hpgl::vectrim {

struct DotRecord {
  float x, y;
  // What the dot is drawn with (lineType as in LineRecord). Two dots are
  // the same dot only when every field matches; a field added here goes
  // into Same and Hash too.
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
  struct Same {
    bool operator()(const DotRecord& a, const DotRecord& b) const;
  };
  struct Hash {
    std::size_t operator()(const DotRecord& dot) const;
  };
  std::vector<DotRecord> dots_;
  std::unordered_set<DotRecord, Hash, Same> seen_;
};

}  // namespace hpgl::vectrim
