// Conversion of a collected number text into a number. Blanks, tabs and line
// feeds anywhere are ignored and letters count without regard to case; the
// rest is read as an optional sign, digits with at most one decimal point and
// an optional exponent ("E" or "D", then an optionally signed integer).
// Reading stops at the first character that does not fit; a text without
// digits gives 0; beyond the range the result is an infinity. Never fails.
#pragma once

#include <cstdint>
#include <string_view>

namespace hpgl {

double convertNumberText(std::string_view text);

// The longest plain number, [sign]digits[.digits], whose value
// plainNumberValue computes exactly.
inline constexpr int kPlainNumberDigits = 15;

// The value of a plain number of at most kPlainNumberDigits digits, given
// as its digits read as one integer and the count of those after the point:
// both operands are exact, so the division is one correctly rounded step.
// Shared by convertNumberText and the scanner's own fast path, so that both
// give the same bits.
inline double plainNumberValue(std::uint64_t digits, int fractionDigits, bool negative) {
  static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  // Below 10^15 the signed conversion is exact and a single instruction.
  double result = static_cast<double>(static_cast<std::int64_t>(digits));
  if (fractionDigits > 0) result /= kPowersOfTen[fractionDigits];
  return negative ? -result : result;
}

}  // namespace hpgl
