// The line table: see line_table.h.
#include "vectrim/line_table.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "common/failure.h"
#include "common/platform.h"

namespace hpgl::vectrim {

float degreesPerRadian() {
  static const float value = static_cast<float>(45.0 / std::atan(1.0));
  return value;
}

LineTable::LineTable(int maxLines)
    : maxLines_(std::min(maxLines, kMaxLines)), capacity_(std::min(kInitialCapacity, maxLines_)) {
  reserveSlots(static_cast<std::size_t>(kInitialCapacity) + 1);
}

LineTable::LineTable(LineTable&& other) noexcept
    : count(other.count),
      penCounters(other.penCounters),
      lineTypes(std::move(other.lineTypes)),
      maxLines_(other.maxLines_),
      capacity_(other.capacity_),
      slots_(std::exchange(other.slots_, nullptr)),
      storedSlots_(std::exchange(other.storedSlots_, 0)) {}

LineTable& LineTable::operator=(LineTable&& other) noexcept {
  if (this != &other) {
    std::free(slots_);
    count = other.count;
    penCounters = other.penCounters;
    lineTypes = std::move(other.lineTypes);
    maxLines_ = other.maxLines_;
    capacity_ = other.capacity_;
    slots_ = std::exchange(other.slots_, nullptr);
    storedSlots_ = std::exchange(other.storedSlots_, 0);
  }
  return *this;
}

LineTable::~LineTable() { std::free(slots_); }

void LineTable::reserveSlots(std::size_t slots) {
  if (slots <= storedSlots_) return;
  void* grown = std::realloc(slots_, slots * sizeof(LineRecord));
  if (grown == nullptr) raiseFailure(failure::kNotEnoughMemory);
  // The new slots stay untouched (and take no memory) until lines are
  // stored there: no slot is read before it is written.
  slots_ = static_cast<LineRecord*>(grown);
  storedSlots_ = slots;
  // A large table is read at random by the passes: in huge pages its
  // reads find their pages in the address cache, and growing it costs few
  // page faults.
  offerHugePages(slots_, slots * sizeof(LineRecord));
}

void LineTable::store(float x1, float y1, float x2, float y2, std::int16_t pen, std::int32_t lineType) {
  int slot = count;
  if (slot > capacity_) {
    if (slot > maxLines_) raiseFailure(kTooManyLines);
    capacity_ = slot + 10;
    const std::size_t needed = static_cast<std::size_t>(capacity_) + 1;
    if (storedSlots_ < needed) reserveSlots(std::max(storedSlots_ * 2, needed));
  }
  auto positiveZero = [](float v) { return v == 0 ? 0.0f : v; };
  slots_[static_cast<std::size_t>(slot)] =
      LineRecord{positiveZero(x1), positiveZero(y1), positiveZero(x2), positiveZero(y2), pen, lineType};
  ++count;
}

void LineTable::swapLines(int a, int b) {
  if (a != b) std::swap((*this)[a], (*this)[b]);
}

void LineTable::removeByZeroing(int slot) {
  LineRecord& r = (*this)[slot];
  r.x1 = r.y1 = r.x2 = r.y2 = 0;
}

void LineTable::empty() {
  count = 1;
  penCounters = {};
  capacity_ = std::min(kInitialCapacity, maxLines_);
}

void LineTable::resize(int r) {
  capacity_ = r;
  // Slots above r are never read again; the storage itself may stay.
  reserveSlots(static_cast<std::size_t>(r) + 1);
}

void LineTable::normaliseOrientation() {
  for (int k = 1; k <= count; ++k) {
    LineRecord& r = (*this)[k];
    if (r.x2 < r.x1 || (r.x2 == r.x1 && r.y1 > r.y2)) {
      std::swap(r.x1, r.x2);
      std::swap(r.y1, r.y2);
    }
  }
}

float LineTable::gradient(int slot) const {
  const LineRecord& r = (*this)[slot];
  if (r.y1 == r.y2) return 0.0f;
  if (r.x1 == r.x2) return 90.0f;
  double dy = static_cast<double>(r.y2) - static_cast<double>(r.y1);
  double dx = static_cast<double>(r.x2) - static_cast<double>(r.x1);
  return static_cast<float>(static_cast<double>(degreesPerRadian()) * std::atan(dy / dx));
}

float LineTable::squaredLength(int slot) const {
  const LineRecord& r = (*this)[slot];
  return squaredLengthOf(r.x1, r.y1, r.x2, r.y2);
}

}  // namespace hpgl::vectrim
