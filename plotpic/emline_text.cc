// The \emline line text: see emline_text.h.
#include "plotpic/emline_text.h"

#include <cmath>
#include <cstring>
#include <string>

#include "plotpic/picture_numbers.h"

namespace hpgl::plotpic {
namespace {

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Hundredths below 2^24 are whole floats, so the float that coordinateText
// keeps equals the rounded double.
constexpr double kFastLimit = 16777216.0;

// Adding and taking away 1.5 x 2^52 leaves the nearest integer, halves to
// even, for any |x| < 2^51 (the default rounding mode; no fast-math).
constexpr double kRoundingShift = 6755399441055744.0;

template <std::size_t N>
char* put(char* p, const char (&text)[N]) {
  std::memcpy(p, text, N - 1);
  return p + N - 1;
}

int digitCount(std::uint32_t v) {
  if (v < 10) return 1;
  if (v < 100) return 2;
  if (v < 1000) return 3;
  if (v < 10000) return 4;
  if (v < 100000) return 5;
  if (v < 1000000) return 6;
  if (v < 10000000) return 7;
  if (v < 100000000) return 8;
  if (v < 1000000000) return 9;
  return 10;
}

char* putSmall(char* p, std::uint32_t value) {
  char* end = p + digitCount(value);
  char* q = end;
  while (value >= 100) {
    q -= 2;
    std::memcpy(q, kDigitPairs + 2 * (value % 100), 2);
    value /= 100;
  }
  if (value >= 10) {
    std::memcpy(q - 2, kDigitPairs + 2 * value, 2);
  } else {
    q[-1] = static_cast<char>('0' + value);
  }
  return end;
}

}  // namespace

char* putInteger(char* p, std::uint64_t value) {
  if (value <= 0xffffffffu) return putSmall(p, static_cast<std::uint32_t>(value));
  char digits[20];
  char* end = digits + sizeof digits;
  char* q = end;
  do {
    *--q = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  auto n = static_cast<std::size_t>(end - q);
  std::memcpy(p, q, n);
  return p + n;
}

char* putCoordinateText(char* p, double value, double pictureScale) {
  double scaled = value * pictureScale * 100.0;
  if (!(std::fabs(scaled) < kFastLimit)) {
    // Huge and non-finite values: the general text.
    std::string text = coordinateText(value, pictureScale);
    std::memcpy(p, text.data(), text.size());
    return p + text.size();
  }
  double rounded = (scaled + kRoundingShift) - kRoundingShift;
  auto hundredths = static_cast<std::int32_t>(rounded);
  if (hundredths < 0) {
    *p++ = '-';
    hundredths = -hundredths;
  }
  auto n = static_cast<std::uint32_t>(hundredths);
  p = putSmall(p, n / 100);
  p[0] = '.';
  std::memcpy(p + 1, kDigitPairs + 2 * (n % 100), 2);
  return p + 3;
}

char* EmlineWriter::put(char* p, const VectorEntry& v, std::uint64_t firstPoint) {
  p = plotpic::put(p, "\\emline{");
  if (haveEnd_ && v.x1 == endX_ && v.y1 == endY_) {
    std::memcpy(p, endText_, endSize_);
    p += endSize_;
  } else {
    p = putCoordinateText(p, v.x1 - minX_, scale_);
    p = plotpic::put(p, "}{");
    p = putCoordinateText(p, v.y1 - minY_, scale_);
  }
  p = plotpic::put(p, "}{");
  p = putInteger(p, firstPoint);
  p = plotpic::put(p, "}{");
  char* end = p;
  p = putCoordinateText(p, v.x2 - minX_, scale_);
  p = plotpic::put(p, "}{");
  p = putCoordinateText(p, v.y2 - minY_, scale_);
  endSize_ = static_cast<std::size_t>(p - end);
  std::memcpy(endText_, end, endSize_);
  endX_ = v.x2;
  endY_ = v.y2;
  haveEnd_ = true;
  p = plotpic::put(p, "}{");
  p = putInteger(p, firstPoint + 1);
  return plotpic::put(p, "}%\r\n");
}

}  // namespace hpgl::plotpic
