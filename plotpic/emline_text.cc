// The \emline line text: see emline_text.h.
#include "plotpic/emline_text.h"

#include <bit>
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

std::uint64_t pair(std::uint32_t value) {
  std::uint16_t two;
  std::memcpy(&two, kDigitPairs + 2 * value, 2);
  return two;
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

// The text of a whole number of hundredths below 10^8 with two decimals.
// The six digits before the point are made as one word, whose leading zeros
// are counted and shifted out; the word is stored whole (the room is there)
// and the end moved past the digits. No branch on the number of digits,
// which varies from one coordinate to the next.
char* putHundredths(char* p, std::uint32_t n) {
  std::uint32_t whole = n / 100;
  if constexpr (std::endian::native != std::endian::little) {
    p = putSmall(p, whole);
    *p++ = '.';
    std::memcpy(p, kDigitPairs + 2 * (n % 100), 2);
    return p + 2;
  }
  std::uint32_t high = whole / 10000, low = whole % 10000;
  std::uint64_t digits = pair(high) | pair(low / 100) << 16 | pair(low % 100) << 32;
  // Zero digits become zero bytes; the sixth byte is kept non-zero, so that
  // at least one digit stays.
  constexpr std::uint64_t kZeros = 0x303030303030;
  int leadingZeros = std::countr_zero((digits ^ kZeros) | std::uint64_t{1} << 40) >> 3;
  digits >>= 8 * leadingZeros;
  std::memcpy(p, &digits, 8);
  p += 6 - leadingZeros;
  std::uint32_t fraction = static_cast<std::uint32_t>('.' | pair(n % 100) << 8);
  std::memcpy(p, &fraction, 4);
  return p + 3;
}

// Huge and non-finite values: the general text.
[[gnu::noinline]] char* putGeneralCoordinateText(char* p, double value, double pictureScale) {
  std::string text = coordinateText(value, pictureScale);
  std::memcpy(p, text.data(), text.size());
  return p + text.size();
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
  if (!(std::fabs(scaled) < kFastLimit)) [[unlikely]] return putGeneralCoordinateText(p, value, pictureScale);
  double rounded = (scaled + kRoundingShift) - kRoundingShift;
  auto hundredths = static_cast<std::int32_t>(rounded);
  if (hundredths < 0) {
    *p++ = '-';
    hundredths = -hundredths;
  }
  return putHundredths(p, static_cast<std::uint32_t>(hundredths));
}

void EmlineWriter::PointNumber::set(std::uint64_t number) {
  value = number;
  size = static_cast<std::size_t>(putInteger(text, number) - text);
}

void EmlineWriter::PointNumber::increment() {
  if (++value == 0) {
    set(0);  // wrapped around, as the integer does
    return;
  }
  std::size_t i = size;
  while (i > 0 && text[i - 1] == '9') text[--i] = '0';
  if (i > 0) {
    ++text[i - 1];
  } else {
    // 9...9 became 10...0: one digit more.
    text[0] = '1';
    text[size++] = '0';
  }
}

char* EmlineWriter::put(char* p, const VectorEntry& v, std::uint64_t firstPoint) {
  p = plotpic::put(p, "\\emline{");
  if (haveEnd_ && v.x1 == endX_ && v.y1 == endY_) {
    if (endSize_ <= kShortEnd) {
      std::memcpy(p, endText_, kShortEnd);
    } else {
      std::memcpy(p, endText_, endSize_);
    }
    p += endSize_;
  } else {
    p = putCoordinateText(p, v.x1 - minX_, scale_);
    p = plotpic::put(p, "}{");
    p = putCoordinateText(p, v.y1 - minY_, scale_);
  }
  // The point numbers are counted in text; a number out of turn is written
  // anew (the counter holds the value after the line's two numbers).
  if (number_.value != firstPoint || number_.size == 0) number_.set(firstPoint);
  p = plotpic::put(p, "}{");
  std::memcpy(p, number_.text, sizeof number_.text);
  p += number_.size;
  number_.increment();
  p = plotpic::put(p, "}{");
  char* end = p;
  p = putCoordinateText(p, v.x2 - minX_, scale_);
  p = plotpic::put(p, "}{");
  p = putCoordinateText(p, v.y2 - minY_, scale_);
  endSize_ = static_cast<std::size_t>(p - end);
  if (endSize_ <= kShortEnd) {
    std::memcpy(endText_, end, kShortEnd);
  } else {
    std::memcpy(endText_, end, endSize_);
  }
  endX_ = v.x2;
  endY_ = v.y2;
  haveEnd_ = true;
  p = plotpic::put(p, "}{");
  std::memcpy(p, number_.text, sizeof number_.text);
  p += number_.size;
  number_.increment();
  return plotpic::put(p, "}%\r\n");
}

}  // namespace hpgl::plotpic
