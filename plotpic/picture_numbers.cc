// plotpic's number texts: see picture_numbers.h. coordinateText is the
// hot path of the picture writer: no printf, no allocation when appending.
#include "plotpic/picture_numbers.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "common/number_text.h"
#include "common/rounding.h"

namespace hpgl::plotpic {
namespace {

void appendDigits(std::string& out, std::uint64_t value) {
  char buffer[24];
  char* end = buffer + sizeof buffer;
  char* p = end;
  do {
    *--p = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  out.append(p, end);
}

// Digits of a whole float value of any size, exactly.
void appendWholeDigits(std::string& out, float value) {
  if (value < 9e18f) {
    appendDigits(out, static_cast<std::uint64_t>(value));
    return;
  }
  char buffer[64];
  int n = std::snprintf(buffer, sizeof buffer, "%.0f", static_cast<double>(value));
  out.append(buffer, static_cast<std::size_t>(n));
}

// Plain decimal text of a non-negative value rounded to 7 significant
// digits, no zero before the point, at least two decimals.
std::string plainSizeText(double magnitude) {
  if (magnitude == 0) return ".00";
  std::string text;
  appendFixedDigits(text, roundedDecimalDigits(magnitude, 7));
  std::size_t point = text.find('.');
  if (point == std::string::npos) {
    point = text.size();
    text += '.';
  }
  while (text.size() - point < 3) text += '0';
  return text;
}

}  // namespace

void appendCoordinateText(std::string& out, double value, double pictureScale) {
  double scaled = value * pictureScale * 100.0;
  if (std::isnan(scaled)) {
    out += "NAN";
    return;
  }
  if (std::isinf(scaled)) {
    out += scaled < 0 ? "-INF" : "INF";
    return;
  }
  float v = toFloat(std::nearbyint(scaled));
  if (std::isinf(v)) {
    out += v < 0 ? "-INF" : "INF";
    return;
  }
  if (v < 0) {
    out += '-';
    v = -v;
  }
  if (v >= 100) {
    appendWholeDigits(out, v);
    out.insert(out.end() - 2, '.');
  } else if (v >= 10) {
    out += "0.";
    appendDigits(out, static_cast<std::uint64_t>(v));
  } else {
    out += "0.0";
    appendDigits(out, static_cast<std::uint64_t>(v));
  }
}

std::string coordinateText(double value, double pictureScale) {
  std::string text;
  appendCoordinateText(text, value, pictureScale);
  return text;
}

std::string sizeText(float value) {
  double hundredfold = static_cast<double>(value) * 100.0;
  if (std::isnan(hundredfold)) return "NAN";
  float v = toFloat(hundredfold);
  if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
  bool negative = v < 0;
  float magnitude = std::fabs(v);
  std::string sign = negative ? "-" : "";
  if (magnitude != 0) {
    DecimalDigits d = roundedDecimalDigits(static_cast<double>(magnitude), 7);
    int n = static_cast<int>(d.digits.size());
    int intDigits = d.exponent + 1;
    if (intDigits >= n && intDigits >= 2) {
      // A whole number of at least two digits: put the point before the
      // last two of them.
      std::string s = d.digits + std::string(static_cast<std::size_t>(intDigits - n), '0');
      return sign + s.substr(0, s.size() - 2) + "." + s.substr(s.size() - 2);
    }
  }
  return sign + plainSizeText(std::fabs(static_cast<double>(value)));
}

}  // namespace hpgl::plotpic
