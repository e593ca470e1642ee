// The dots of vectrim: see dot_table.h.
#include "vectrim/dot_table.h"

#include <algorithm>
#include <bit>

namespace hpgl::vectrim {

bool DotTable::same(const DotRecord& a, const DotRecord& b) {
  return a.x == b.x && a.y == b.y && a.pen == b.pen && a.lineType == b.lineType;
}

// Dots that same() calls equal must hash equally, or add() would miss a duplicate. The reverse is
// not needed, since add() compares the dots themselves.
std::uint64_t DotTable::hashOf(const DotRecord& dot) {
  // 0 and -0.0 are the same point, as == treats them, so both hash as 0.
  auto bits = [](float v) -> std::uint64_t { return v == 0 ? 0 : std::bit_cast<std::uint32_t>(v); };
  std::uint64_t h = (bits(dot.x) << 32 | bits(dot.y)) * 0x9E3779B97F4A7C15ull;
  h = (h ^ (h >> 29) ^ static_cast<std::uint16_t>(dot.pen)) * 0xBF58476D1CE4E5B9ull;
  return (h ^ (h >> 32) ^ static_cast<std::uint32_t>(dot.lineType)) * 0x94D049BB133111EBull;
}

void DotTable::grow() {
  // The cell count stays a power of two, 64 at first and then doubled, because probing wraps with
  // cells - 1 as a bit mask.
  const std::size_t cells = std::max<std::size_t>(64, 2 * cells_.size());
  cells_.assign(cells, 0);
  shift_ = 64 - std::countr_zero(cells);
  for (std::size_t k = 0; k < dots_.size(); ++k) {
    std::size_t c = firstCell(hashOf(dots_[k]));
    while (cells_[c] != 0) c = (c + 1) & (cells - 1);
    // Cells hold the dot's index plus one, leaving 0 to mean empty.
    cells_[c] = k + 1;
  }
}

void DotTable::add(const DotRecord& dot) {
  // At most half the cells are filled, so every probe meets an empty one. With 64 cells, the call
  // made while 32 dots are stored grows the table.
  if (2 * (dots_.size() + 1) > cells_.size()) grow();
  const std::size_t mask = cells_.size() - 1;
  std::size_t c = firstCell(hashOf(dot));
  for (; cells_[c] != 0; c = (c + 1) & mask) {
    if (same(dots_[cells_[c] - 1], dot)) return;
  }
  dots_.push_back(dot);
  cells_[c] = dots_.size();
}

std::vector<DotRecord> DotTable::ofPen(int pen) const {
  std::vector<DotRecord> dots;
  std::copy_if(dots_.begin(), dots_.end(), std::back_inserter(dots), [pen](const DotRecord& d) { return d.pen == pen; });
  return dots;
}

}  // namespace hpgl::vectrim
