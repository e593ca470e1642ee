// PE, the polyline encoded of HP-GL/2. Its data, up to the ";" that ends
// the command, is a stream of flags and numbers:
//   ":" pen select, followed by a number (the pen);
//   "<" the next pair is a pen-up move;
//   ">" followed by a number n: later coordinates are divided by 2^n;
//   "=" the next pair is absolute, not relative to the pen;
//   "7" numbers are in base 32 for the rest of the command.
// A number's digits come least significant first: in base 64 codes 63-126
// (value code - 63) with a final digit of 191-254 (code - 191), in base 32
// codes 63-94 with a final digit of 95-126 (code - 95). The decoded integer
// v stands for v div 2, negative when v is odd. Flags may carry the eighth
// bit; blanks, control codes, DEL, 128-160 and 255 are ignored, as is any
// other byte that fits nowhere.
//
// PolylineDecoder turns the bytes into pen selections and pairs;
// readEncodedPolyline feeds it from the scanner and hands the pairs to the
// same move and draw hooks as the point lists.
#pragma once

#include <cstdint>

#include "hpgl/pen_state.h"
#include "hpgl/point_list.h"

namespace hpgl {

class PolylineDecoder {
 public:
  enum class Kind { kNothing, kPenSelect, kPair };
  struct Step {
    Kind kind = Kind::kNothing;
    std::int64_t pen = 0;  // kPenSelect
    // kPair, in user units (fractional bits applied).
    double x = 0, y = 0;
    bool move = false;      // "<" came before it
    bool absolute = false;  // "=" came before it
  };

  // One byte of the data (not the ";" that ends it).
  Step feed(unsigned char byte);

  // The signed value of a decoded integer: v div 2, negative when v is odd.
  static std::int64_t signedValue(std::uint64_t v) {
    std::int64_t half = static_cast<std::int64_t>(v >> 1);
    return (v & 1) != 0 ? -half : half;
  }

 private:
  enum class Awaiting { kX, kY, kPen, kFractionalBits };

  // A flag stands between pairs: one that comes inside a number or a pair
  // drops what was read of it.
  void dropPartial();
  // Adds a digit; true when the number is complete.
  bool addDigit(std::uint64_t digit, bool final);
  Step complete(std::int64_t value);

  bool base32_ = false;
  bool nextMoves_ = false;
  bool nextAbsolute_ = false;
  int fractionalBits_ = 0;
  Awaiting awaiting_ = Awaiting::kX;
  double x_ = 0;
  // The number being read; it saturates rather than overflows.
  std::uint64_t value_ = 0;
  std::uint64_t weight_ = 1;
  bool weightOverflow_ = false;
};

// Reads PE's data up to its ";". toCoordinate(axis, value) turns a value in
// user units into a coordinate; onMove, onDraw (as for the point lists) and
// onPenSelect(pen) are the interpreter's hooks. Relative pairs add up from
// the last absolute point exactly, whatever the coordinates' rounding.
// Afterwards the pen is up when the last pair was a move; relative or
// absolute mode is as before.
template <typename Scanner, typename Point, typename ToCoordinate, typename OnMove, typename OnDraw,
          typename OnPenSelect>
void readEncodedPolyline(Scanner& scanner, PenState<Point>& pen, ToCoordinate&& toCoordinate, OnMove&& onMove,
                         OnDraw&& onDraw, OnPenSelect&& onPenSelect) {
  PolylineDecoder decoder;
  Point anchor = pen.position;
  double sumX = 0, sumY = 0;
  while (scanner.readCharacter() != ';') {
    PolylineDecoder::Step step = decoder.feed(static_cast<unsigned char>(scanner.current));
    if (step.kind == PolylineDecoder::Kind::kPenSelect) {
      onPenSelect(step.pen);
    } else if (step.kind == PolylineDecoder::Kind::kPair) {
      Point point;
      if (step.absolute) {
        point.x = toCoordinate(0, step.x);
        point.y = toCoordinate(1, step.y);
        anchor = point;
        sumX = sumY = 0;
      } else {
        sumX += step.x;
        sumY += step.y;
        point.x = addRelative(anchor.x, toCoordinate(0, sumX));
        point.y = addRelative(anchor.y, toCoordinate(1, sumY));
      }
      pen.penUp = step.move;
      if (step.move) {
        onMove(point.x, point.y);
      } else {
        onDraw(point.x, point.y);
      }
      pen.movePending = false;
    }
  }
}

}  // namespace hpgl
