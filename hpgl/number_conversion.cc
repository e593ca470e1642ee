// Conversion of a collected number text: see number_conversion.h. Plain
// numbers of up to 15 digits are computed exactly in one pass; any other text
// is reduced to its canonical form and goes through strtod for correct
// rounding.
#include "hpgl/number_conversion.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace hpgl {
namespace {

bool ignored(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Any other text: reduced to its canonical form and read by strtod.
double convertGeneral(std::string_view text) {
  std::size_t i = 0;
  auto peek = [&]() -> char {
    while (i < text.size() && ignored(text[i])) ++i;
    return i < text.size() ? text[i] : '\0';
  };
  bool negative = false;
  char c = peek();
  if (c == '+' || c == '-') {
    negative = c == '-';
    ++i;
  }
  // Mantissa: digits with at most one point.
  std::string mantissa;
  std::uint64_t value = 0;
  int digitCount = 0;
  int fractionDigits = 0;
  bool point = false;
  for (;;) {
    c = peek();
    if (isDigit(c)) {
      mantissa += c;
      if (digitCount < 19) value = value * 10 + static_cast<std::uint64_t>(c - '0');
      ++digitCount;
      if (point) ++fractionDigits;
      ++i;
    } else if (c == '.' && !point) {
      point = true;
      mantissa += c;
      ++i;
    } else {
      break;
    }
  }
  if (digitCount == 0) return 0.0;
  // Optional exponent: the letter, an optional sign, at least one digit.
  std::string exponent;
  c = peek();
  if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
    std::size_t save = i;
    ++i;
    std::string candidate = "e";
    c = peek();
    if (c == '+' || c == '-') {
      candidate += c;
      ++i;
    }
    bool any = false;
    bool significant = false;
    while (isDigit(c = peek())) {
      // Keep the exponent text short: beyond nine significant digits the
      // result is zero or infinite anyway, and strtod sees the same.
      if (c != '0') significant = true;
      if (significant && candidate.size() < 12) candidate += c;
      any = true;
      ++i;
    }
    if (any && !significant) candidate += '0';
    if (any) {
      exponent = candidate;
    } else {
      i = save;
    }
  }
  double result;
  if (exponent.empty() && digitCount <= 15 && fractionDigits <= 22) {
    // Exact integer mantissa divided by an exact power of ten: one
    // correctly rounded operation.
    result = static_cast<double>(value) / kPowersOfTen[fractionDigits];
  } else {
    std::string canonical = mantissa + exponent;
    result = std::strtod(canonical.c_str(), nullptr);
  }
  return negative ? -result : result;
}
}  // namespace

double convertNumberText(std::string_view text) {
  // Fast path: [sign]digits[.digits] of at most 15 digits, nothing ignored
  // and nothing after it - the form plot files use.
  {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      negative = text[i] == '-';
      ++i;
    }
    std::uint64_t value = 0;
    int digits = 0;
    int fractionDigits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
      char c = text[i];
      if (isDigit(c)) {
        // Too long for the fast path: no need to read on.
        if (digits == kPlainNumberDigits) break;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        ++digits;
        if (point) ++fractionDigits;
      } else if (c == '.' && !point) {
        point = true;
      } else {
        break;
      }
    }
    if (i == text.size() && digits <= kPlainNumberDigits) {
      if (digits == 0) return 0.0;
      return plainNumberValue(value, fractionDigits, negative);
    }
  }
  return convertGeneral(text);
}

}  // namespace hpgl
