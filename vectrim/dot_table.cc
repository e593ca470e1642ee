// The dots of vectrim: see dot_table.h.
#include "vectrim/dot_table.h"

#include <algorithm>
#include <functional>

namespace hpgl::vectrim {

bool DotTable::Same::operator()(const DotRecord& a, const DotRecord& b) const {
  return a.x == b.x && a.y == b.y && a.pen == b.pen && a.lineType == b.lineType;
}

std::size_t DotTable::Hash::operator()(const DotRecord& dot) const {
  // std::hash gives 0 and -0.0 the same value, as == treats them.
  std::size_t h = std::hash<float>()(dot.x);
  h = h * 0x9E3779B97F4A7C15ull ^ std::hash<float>()(dot.y);
  h = h * 0x9E3779B97F4A7C15ull ^ std::hash<std::int16_t>()(dot.pen);
  return h * 0x9E3779B97F4A7C15ull ^ std::hash<std::int32_t>()(dot.lineType);
}

void DotTable::add(const DotRecord& dot) {
  if (seen_.insert(dot).second) dots_.push_back(dot);
}

std::vector<DotRecord> DotTable::ofPen(int pen) const {
  std::vector<DotRecord> dots;
  std::copy_if(dots_.begin(), dots_.end(), std::back_inserter(dots), [pen](const DotRecord& d) { return d.pen == pen; });
  return dots;
}

}  // namespace hpgl::vectrim
