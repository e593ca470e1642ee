// PE's decoder: see encoded_polyline.h.
#include "hpgl/encoded_polyline.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hpgl {
namespace {

// Far beyond any real plot's precision, and small enough that no sum of
// pairs of a file becomes infinite (and then NaN).
constexpr std::int64_t kMaxFractionalBits = 64;

bool isIgnored(unsigned char byte) { return byte <= 32 || byte == 127 || (byte >= 128 && byte <= 160) || byte == 255; }

}  // namespace

// Flags can be tested before digits because their codes, 55 to 62, lie below the first digit, 63,
// and with the eighth bit set, 183 to 190, below the first final digit, 191.
PolylineDecoder::Step PolylineDecoder::feed(unsigned char byte) {
  if (isIgnored(byte)) return {};
  switch (byte & 0x7f) {
    case ':':
      dropPartial();
      awaiting_ = Awaiting::kPen;
      return {};
    case '<':
      dropPartial();
      nextMoves_ = true;
      return {};
    case '>':
      dropPartial();
      awaiting_ = Awaiting::kFractionalBits;
      return {};
    case '=':
      dropPartial();
      nextAbsolute_ = true;
      return {};
    case '7':
      dropPartial();
      base32_ = true;
      return {};
    default:
      break;
  }
  bool complete;
  if (base32_) {
    if (byte < 63 || byte > 126) return {};
    complete = byte >= 95 ? addDigit(byte - 95u, true) : addDigit(byte - 63u, false);
  } else {
    if (byte >= 63 && byte <= 126) {
      complete = addDigit(byte - 63u, false);
    } else if (byte >= 191 && byte <= 254) {
      complete = addDigit(byte - 191u, true);
    } else {
      return {};
    }
  }
  if (!complete) return {};
  // Half of the largest 64-bit value is 2^63 - 1, so neither sign overflows, even for a saturated
  // number.
  std::int64_t value = signedValue(value_);
  value_ = 0;
  weight_ = 1;
  weightOverflow_ = false;
  return this->complete(value);
}

void PolylineDecoder::dropPartial() {
  value_ = 0;
  weight_ = 1;
  weightOverflow_ = false;
  // A stored x is given up with its y, so the next coordinate starts a new pair. A pen or
  // fractional-bits number still awaited stays awaited.
  if (awaiting_ == Awaiting::kY) awaiting_ = Awaiting::kX;
}

// In base 64 the bytes 73 and 193 give 10 + 2 * 64 = 138, which stands for 69; in base 32 the
// bytes 73 and 97 give 10 + 2 * 32 = 74, hence 37.
bool PolylineDecoder::addDigit(std::uint64_t digit, bool final) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  if (digit != 0) {
    // Dividing the room left tests for overflow without causing one. Zero digits skip this, which
    // avoids a division by zero and keeps high zeros harmless.
    if (weightOverflow_ || weight_ > (kMax - value_) / digit) {
      value_ = kMax;
    } else {
      value_ += digit * weight_;
    }
  }
  std::uint64_t base = base32_ ? 32 : 64;
  if (weight_ > kMax / base) {
    weightOverflow_ = true;
  } else {
    weight_ *= base;
  }
  return final;
}

PolylineDecoder::Step PolylineDecoder::complete(std::int64_t value) {
  Step step;
  switch (awaiting_) {
    case Awaiting::kPen:
      awaiting_ = Awaiting::kX;
      step.kind = Kind::kPenSelect;
      step.pen = value;
      return step;
    case Awaiting::kFractionalBits:
      awaiting_ = Awaiting::kX;
      // Clamping comes before the narrowing to int, which could otherwise change the value.
      fractionalBits_ = static_cast<int>(std::clamp(value, -kMaxFractionalBits, kMaxFractionalBits));
      return step;
    case Awaiting::kX:
      // With 3 fractional bits 40 becomes 5; with -2 it becomes 160.
      x_ = std::ldexp(static_cast<double>(value), -fractionalBits_);
      awaiting_ = Awaiting::kY;
      return step;
    case Awaiting::kY:
      break;
  }
  awaiting_ = Awaiting::kX;
  step.kind = Kind::kPair;
  step.x = x_;
  step.y = std::ldexp(static_cast<double>(value), -fractionalBits_);
  step.move = nextMoves_;
  step.absolute = nextAbsolute_;
  // Cleared only by a finished pair, so both flags can apply to one pair and outlast a pen
  // selection before it.
  nextMoves_ = nextAbsolute_ = false;
  return step;
}

}  // namespace hpgl
