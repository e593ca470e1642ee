// Arcs (AA, AR) and circles (CI), drawn as chords through drawTo with the
// current line type.
#pragma once

#include "common/console.h"
#include "plotpic/drawing_store.h"
#include "plotpic/plot_state.h"

namespace hpgl::plotpic {

// Failure number of a sweep or chord angle that does not fit a 16-bit
// integer after rounding.
inline constexpr int kAngleOutOfRange = 215;

// AA (relative = false) and AR (relative = true).
void arcCommand(PlotScanner& scanner, PlotState& state, DrawingStore& store, Console& console, bool relative);
// CI around the current position; the next point is a move.
void circleCommand(PlotScanner& scanner, PlotState& state, DrawingStore& store, Console& console);

// Angle of the vector (dx, dy) in degrees: 0 along +x, 90 along +y, -90 for
// the zero vector; the result lies in [-90, 270) and is rounded to a float.
double angleOf(double dx, double dy);

}  // namespace hpgl::plotpic
