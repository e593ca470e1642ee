// The text of one \emline line, written straight into a character buffer:
// the picture writer's hot path (one line per vector). The coordinates are
// exactly those of coordinateText, without allocation or printf.
//
// Texts are made in registers and stored as whole words: text that was
// just stored piecewise is never loaded back (a wide load of narrow stores
// waits until they reach the cache, which cost more than the digits).
#pragma once

#include <cstddef>
#include <cstdint>

#include "plotpic/drawing_store.h"

namespace hpgl::plotpic {

// Room needed by one coordinate text (writes may use all of it), and by one
// whole \emline line with its CR LF.
inline constexpr std::size_t kMaxCoordinateText = 48;
inline constexpr std::size_t kMaxEmlineText = 4 * kMaxCoordinateText + 2 * 24 + 32;

// Writes coordinateText(value, pictureScale) at p and returns its end.
char* putCoordinateText(char* p, double value, double pictureScale);

// Writes the decimal digits of value at p and returns their end.
char* putInteger(char* p, std::uint64_t value);

// A coordinate's text. All but huge and non-finite values are held in two
// words, the first character in the lowest byte: the sign and the digits
// before the point (wholeSize characters) and the point with two decimals.
// Others are in longText (wholeSize 0).
struct CoordinateText {
  std::uint64_t whole = 0;
  std::uint32_t fraction = 0;
  std::uint32_t wholeSize = 0;
  std::size_t longSize = 0;
  char longText[kMaxCoordinateText];
};

// Writes "\emline{X1}{Y1}{n}{X2}{Y2}{n+1}%" and CR LF for vectors relative
// to the picture's lower-left corner. A vector that starts where the one
// before it ended (a polyline) reuses that end point's text.
class EmlineWriter {
 public:
  EmlineWriter(double minX, double minY, double pictureScale) : minX_(minX), minY_(minY), scale_(pictureScale) {}
  // Needs kMaxEmlineText bytes at p; returns the end of the line.
  char* put(char* p, const VectorEntry& v, std::uint64_t firstPoint);

 private:
  double minX_, minY_, scale_;
  bool haveEnd_ = false;
  double endX_ = 0, endY_ = 0;
  CoordinateText startX_, startY_, endTextX_, endTextY_;
};

}  // namespace hpgl::plotpic
