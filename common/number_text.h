// Number texts shared by both programs: integers as sign position plus
// digits; 32-bit reals with 7 and 64-bit reals with 15 significant digits,
// rounded half-up from the exact decimal expansion, in fixed or exponent form
// (1E+07, 1.234568E+07, 1.5E-07, 2.5D+20, 603, 12.5, .5, -.25, 0).
#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace hpgl {

// Sign position (" " or "-") followed by the digits.
std::string numberText(std::int64_t value);
// 32-bit real: 7 significant digits, exponent letter "E".
std::string numberText(float value);
// 64-bit real: 15 significant digits, exponent letter "D".
std::string numberText(double value);

// The number text without its leading blank; negative values keep the "-".
std::string trimmedNumberText(std::int64_t value);
std::string trimmedNumberText(float value);
std::string trimmedNumberText(double value);

// Appends the trimmed text of a 32-bit real to out; integral values below
// 10^7 in magnitude take a fast path (vectrim writes many of them).
void appendTrimmedNumberText(std::string& out, float value);

// Appends a 32-bit real in a form every HPGL reader takes: whole values
// below 10^7 in magnitude as appendTrimmedNumberText, larger whole values
// with all their digits, others in plain decimal with up to 7 significant
// digits (1.2, 15.7427, -.0005). Never the exponent form. Not for values
// that are not finite.
void appendPlainNumberText(std::string& out, float value);

// The longest text of appendPlainNumberText: 40 characters for -3.4E+38
// with all its digits, 53 for the smallest fraction.
inline constexpr std::size_t kPlainNumberTextMax = 64;

namespace number_text_detail {

// Two-digit groups for writing integers.
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The decimal digits of v, below 10^8, at out, which must have room for
// eight characters; returns the end. All eight digits with leading zeros,
// the first in the lowest byte, go into one word; the leading zeros (all
// but the last digit at most) are shifted out and the word is stored
// whole, so that no branch depends on the number's length.
inline char* putSmallDigits(char* out, std::uint32_t v) {
  auto pairAt = [](std::uint32_t pair) {
    std::uint16_t text;
    std::memcpy(&text, kDigitPairs + 2 * pair, 2);
    return std::uint64_t{text};
  };
  const std::uint32_t high = v / 10000, low = v % 10000;
  std::uint64_t word = pairAt(high / 100) | pairAt(high % 100) << 16 | pairAt(low / 100) << 32 | pairAt(low % 100) << 48;
  if constexpr (std::endian::native == std::endian::little) {
    const int zeros = std::countr_zero((word ^ 0x3030303030303030u) | (std::uint64_t{0xFF} << 56)) / 8;
    word >>= 8 * zeros;
    std::memcpy(out, &word, 8);
    return out + (8 - zeros);
  } else {
    char digits[8];
    std::memcpy(digits, &word, 8);
    int first = 0;
    while (first < 7 && digits[first] == '0') ++first;
    std::memcpy(out, digits + first, static_cast<std::size_t>(8 - first));
    return out + (8 - first);
  }
}

// putPlainNumberText for the values that are not whole or not below 10^8.
char* putOtherPlainNumberText(char* out, float value);

}  // namespace number_text_detail

// appendPlainNumberText into a buffer with room for kPlainNumberTextMax
// characters; returns the end of the text. Whole values below 10^8, the
// coordinates of nearly every plot, are written here, inline.
inline char* putPlainNumberText(char* out, float value) {
  const float magnitude = std::fabs(value);
  if (magnitude < 1e8f) {
    const auto whole = static_cast<std::uint32_t>(magnitude);
    if (static_cast<float>(whole) == magnitude) {
      if (value < 0) *out++ = '-';
      return number_text_detail::putSmallDigits(out, whole);
    }
  }
  return number_text_detail::putOtherPlainNumberText(out, value);
}

// Digits of a real rounded half-up to `precision` significant digits, without
// trailing zeros, and the decimal exponent of the first digit. Not for zero
// or non-finite values.
struct DecimalDigits {
  std::string digits;
  int exponent;  // value = 0.d1d2d3... * 10^(exponent + 1)
};
DecimalDigits roundedDecimalDigits(double magnitude, int precision);

// The same from printf's exact decimal expansion, for any value; the
// reference that roundedDecimalDigits's faster integer rounding is tested
// against.
DecimalDigits printedRoundedDigits(double magnitude, int precision);

// Appends the digits in fixed notation, without exponent: 1200, 12.5, .005.
void appendFixedDigits(std::string& text, const DecimalDigits& d);

}  // namespace hpgl
