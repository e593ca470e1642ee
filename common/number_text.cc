// Number texts: see number_text.h. The rounding to the wanted number of
// digits is done here, half-up on the exact value, because printf rounds
// ties to even. Most values are rounded with exact 128-bit integer
// arithmetic; the others take their exact decimal expansion from printf
// (glibc prints it exactly).
#include "common/number_text.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace hpgl {
namespace {

__extension__ typedef unsigned __int128 Wide;

// 10^0 to 10^38, all that fit in 128 bits, and for each the largest
// factor whose product with it still fits.
struct WidePowersOfTen {
  Wide value[39];
  Wide maxFactor[39];
  constexpr WidePowersOfTen() : value(), maxFactor() {
    value[0] = 1;
    for (int i = 1; i < 39; ++i) value[i] = value[i - 1] * 10;
    for (int i = 0; i < 39; ++i) maxFactor[i] = ~Wide{0} / value[i];
  }
};
constexpr WidePowersOfTen kWide;

Wide wideDivide(Wide a, Wide b, Wide& remainder) {
  // Most operands fit in 64 bits, where dividing is one instruction.
  if ((a >> 64) == 0 && (b >> 64) == 0) {
    const auto a64 = static_cast<std::uint64_t>(a), b64 = static_cast<std::uint64_t>(b);
    remainder = a64 % b64;
    return a64 / b64;
  }
  remainder = a % b;
  return a / b;
}

// The digits of a rounded significand of `count` digits at `digits`,
// without its trailing zeros; returns how many remain.
int storeSignificantDigits(std::uint64_t d, int count, char* digits) {
  while (d % 10 == 0) {
    d /= 10;
    --count;
  }
  for (int i = count - 1; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + d % 10);
    d /= 10;
  }
  return count;
}

// The digits of value rounded half-up to `precision` significant digits,
// computed exactly as value = A / B with A and B integers of 128 bits:
// the digit count without trailing zeros, or 0 when A or B would not fit.
int exactRoundedDigits(double magnitude, int precision, char* digits, int& exponent) {
  if (precision < 1 || precision > 19 || !(magnitude > 0) || !std::isfinite(magnitude)) return 0;
  int binaryExponent;
  const double fraction = std::frexp(magnitude, &binaryExponent);
  // magnitude = m * 2^-k, m odd or k = 0.
  auto m = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  int k = 53 - binaryExponent;
  if (k > 0) {
    const int zeros = std::min(std::countr_zero(m), k);
    m >>= zeros;
    k -= zeros;
  }
  if (k > 126 || k < -64) return 0;
  // The decimal exponent of the first digit, first estimated from the
  // binary one: floor((binaryExponent - 1) * log10(2)), then corrected.
  int decimalExponent = ((binaryExponent - 1) * 78913) >> 18;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int scale = precision - 1 - decimalExponent;  // digits = value * 10^scale
    if (scale > 38 || scale < -38) return 0;
    // A = m * 10^max(scale, 0) * 2^max(-k, 0), B = 10^max(-scale, 0) * 2^max(k, 0).
    Wide a = m;
    if (scale > 0) {
      if (a > kWide.maxFactor[scale]) return 0;
      a *= kWide.value[scale];
    }
    if (k < 0) {
      if ((a >> (127 + k)) != 0) return 0;
      a <<= -k;
    }
    Wide quotient, remainder, divisor;
    if (scale >= 0) {
      const int shift = k > 0 ? k : 0;
      quotient = a >> shift;
      remainder = a - (quotient << shift);
      divisor = Wide{1} << shift;
    } else {
      divisor = kWide.value[-scale];
      if (k > 0) {
        if ((divisor >> (127 - k)) != 0) return 0;
        divisor <<= k;
      }
      quotient = wideDivide(a, divisor, remainder);
    }
    const Wide limit = kWide.value[precision];
    if (quotient >= limit) {
      ++decimalExponent;
      continue;
    }
    if (quotient < kWide.value[precision - 1]) {
      --decimalExponent;
      continue;
    }
    if (remainder >= divisor - remainder) ++quotient;  // half-up
    if (quotient == limit) {
      quotient = kWide.value[precision - 1];
      ++decimalExponent;
    }
    exponent = decimalExponent;
    return storeSignificantDigits(static_cast<std::uint64_t>(quotient), precision, digits);
  }
  return 0;
}

using number_text_detail::kDigitPairs;

constexpr std::uint64_t kPowersOfTen64[] = {1u,
                                            10u,
                                            100u,
                                            1000u,
                                            10000u,
                                            100000u,
                                            1000000u,
                                            10000000u,
                                            100000000u,
                                            1000000000u,
                                            10000000000u,
                                            100000000000u,
                                            1000000000000u,
                                            10000000000000u,
                                            100000000000000u,
                                            1000000000000000u,
                                            10000000000000000u,
                                            100000000000000000u,
                                            1000000000000000000u,
                                            10000000000000000000u};

// The number of decimal digits of v: the binary length times log10(2)
// estimates it, one comparison corrects it.
int decimalLength(std::uint64_t v) {
  const int estimate = static_cast<int>((std::bit_width(v | 1) * 1233) >> 12);
  return estimate + 1 - ((v | 1) < kPowersOfTen64[estimate] ? 1 : 0);
}

// exactRoundedDigits at 7 digits for the fractions of a float from 10^-6
// on, in 64-bit arithmetic: value = m / 2^k with m below 2^24, so that
// m * 10^scale fits for the scales of 0 to 12 these need. 0 for any other
// value.
int floatRoundedDigits(float magnitude, char* digits, int& exponent) {
  const auto bits = std::bit_cast<std::uint32_t>(magnitude);
  const int biased = static_cast<int>(bits >> 23);
  if (biased == 0 || biased >= 150) return 0;  // subnormal, or whole
  std::uint64_t m = (bits & 0x7FFFFFu) | 0x800000u;
  int k = 150 - biased;  // 1 or more
  const int zeros = std::min(std::countr_zero(m), k - 1);
  m >>= zeros;
  k -= zeros;
  if (k > 63) return 0;
  // floor((biased - 127) * log10(2)), corrected below.
  int decimalExponent = ((biased - 127) * 78913) >> 18;
  constexpr std::uint64_t kLow = 1000000, kHigh = 10000000;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int scale = 6 - decimalExponent;
    if (scale < 0 || scale > 12) return 0;
    const std::uint64_t n = m * kPowersOfTen64[scale];
    std::uint64_t quotient = n >> k;
    if (quotient >= kHigh) {
      ++decimalExponent;
      continue;
    }
    if (quotient < kLow) {
      --decimalExponent;
      continue;
    }
    const std::uint64_t remainder = n & ((std::uint64_t{1} << k) - 1);
    if (remainder >= std::uint64_t{1} << (k - 1)) ++quotient;  // half-up
    if (quotient == kHigh) {
      quotient = kLow;
      ++decimalExponent;
    }
    exponent = decimalExponent;
    return storeSignificantDigits(quotient, 7, digits);
  }
  return 0;
}

// The decimal digits of v at out; returns the end. out must have room for
// the digits and for at least eight characters.
char* putDigits(char* out, std::uint64_t v) {
  if (v < 100000000) return number_text_detail::putSmallDigits(out, static_cast<std::uint32_t>(v));
  const int length = decimalLength(v);
  char* const end = out + length;
  char* p = end;
  while (v >= 100) {
    const std::size_t pair = static_cast<std::size_t>(v % 100) * 2;
    v /= 100;
    *--p = kDigitPairs[pair + 1];
    *--p = kDigitPairs[pair];
  }
  if (v >= 10) {
    const std::size_t pair = static_cast<std::size_t>(v) * 2;
    *--p = kDigitPairs[pair + 1];
    *--p = kDigitPairs[pair];
  } else {
    *--p = static_cast<char>('0' + v);
  }
  return end;
}

// appendFixedDigits into a character buffer.
char* putFixedDigits(char* out, const char* digits, int n, int exponent) {
  const int pointPosition = exponent + 1;
  if (pointPosition <= 0) {
    *out++ = '.';
    std::memset(out, '0', static_cast<std::size_t>(-pointPosition));
    out += -pointPosition;
    std::memcpy(out, digits, static_cast<std::size_t>(n));
    return out + n;
  }
  if (pointPosition >= n) {
    std::memcpy(out, digits, static_cast<std::size_t>(n));
    out += n;
    std::memset(out, '0', static_cast<std::size_t>(pointPosition - n));
    return out + (pointPosition - n);
  }
  std::memcpy(out, digits, static_cast<std::size_t>(pointPosition));
  out += pointPosition;
  *out++ = '.';
  std::memcpy(out, digits + pointPosition, static_cast<std::size_t>(n - pointPosition));
  return out + (n - pointPosition);
}

// Exact decimal expansion of a positive finite double in the form
// "d.ddd...e+XX" with `digits` digits after the point.
std::string expansion(double magnitude, int digits) {
  std::string buffer(static_cast<std::size_t>(digits) + 32, '\0');
  int length = std::snprintf(buffer.data(), buffer.size(), "%.*e", digits, magnitude);
  buffer.resize(static_cast<std::size_t>(length));
  return buffer;
}

std::string realText(double value, int precision, char exponentLetter) {
  if (std::isnan(value)) return " NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : " INF";
  if (value == 0) return " 0";
  std::string text(1, value < 0 ? '-' : ' ');
  DecimalDigits d = roundedDecimalDigits(std::fabs(value), precision);
  int n = static_cast<int>(d.digits.size());
  int pointPosition = d.exponent + 1;  // e + n in the usual notation
  int e = pointPosition - n;
  if (std::abs(e) > precision || pointPosition > precision) {
    text += d.digits[0];
    if (n > 1) {
      text += '.';
      text.append(d.digits, 1, std::string::npos);
    }
    text += exponentLetter;
    int shown = d.exponent;
    text += shown < 0 ? '-' : '+';
    shown = std::abs(shown);
    if (shown < 10) text += '0';
    text += std::to_string(shown);
  } else {
    appendFixedDigits(text, d);
  }
  return text;
}

std::string trimmed(std::string text) {
  if (!text.empty() && text[0] == ' ') text.erase(0, 1);
  return text;
}

}  // namespace

DecimalDigits roundedDecimalDigits(double magnitude, int precision) {
  char digits[20];
  int exponent;
  if (int n = exactRoundedDigits(magnitude, precision, digits, exponent); n > 0) {
    return {std::string(digits, static_cast<std::size_t>(n)), exponent};
  }
  return printedRoundedDigits(magnitude, precision);
}

DecimalDigits printedRoundedDigits(double magnitude, int precision) {
  // A few guard digits decide the rounding unless they look like an exact
  // tie; then the full expansion (at most 767 significant digits) decides.
  constexpr int kGuard = 24;
  std::string e = expansion(magnitude, precision - 1 + kGuard);
  std::size_t ePos = e.find('e');
  std::string mantissa = e.substr(0, 1) + e.substr(2, ePos - 2);
  int exponent = std::atoi(e.c_str() + ePos + 1);
  bool roundUp;
  char decider = mantissa[static_cast<std::size_t>(precision)];
  bool restZero = mantissa.find_first_not_of('0', static_cast<std::size_t>(precision) + 1) ==
                  std::string::npos;
  if (decider != '5' && decider != '4') {
    roundUp = decider > '5';
  } else if (decider == '5' && !restZero) {
    roundUp = true;
  } else if (decider == '4' &&
             mantissa.find_first_not_of('9', static_cast<std::size_t>(precision) + 1) !=
                 std::string::npos) {
    roundUp = false;
  } else {
    // "5000..." or "4999...": the printed guard digits may themselves be
    // rounded, so look at the exact expansion.
    std::string full = expansion(magnitude, 780);
    std::size_t fullE = full.find('e');
    std::string exact = full.substr(0, 1) + full.substr(2, fullE - 2);
    exponent = std::atoi(full.c_str() + fullE + 1);
    mantissa = exact;
    roundUp = exact[static_cast<std::size_t>(precision)] >= '5';
  }
  std::string digits = mantissa.substr(0, static_cast<std::size_t>(precision));
  if (roundUp) {
    int i = precision - 1;
    while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') {
      digits[static_cast<std::size_t>(i)] = '0';
      --i;
    }
    if (i < 0) {
      digits.insert(digits.begin(), '1');
      digits.pop_back();
      ++exponent;
    } else {
      ++digits[static_cast<std::size_t>(i)];
    }
  }
  std::size_t last = digits.find_last_not_of('0');
  digits.resize(last + 1);
  return {digits, exponent};
}

void appendFixedDigits(std::string& text, const DecimalDigits& d) {
  int n = static_cast<int>(d.digits.size());
  int pointPosition = d.exponent + 1;
  if (pointPosition <= 0) {
    text += '.';
    text.append(static_cast<std::size_t>(-pointPosition), '0');
    text += d.digits;
  } else if (pointPosition >= n) {
    text += d.digits;
    text.append(static_cast<std::size_t>(pointPosition - n), '0');
  } else {
    text.append(d.digits, 0, static_cast<std::size_t>(pointPosition));
    text += '.';
    text.append(d.digits, static_cast<std::size_t>(pointPosition), std::string::npos);
  }
}

std::string numberText(std::int64_t value) {
  if (value < 0) {
    // The magnitude of INT64_MIN does not fit; go through unsigned.
    std::uint64_t magnitude = 0 - static_cast<std::uint64_t>(value);
    return "-" + std::to_string(magnitude);
  }
  return " " + std::to_string(value);
}

std::string numberText(float value) {
  float magnitude = std::fabs(value);
  if (magnitude < 1e7f && magnitude == std::floor(magnitude)) {
    return numberText(static_cast<std::int64_t>(value));
  }
  return realText(value, 7, 'E');
}

std::string numberText(double value) {
  double magnitude = std::fabs(value);
  if (magnitude < 1e15 && magnitude == std::floor(magnitude)) {
    return numberText(static_cast<std::int64_t>(value));
  }
  return realText(value, 15, 'D');
}

std::string trimmedNumberText(std::int64_t value) { return trimmed(numberText(value)); }
std::string trimmedNumberText(float value) { return trimmed(numberText(value)); }
std::string trimmedNumberText(double value) { return trimmed(numberText(value)); }

void appendTrimmedNumberText(std::string& out, float value) {
  float magnitude = std::fabs(value);
  if (magnitude < 1e7f && magnitude == std::floor(magnitude)) {
    auto integer = static_cast<std::int32_t>(value);
    char buffer[16];
    char* end = buffer + sizeof buffer;
    char* p = end;
    std::uint32_t u = integer < 0 ? 0u - static_cast<std::uint32_t>(integer)
                                  : static_cast<std::uint32_t>(integer);
    do {
      *--p = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u != 0);
    if (integer < 0) *--p = '-';
    out.append(p, end);
    return;
  }
  out += trimmedNumberText(value);
}

// appendPlainNumberText for any value, the whole of it without a shortcut.
static void appendGeneralPlainNumberText(std::string& out, float value) {
  double magnitude = std::fabs(static_cast<double>(value));
  bool whole = magnitude == std::floor(magnitude);
  if (whole && magnitude < 18446744073709551616.0) {
    if (value < 0) out += '-';
    char text[24];
    out.append(text, static_cast<std::size_t>(putDigits(text, static_cast<std::uint64_t>(magnitude)) - text));
    return;
  }
  if (value < 0) out += '-';
  if (!whole) {
    appendFixedDigits(out, roundedDecimalDigits(magnitude, 7));
    return;
  }
  // A whole float of 2^64 or more: printf gives its digits exactly.
  char buffer[64];
  int length = std::snprintf(buffer, sizeof buffer, "%.0f", magnitude);
  out.append(buffer, static_cast<std::size_t>(length));
}

char* number_text_detail::putOtherPlainNumberText(char* out, float value) {
  const float magnitude = std::fabs(value);
  // Whole values, nearly every coordinate of a plot: below ten million
  // their trimmed number text is their digits, and from there on the text
  // is all their digits too. Every float from 2^23 on is whole, and every
  // whole float below 2^64 converts to an integer exactly.
  if (magnitude < 0x1p23f) {
    const auto truncated = static_cast<std::uint32_t>(magnitude);
    if (static_cast<float>(truncated) == magnitude) {
      if (value < 0) *out++ = '-';
      return putDigits(out, truncated);
    }
    if (value < 0) *out++ = '-';
    char digits[20];
    int exponent;
    if (int n = floatRoundedDigits(magnitude, digits, exponent); n > 0) return putFixedDigits(out, digits, n, exponent);
    const auto wide = static_cast<double>(magnitude);
    if (int n = exactRoundedDigits(wide, 7, digits, exponent); n > 0) return putFixedDigits(out, digits, n, exponent);
    DecimalDigits d = printedRoundedDigits(wide, 7);
    return putFixedDigits(out, d.digits.data(), static_cast<int>(d.digits.size()), d.exponent);
  }
  if (magnitude < 0x1p64f) {
    if (value < 0) *out++ = '-';
    return putDigits(out, static_cast<std::uint64_t>(magnitude));
  }
  // 2^64 or more, infinite or not a number.
  std::string text;
  appendGeneralPlainNumberText(text, value);
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

void appendPlainNumberText(std::string& out, float value) {
  char text[kPlainNumberTextMax];
  out.append(text, static_cast<std::size_t>(putPlainNumberText(text, value) - text));
}

}  // namespace hpgl
