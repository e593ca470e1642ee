// The line table: see line_table.h.
#include "vectrim/line_table.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>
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
      storedSlots_(std::exchange(other.storedSlots_, 0)),
      mappedBytes_(std::exchange(other.mappedBytes_, 0)) {}

LineTable& LineTable::operator=(LineTable&& other) noexcept {
  if (this != &other) {
    releaseSlots();
    count = other.count;
    penCounters = other.penCounters;
    lineTypes = std::move(other.lineTypes);
    maxLines_ = other.maxLines_;
    capacity_ = other.capacity_;
    slots_ = std::exchange(other.slots_, nullptr);
    storedSlots_ = std::exchange(other.storedSlots_, 0);
    mappedBytes_ = std::exchange(other.mappedBytes_, 0);
  }
  return *this;
}

LineTable::~LineTable() { releaseSlots(); }

void LineTable::releaseSlots() {
  if (mappedBytes_ > 0)
    releaseHugePages(slots_, mappedBytes_);
  else
    std::free(slots_);
}

void LineTable::reserveSlots(std::size_t slots) {
  if (slots <= storedSlots_) return;
  // The new slots stay untouched (and take no memory) until lines are
  // stored there: no slot is read before it is written.
  const std::size_t bytes = slots * sizeof(LineRecord);
  if (bytes < kHugePageBytes) {
    void* grown = std::realloc(slots_, bytes);
    if (grown == nullptr) raiseFailure(failure::kNotEnoughMemory);
    slots_ = static_cast<LineRecord*>(grown);
    storedSlots_ = slots;
    return;
  }
  // A large table is read at random by the passes: in huge pages its reads
  // find their pages in the address cache. It grows by moving its pages to
  // a larger block, not by copying them into fresh memory.
  const std::size_t mapped = (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
  void* grown;
  if (mappedBytes_ > 0) {
    grown = growHugePages(slots_, mappedBytes_, mapped);
  } else {
    grown = mapHugePages(mapped);
    if (grown != nullptr && slots_ != nullptr) std::memcpy(grown, slots_, storedSlots_ * sizeof(LineRecord));
    if (grown != nullptr) std::free(slots_);
  }
  if (grown == nullptr) raiseFailure(failure::kNotEnoughMemory);
  slots_ = static_cast<LineRecord*>(grown);
  mappedBytes_ = mapped;
  storedSlots_ = mapped / sizeof(LineRecord);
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

namespace {

// atan(x) for 0 <= x <= 1 by Euler's series, sum over n of
// 2^2n (n!)^2 / (2n + 1)! x^(2n+1) / (1 + x^2)^(n+1), whose terms shrink by
// at least half: within a few units in the last place of a double.
constexpr double atanOfUnit(double x) {
  const double shrink = x * x / (1 + x * x);
  double term = x / (1 + x * x), sum = 0;
  for (int n = 1; n <= 80; ++n) {
    sum += term;
    term *= shrink * (2.0 * n) / (2.0 * n + 1);
  }
  return sum;
}

// atan on [0, 1] from a table: for each step c = j / kSteps the value
// atan(c) and the Taylor coefficients a1..a7 of atan(c + h) - atan(c),
// a_k = (-1)^(k+1) Im(w^k) / k with w = i / (1 + ic) = (c + i) / (1 + c^2).
// Within half a step (|h| <= 1/128) the sum errs by a few units in the
// last place of a double. Made while compiling: nothing reads it unmade.
struct AtanSteps {
  static constexpr int kSteps = 64;
  static constexpr int kDegree = 7;
  std::array<std::array<double, kDegree + 1>, kSteps + 1> row{};
  constexpr AtanSteps() {
    for (int j = 0; j <= kSteps; ++j) {
      const double c = static_cast<double>(j) / kSteps;
      row[static_cast<std::size_t>(j)][0] = atanOfUnit(c);
      const double d = 1 + c * c, wr = c / d, wi = 1 / d;
      double pr = 1, pi = 0;
      for (int k = 1; k <= kDegree; ++k) {
        const double nr = pr * wr - pi * wi, ni = pr * wi + pi * wr;
        pr = nr;
        pi = ni;
        row[static_cast<std::size_t>(j)][static_cast<std::size_t>(k)] = (k % 2 == 1 ? pi : -pi) / k;
      }
    }
  }
};
constexpr AtanSteps kAtanSteps;

float exactGradient(double dy, double dx) {
  return static_cast<float>(static_cast<double>(degreesPerRadian()) * std::atan(dy / dx));
}

}  // namespace

float gradientOf(float x1, float y1, float x2, float y2) {
  if (y1 == y2) return 0.0f;
  if (x1 == x2) return 90.0f;
  const double dy = static_cast<double>(y2) - static_cast<double>(y1);
  const double dx = static_cast<double>(x2) - static_cast<double>(x1);
  // atan of the smaller over the larger of |dy|, |dx| from the table, and
  // 90 degrees less it for a steep line, all without branches: the slopes
  // of a drawing come in no order a branch could learn. This is close
  // enough to the float that the library's atan gives unless it lies next
  // to the midpoint between two floats; there (and for slopes too small or
  // no number) the library decides.
  const double ay = std::fabs(dy), ax = std::fabs(dx);
  const double t = std::min(ay, ax) / std::max(ay, ax);
  // std::min and std::max drop a coordinate that is no number.
  if (t >= 0x1p-60 && !std::isnan(dy + dx)) {
    constexpr int kSteps = AtanSteps::kSteps;
    const int j = static_cast<int>(t * kSteps + 0.5);
    const auto& a = kAtanSteps.row[static_cast<std::size_t>(j)];
    const double h = t - static_cast<double>(j) * (1.0 / kSteps), h2 = h * h;
    const double sum = a[0] + h * ((a[1] + a[2] * h) + h2 * ((a[3] + a[4] * h) + h2 * ((a[5] + a[6] * h) + h2 * a[7])));
    const double steep = static_cast<double>(static_cast<int>(ay > ax));
    const double angle = steep * 1.5707963267948966 + (1 - 2 * steep) * sum;
    const double degrees = static_cast<double>(degreesPerRadian()) * angle;
    // The estimate errs by a few units of the double's last place; the
    // float it rounds to is safe while its 29 bits below the float's last
    // place keep 4096 units away from the midpoint.
    const auto bits = std::bit_cast<std::uint64_t>(degrees);
    constexpr std::uint64_t kMidpoint = std::uint64_t{1} << 28;
    const std::uint64_t below = bits & (2 * kMidpoint - 1);
    const std::uint64_t off = below > kMidpoint ? below - kMidpoint : kMidpoint - below;
    if (off > 4096) {
      const std::uint64_t sign = (std::bit_cast<std::uint64_t>(dy) ^ std::bit_cast<std::uint64_t>(dx)) & (std::uint64_t{1} << 63);
      return static_cast<float>(std::bit_cast<double>(bits | sign));
    }
  }
  return exactGradient(dy, dx);
}

float LineTable::gradient(int slot) const {
  const LineRecord& r = (*this)[slot];
  return gradientOf(r.x1, r.y1, r.x2, r.y2);
}

float LineTable::squaredLength(int slot) const {
  const LineRecord& r = (*this)[slot];
  return squaredLengthOf(r.x1, r.y1, r.x2, r.y2);
}

}  // namespace hpgl::vectrim
