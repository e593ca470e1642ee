// Real-to-integer conversion (nearest, halves to even, saturating outside
// the range) and explicit wrap-around for arithmetic on 16- and 32-bit
// integers, so that no input can cause undefined behaviour.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace hpgl {

// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4,
// -2.5 -> -2). NaN gives 0; values beyond the range saturate.
template <typename Int>
Int roundToInteger(double value) {
  if (std::isnan(value)) return 0;
  double r = std::nearbyint(value);  // default rounding mode: to nearest, ties to even
  if (r >= static_cast<double>(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
  if (r <= static_cast<double>(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
  return static_cast<Int>(r);
}

inline std::int32_t roundToInt32(double value) { return roundToInteger<std::int32_t>(value); }
inline std::int16_t roundToInt16(double value) { return roundToInteger<std::int16_t>(value); }

// True when the value rounds (halves to even) to an integer within the range
// of Int; NaN and values beyond it do not fit.
template <typename Int>
bool roundsIntoRange(double value) {
  if (std::isnan(value)) return false;
  double r = std::nearbyint(value);
  return r >= static_cast<double>(std::numeric_limits<Int>::min()) &&
         r <= static_cast<double>(std::numeric_limits<Int>::max());
}

// A double rounded to a 32-bit float (nearest, as IEEE does), with values
// beyond the float range giving an infinity instead of undefined behaviour.
inline float toFloat(double value) {
  constexpr double kMax = static_cast<double>(std::numeric_limits<float>::max());
  if (std::isfinite(value) && std::fabs(value) > kMax) {
    // FLT_MAX plus half a unit in the last place rounds to infinity.
    constexpr double kOverflow = 0x1.ffffffp127;
    double limit = std::fabs(value) >= kOverflow ? std::numeric_limits<double>::infinity() : kMax;
    return static_cast<float>(value < 0 ? -limit : limit);
  }
  return static_cast<float>(value);
}

// Two's-complement wrap-around addition and subtraction on 32 bits.
inline std::int32_t wrappingAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
inline std::int32_t wrappingSub(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

}  // namespace hpgl
