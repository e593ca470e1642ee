// Arcs and circles: see arcs.h. The loops step through the angle in whole
// degrees (the chord angle rounded to an integer); the counters are wide
// enough that they never overflow for any 16-bit bound and step. A sweep
// that is no multiple of the chord angle ends with one shorter chord, so
// that the pen ends where a plotter's does (and where vectrim puts it).
#include "plotpic/arcs.h"

#include <cmath>
#include <cstdint>

#include "common/failure.h"
#include "common/rounding.h"
#include "plotpic/line_types.h"

namespace hpgl::plotpic {
namespace {

double userLength(double ux, double uy) { return std::sqrt(ux * ux + uy * uy); }

}  // namespace

std::int32_t roundedAngle(double angle) {
  if (!roundsIntoRange<std::int16_t>(angle)) raiseFailure(kAngleOutOfRange);
  return roundToInt16(angle);
}

// A chord angle that rounds to 0 would never end the loop: it draws the
// default 5-degree chords instead.
std::int32_t chordStep(double chord) {
  std::int32_t step = roundedAngle(chord);
  return step == 0 ? 5 : step;
}

double angleOf(double dx, double dy) {
  if (dx == 0) return dy > 0 ? 90 : -90;
  if (dy == 0) return dx > 0 ? 0 : 180;
  double angle = std::atan(dy / dx) / kRadiansPerDegree;
  // The start angle is a 32-bit value: the chord points depend on its digits.
  return toFloat(dx < 0 ? angle + 180 : angle);
}

void arcCommand(PlotScanner& scanner, PlotState& state, DrawingStore& store, Console& console, bool relative) {
  double mx = readScaled(scanner, state.scaleX);
  double my = readScaled(scanner, state.scaleY);
  double sweep = scanner.readNumber();
  double chord = scanner.hasMoreParameters() ? scanner.readNumber() : 5;

  // The radius is measured in user units: unequal scale factors give part
  // of an ellipse.
  double r, start;
  Point centre;
  if (relative) {
    r = userLength(mx / state.scaleX, my / state.scaleY);
    start = angleOf(-mx, -my);
    centre = {mx + state.position.x, my + state.position.y};
  } else {
    double ox = state.position.x - mx, oy = state.position.y - my;
    r = userLength(ox / state.scaleX, oy / state.scaleY);
    start = angleOf(ox, oy);
    centre = {mx, my};
  }
  double s = 1;
  if (sweep < 0) {
    sweep = -sweep;
    s = -1;
  }
  std::int32_t last = roundedAngle(sweep);
  std::int32_t step = chordStep(chord);
  sweepChords(step, last, [&](std::int32_t a) {
    double angle = (a * s + start) * kRadiansPerDegree;
    state.target = {std::cos(angle) * r * state.scaleX + centre.x, std::sin(angle) * r * state.scaleY + centre.y};
    drawTo(state, store, console);
  });
}

void circleCommand(PlotScanner& scanner, PlotState& state, DrawingStore& store, Console& console) {
  double radius = readScaled(scanner, state.scaleX);
  double chord = 5;
  if (scanner.hasMoreParameters()) {
    chord = scanner.readNumber();
    if (chord < -360 || chord > 360) chord = 5;
  }
  double start = 0;
  if (radius < 0) {
    radius = -radius;
    start = 180;
  }
  double ry = radius * state.scaleY / state.scaleX;
  Point centre = state.position;
  // To the circle's start without drawing and without widening the box.
  state.position = {std::cos(start * kRadiansPerDegree) * radius + centre.x,
                    std::sin(start * kRadiansPerDegree) * ry + centre.y};
  // In polygon mode the circle is a subpolygon of its own.
  if (state.polygon.recording()) state.polygon.moveTo(state.position);
  std::int32_t step = chordStep(chord);
  sweepChords(step, 360, [&](std::int32_t a) {
    double angle = (a + start) * kRadiansPerDegree;
    state.target = {std::cos(angle) * radius + centre.x, std::sin(angle) * ry + centre.y};
    drawTo(state, store, console);
  });
  if (state.polygon.recording()) state.polygon.closeSubpolygon(false);
  state.position = centre;
  state.movePending = true;
}

}  // namespace hpgl::plotpic
