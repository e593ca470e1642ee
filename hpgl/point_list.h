// The coordinate pairs of PA, PR, PU and PD, read through the scanner and
// handed to the interpreter as moves and draws according to the pen state.
#pragma once

#include <cstdint>
#include <type_traits>

#include "common/rounding.h"
#include "hpgl/pen_state.h"

namespace hpgl {

// A relative pair added to the position; vectrim's integers wrap rather than
// overflow.
template <typename Coordinate>
Coordinate addRelative(Coordinate position, Coordinate offset) {
  if constexpr (std::is_same_v<Coordinate, std::int32_t>) {
    return wrappingAdd(position, offset);
  } else {
    return position + offset;
  }
}

// Reads pairs until the list ends. readCoordinate(axis) reads one
// coordinate (axis 0 = x, 1 = y). A pair moves while the pen is up or a move
// is pending, else it draws; onMove(x, y) and onDraw(x, y) must make the
// point pen.position.
template <typename Scanner, typename Point, typename ReadCoordinate, typename OnMove, typename OnDraw>
void readPointList(Scanner& scanner, PenState<Point>& pen, ReadCoordinate&& readCoordinate, OnMove&& onMove,
                   OnDraw&& onDraw) {
  for (;;) {
    auto x = readCoordinate(0);
    if (!scanner.hasMoreParameters()) return;
    auto y = readCoordinate(1);
    if (pen.relativeMode) {
      x = addRelative(pen.position.x, x);
      y = addRelative(pen.position.y, y);
    }
    if (pen.nextPairMoves()) {
      onMove(x, y);
    } else {
      onDraw(x, y);
    }
    pen.movePending = false;
    if (!scanner.hasMoreParameters()) return;
  }
}

}  // namespace hpgl
