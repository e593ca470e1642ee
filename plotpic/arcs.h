// Arcs (AA, AR) and circles (CI), drawn as chords through drawTo with the
// current line type.
#pragma once

#include <cmath>
#include <cstdint>

#include "common/console.h"
#include "plotpic/drawing_store.h"
#include "plotpic/plot_state.h"

namespace hpgl::plotpic {

// Degrees to radians: the factor atan(1) / 45 of every angle plotpic
// turns into a direction.
inline const double kRadiansPerDegree = std::atan(1.0) / 45;

// Failure number of a sweep or chord angle that does not fit a 16-bit
// integer after rounding.
inline constexpr int kAngleOutOfRange = 215;

// A sweep or chord angle rounded to a 16-bit integer; failure
// kAngleOutOfRange beyond.
std::int32_t roundedAngle(double angle);
// The loop step of a chord angle: rounded, and 5 where it rounds to 0.
std::int32_t chordStep(double chord);

// Calls chordTo(a) for a = step, 2 step, ... up to `last` degrees and then,
// when step does not divide `last`, once more for `last`: a whole sweep
// whose last chord is the shorter one. A negative step never reaches a
// sweep of 0 or more: nothing is drawn.
template <typename ChordTo>
void sweepChords(std::int32_t step, std::int32_t last, ChordTo&& chordTo) {
  if (step < 0) {
    for (std::int32_t a = step; a >= last; a += step) chordTo(a);
    return;
  }
  std::int32_t a = step;
  for (; a <= last; a += step) chordTo(a);
  if (a - step != last) chordTo(last);
}

// AA (relative = false) and AR (relative = true).
void arcCommand(PlotScanner& scanner, PlotState& state, DrawingStore& store, Console& console, bool relative);
// CI around the current position; the next point is a move.
void circleCommand(PlotScanner& scanner, PlotState& state, DrawingStore& store, Console& console);

// Angle of the vector (dx, dy) in degrees: 0 along +x, 90 along +y, -90 for
// the zero vector; the result lies in [-90, 270) and is rounded to a float.
double angleOf(double dx, double dy);

}  // namespace hpgl::plotpic
