// Number texts shared by both programs: integers as sign position plus
// digits; 32-bit reals with 7 and 64-bit reals with 15 significant digits,
// rounded half-up from the exact decimal expansion, in fixed or exponent form
// (1E+07, 1.234568E+07, 1.5E-07, 2.5D+20, 603, 12.5, .5, -.25, 0).
#pragma once

#include <cstddef>
#include <cstdint>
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

// appendPlainNumberText into a buffer with room for kPlainNumberTextMax
// characters; returns the end of the text.
char* putPlainNumberText(char* out, float value);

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
