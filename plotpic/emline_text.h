// The text of one \emline line, written straight into a character buffer:
// the picture writer's hot path (one line per vector). The coordinates are
// exactly those of coordinateText, without allocation or printf.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plotpic/drawing_store.h"

namespace hpgl::plotpic {

// Room needed by one coordinate text (writes may use all of it), and by one
// whole \emline line with its CR LF (the point numbers are copied as whole
// 24-byte words).
inline constexpr std::size_t kMaxCoordinateText = 48;
inline constexpr std::size_t kMaxEmlineText = 4 * kMaxCoordinateText + 2 * 24 + 32;

// Writes coordinateText(value, pictureScale) at p and returns its end.
char* putCoordinateText(char* p, double value, double pictureScale);

// Writes the decimal digits of value at p and returns their end.
char* putInteger(char* p, std::uint64_t value);

// Writes "\emline{X1}{Y1}{n}{X2}{Y2}{n+1}%" and CR LF for vectors relative
// to the picture's lower-left corner. A vector that starts where the one
// before it ended (a polyline) reuses that end point's text; point numbers
// that follow on from the line before are counted on in their text.
class EmlineWriter {
 public:
  EmlineWriter(double minX, double minY, double pictureScale) : minX_(minX), minY_(minY), scale_(pictureScale) {}
  // Needs kMaxEmlineText bytes at p; returns the end of the line.
  char* put(char* p, const VectorEntry& v, std::uint64_t firstPoint);

 private:
  // A point number and its decimal text (at most 20 digits).
  struct PointNumber {
    std::uint64_t value = 0;
    char text[24] = {};
    std::size_t size = 0;
    void set(std::uint64_t number);
    void increment();
  };

  // End texts up to this size are copied as one fixed-size piece.
  static constexpr std::size_t kShortEnd = 32;

  double minX_, minY_, scale_;
  bool haveEnd_ = false;
  double endX_ = 0, endY_ = 0;
  char endText_[2 * kMaxCoordinateText + 8];  // "X2}{Y2" of the line before
  std::size_t endSize_ = 0;
  PointNumber number_;
};

}  // namespace hpgl::plotpic
