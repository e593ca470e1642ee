// The line table: the one in-memory store of vectrim. Every pen-down vector
// becomes one LineRecord; the later steps reorder the table only in place, by
// swapping slots. Slots are numbered from 1. The table grows as long as
// memory lasts; its capacity steps (3000, then 11 at a time) are kept as a
// count only, while the storage underneath grows geometrically.
#pragma once

#include <array>
#include <cstdint>
#include <cstddef>
#include <limits>
#include <utility>

#include "hpgl/plotter.h"
#include "vectrim/line_types.h"

namespace hpgl::vectrim {

// Coordinates are the 32-bit values read, fractions included; equal end
// points are compared exactly, as floats.
struct LineRecord {
  float x1, y1, x2, y2;
  std::int16_t pen;
  // The line type it was drawn with: 0 solid, otherwise the number of its
  // LT command in the run's LineTypes. Lines of two types never meet.
  std::int32_t lineType = 0;
};

// 180 / pi held as a 32-bit float, computed as 45 / atan(1).
float degreesPerRadian();

// (x2 - x1)^2 + (y2 - y1)^2 rounded to a 32-bit float: the one length
// measure by which lines are compared.
inline float squaredLengthOf(float x1, float y1, float x2, float y2) {
  double dx = static_cast<double>(x2) - static_cast<double>(x1);
  double dy = static_cast<double>(y2) - static_cast<double>(y1);
  return static_cast<float>(dx * dx + dy * dy);
}

// The gradient of the line from (x1, y1) to (x2, y2) in degrees as a 32-bit
// float: 0 for horizontal, 90 for vertical lines, otherwise the float that
// degreesPerRadian() * atan(dy / dx) worked out in double rounds to.
float gradientOf(float x1, float y1, float x2, float y2);

class LineTable {
 public:
  static constexpr int kInitialCapacity = 3000;
  // Slot numbers are 32-bit: the most lines a table holds, with room above
  // it for the next-free-slot count and for loop bounds one past the last
  // slot. No machine of today gets near it before memory runs out.
  static constexpr int kMaxLines = std::numeric_limits<std::int32_t>::max() - 64;
  static constexpr int kTooManyLines = 101;

  // `maxLines` below kMaxLines only for trying out the limit.
  explicit LineTable(int maxLines = kMaxLines);

  // Stores the record into slot `count` and raises `count` by one (while
  // reading `count` is the next free slot). Raises 101 beyond maxLines and
  // 7 when memory runs out. A zero of either sign is stored as +0, so that
  // equal points have equal bits.
  void store(float x1, float y1, float x2, float y2, std::int16_t pen, std::int32_t lineType = 0);

  LineTable(const LineTable&) = delete;
  LineTable& operator=(const LineTable&) = delete;
  LineTable(LineTable&& other) noexcept;
  LineTable& operator=(LineTable&& other) noexcept;
  ~LineTable();

  LineRecord& operator[](int slot) { return slots_[static_cast<std::size_t>(slot)]; }
  const LineRecord& operator[](int slot) const { return slots_[static_cast<std::size_t>(slot)]; }

  void swapLines(int a, int b) {
    if (a != b) std::swap((*this)[a], (*this)[b]);
  }
  void removeByZeroing(int slot);
  static bool isZeroed(const LineRecord& r) { return r.x1 == 0 && r.y1 == 0 && r.x2 == 0 && r.y2 == 0; }

  // keep := 0; for k = 1..n: if live(k), keep += 1, swapLines(keep, k) and
  // kept(keep, k); finally n := keep. `live` is called with the slot number;
  // `kept` lets a caller move its own per-slot lists along.
  template <typename Live, typename Kept>
  void compact(Live&& live, Kept&& kept) {
    int keep = 0;
    for (int k = 1; k <= count; ++k) {
      if (live(k)) {
        ++keep;
        swapLines(keep, k);
        kept(keep, k);
      }
    }
    count = keep;
  }
  template <typename Live>
  void compact(Live&& live) {
    compact(live, [](int, int) {});
  }

  // Keeps slots 1..r; the capacity becomes r.
  void resize(int r);
  // No lines and no pens, as when created, for the next section of a
  // drawing; the line types stay.
  void empty();
  // Every line 1..n runs from its smaller end point (x, then y) to the larger.
  void normaliseOrientation();
  // gradientOf the line in `slot`.
  float gradient(int slot) const;
  // (x2 - x1)^2 + (y2 - y1)^2 rounded to a 32-bit float.
  float squaredLength(int slot) const;

  int capacity() const { return capacity_; }

  // While reading: the next free slot; afterwards the number of lines n.
  int count = 1;
  // Indexed by pen 1..6 (entry 0 unused).
  std::array<std::int64_t, kPenCount + 1> penCounters{};
  // The LT commands that the records' lineType numbers stand for.
  LineTypes lineTypes;

 private:
  // Grows the storage to hold slots 0..slots - 1.
  void reserveSlots(std::size_t slots);
  void releaseSlots();

  int maxLines_;
  int capacity_;
  // Records are plain data: a small table is kept in storage from realloc,
  // a large one in huge pages (mappedBytes_ of them) that move to a larger
  // block when it grows; pages reserved but not yet filled take no memory.
  LineRecord* slots_ = nullptr;  // index 0 unused
  std::size_t storedSlots_ = 0;
  std::size_t mappedBytes_ = 0;
};

}  // namespace hpgl::vectrim
