// The \emline line text: see emline_text.h.
#include "plotpic/emline_text.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include "plotpic/picture_numbers.h"

namespace hpgl::plotpic {
namespace {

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

// Stores the word as bytes, first character first, whatever the byte order.
template <typename Word>
[[gnu::always_inline]] inline void putWord(char* p, Word word) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &word, sizeof word);
  } else {
    for (std::size_t i = 0; i < sizeof word; ++i) p[i] = static_cast<char>(word >> (8 * i));
  }
}

// The two digits of 0 to 99 as one value, the first in the lowest byte.
constexpr auto kDigitPairWords = [] {
  std::array<std::uint16_t, 100> pairs{};
  for (int i = 0; i < 100; ++i) pairs[i] = static_cast<std::uint16_t>(('0' + i / 10) | ('0' + i % 10) << 8);
  return pairs;
}();

[[gnu::always_inline]] inline std::uint64_t pair(std::uint32_t value) { return kDigitPairWords[value]; }

// The digits of n < 10^4 as a word, the first in the lowest byte, and
// their number. The branches on the size are taken alike from one number
// to the next in most drawings.
[[gnu::always_inline]] inline std::uint64_t smallDigitsWord(std::uint32_t n, std::uint32_t& size) {
  if (n < 100) {
    size = n < 10 ? 1 : 2;
    return n < 10 ? '0' + n : pair(n);
  }
  std::uint32_t high = n / 100;
  size = high < 10 ? 3 : 4;
  return (high < 10 ? '0' + high : pair(high)) | pair(n % 100) << (8 * (size - 2));
}

// The same for n < 10^8.
[[gnu::always_inline]] inline std::uint64_t digitsWord(std::uint32_t n, std::uint32_t& size) {
  if (n < 10000) return smallDigitsWord(n, size);
  std::uint64_t high = smallDigitsWord(n / 10000, size);
  std::uint32_t low = n % 10000;
  high |= (pair(low / 100) | pair(low % 100) << 16) << (8 * size);
  size += 4;
  return high;
}

// The text of a whole number of hundredths below 10^8: the digits before
// the point, the point and two decimals.
[[gnu::always_inline]] inline void makeHundredthsText(CoordinateText& text, std::uint32_t n) {
  text.whole = digitsWord(n / 100, text.wholeSize);
  text.fraction = static_cast<std::uint32_t>('.' | pair(n % 100) << 8);
}

char* putIntegerText(char* p, std::uint64_t n);

[[gnu::always_inline]] inline char* putNumber(char* p, std::uint64_t n) {
  if (n >= 100000000) return putIntegerText(p, n);
  std::uint32_t size;
  std::uint64_t text = digitsWord(static_cast<std::uint32_t>(n), size);
  putWord(p, text);
  return p + size;
}

char* putIntegerText(char* p, std::uint64_t value) {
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

// Huge and non-finite values: the general text.
[[gnu::noinline]] void makeGeneralCoordinateText(CoordinateText& text, double value, double pictureScale) {
  std::string general = coordinateText(value, pictureScale);
  std::memcpy(text.longText, general.data(), general.size());
  text.longSize = general.size();
  text.wholeSize = 0;
}

// The text of value x pictureScale, as coordinateText writes it.
[[gnu::always_inline]] inline void makeCoordinateText(CoordinateText& text, double value, double pictureScale) {
  double scaled = value * pictureScale * 100.0;
  if (!(std::fabs(scaled) < kFastLimit)) [[unlikely]] {
    makeGeneralCoordinateText(text, value, pictureScale);
    return;
  }
  double rounded = (scaled + kRoundingShift) - kRoundingShift;
  auto hundredths = static_cast<std::int32_t>(rounded);
  bool negative = hundredths < 0;
  makeHundredthsText(text, static_cast<std::uint32_t>(negative ? -hundredths : hundredths));
  if (negative) {
    text.whole = text.whole << 8 | '-';
    ++text.wholeSize;
  }
}

[[gnu::always_inline]] inline char* putText(char* p, const CoordinateText& text) {
  if (text.wholeSize == 0) [[unlikely]] {
    std::memcpy(p, text.longText, text.longSize);
    return p + text.longSize;
  }
  putWord(p, text.whole);
  putWord(p + text.wholeSize, text.fraction);
  return p + text.wholeSize + 3;
}

}  // namespace

char* putInteger(char* p, std::uint64_t value) { return putNumber(p, value); }

char* putCoordinateText(char* p, double value, double pictureScale) {
  CoordinateText text;
  makeCoordinateText(text, value, pictureScale);
  return putText(p, text);
}

char* EmlineWriter::put(char* p, const VectorEntry& v, std::uint64_t firstPoint) {
  p = plotpic::put(p, "\\emline{");
  const bool continues = haveEnd_ && v.x1 == endX_ && v.y1 == endY_;
  if (!continues) {
    makeCoordinateText(startX_, v.x1 - minX_, scale_);
    makeCoordinateText(startY_, v.y1 - minY_, scale_);
  }
  p = putText(p, continues ? endTextX_ : startX_);
  p = plotpic::put(p, "}{");
  p = putText(p, continues ? endTextY_ : startY_);
  p = plotpic::put(p, "}{");
  // The second point number is the first with its last digit one up, but
  // after a 9.
  std::uint32_t numberSize = 0;
  std::uint64_t number = 0;
  const bool shortNumbers = firstPoint < 99999999;
  if (shortNumbers) {
    number = digitsWord(static_cast<std::uint32_t>(firstPoint), numberSize);
    putWord(p, number);
    p += numberSize;
  } else {
    p = putIntegerText(p, firstPoint);
  }
  p = plotpic::put(p, "}{");
  makeCoordinateText(endTextX_, v.x2 - minX_, scale_);
  makeCoordinateText(endTextY_, v.y2 - minY_, scale_);
  p = putText(p, endTextX_);
  p = plotpic::put(p, "}{");
  p = putText(p, endTextY_);
  endX_ = v.x2;
  endY_ = v.y2;
  haveEnd_ = true;
  p = plotpic::put(p, "}{");
  if (shortNumbers) {
    if (firstPoint % 10 != 9) {
      number += std::uint64_t{1} << (8 * (numberSize - 1));
    } else {
      number = digitsWord(static_cast<std::uint32_t>(firstPoint + 1), numberSize);
    }
    putWord(p, number);
    p += numberSize;
  } else {
    p = putIntegerText(p, firstPoint + 1);
  }
  return plotpic::put(p, "}%\r\n");
}

}  // namespace hpgl::plotpic
