// Number texts: see number_text.h. printf is used only to obtain the exact
// decimal expansion (glibc prints it exactly); the rounding to the wanted
// number of digits is done here, half-up, because printf rounds ties to even.
#include "common/number_text.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace hpgl {
namespace {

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

void appendPlainNumberText(std::string& out, float value) {
  double magnitude = std::fabs(static_cast<double>(value));
  bool whole = magnitude == std::floor(magnitude);
  if (whole && magnitude < 18446744073709551616.0) {
    // Whole values, nearly every coordinate of a plot: below ten million
    // their trimmed number text is their digits, and from there on the
    // text is all their digits too; a whole float below 2^64 converts to
    // an integer exactly.
    char text[21];
    char* first = text + sizeof text;
    auto v = static_cast<std::uint64_t>(magnitude);
    do {
      *--first = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v > 0);
    if (value < 0) *--first = '-';
    out.append(first, static_cast<std::size_t>(text + sizeof text - first));
    return;
  }
  if (value < 0) out += '-';
  if (!whole) {
    appendFixedDigits(out, roundedDecimalDigits(magnitude, 7));
    return;
  }
  // A whole float of ten million or more: printf gives its digits exactly.
  char buffer[64];
  int length = std::snprintf(buffer, sizeof buffer, "%.0f", magnitude);
  out.append(buffer, static_cast<std::size_t>(length));
}

}  // namespace hpgl
