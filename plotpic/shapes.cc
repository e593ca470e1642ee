// Rectangles and wedges: see shapes.h.
#include "plotpic/shapes.h"

#include <cmath>
#include <vector>

#include "plotpic/arcs.h"
#include "plotpic/fills.h"
#include "plotpic/line_types.h"

namespace hpgl::plotpic {
namespace {

// The far corner of EA, ER, RA and RR.
Point readCorner(PlotScanner& scanner, const PlotState& state, bool relative) {
  double x = readScaled(scanner, state.scaleX);
  double y = readScaled(scanner, state.scaleY);
  if (relative) return {state.position.x + x, state.position.y + y};
  return {x, y};
}

// The corners from the pen's position, along x first.
std::vector<Point> rectangle(Point from, Point corner) {
  return {from, {corner.x, from.y}, corner, {from.x, corner.y}};
}

// The closed outline drawn with the current line type; the pen returns to
// where it was and the next point of a point list goes on from there.
void drawOutline(const std::vector<Point>& points, PlotState& state, DrawingStore& store, Console& console) {
  Point saved = state.position;
  state.position = points.front();
  for (std::size_t i = 1; i <= points.size(); ++i) {
    state.target = points[i % points.size()];
    drawTo(state, store, console);
  }
  state.position = saved;
}

void fillOutline(std::vector<Point> points, PlotState& state, DrawingStore& store, Console& console) {
  fillArea({std::move(points)}, false, state, store, console);
}

}  // namespace

void edgeRectangleCommand(PlotScanner& scanner, PlotState& state, DrawingStore& store, Console& console,
                          bool relative) {
  Point corner = readCorner(scanner, state, relative);
  if (state.polygon.recording()) return;
  drawOutline(rectangle(state.position, corner), state, store, console);
}

void fillRectangleCommand(PlotScanner& scanner, PlotState& state, DrawingStore& store, Console& console,
                          bool relative) {
  Point corner = readCorner(scanner, state, relative);
  if (state.polygon.recording()) return;
  fillOutline(rectangle(state.position, corner), state, store, console);
}

void wedgeCommand(PlotScanner& scanner, PlotState& state, DrawingStore& store, Console& console, bool filled) {
  double radius = readScaled(scanner, state.scaleX);
  double start = scanner.readNumber();
  double sweep = scanner.readNumber();
  double chord = scanner.hasMoreParameters() ? scanner.readNumber() : 5;
  if (state.polygon.recording()) return;
  // A negative radius puts the wedge on the opposite side; unequal scale
  // factors make it part of an ellipse, as for circles.
  if (radius < 0) {
    radius = -radius;
    start += 180;
  }
  double ry = radius * state.scaleY / state.scaleX;
  double s = 1;
  if (sweep < 0) {
    sweep = -sweep;
    s = -1;
  }
  if (sweep > 360) sweep = 360;
  // A whole turn is a circle: no radii.
  std::int32_t last = roundedAngle(sweep);
  bool circle = last == 360;
  // The chord's sign does not matter for a wedge.
  std::int32_t step = std::abs(chordStep(chord));
  Point centre = state.position;
  auto at = [&](double degrees) {
    double a = (degrees * s + start) * kRadiansPerDegree;
    return Point{std::cos(a) * radius + centre.x, std::sin(a) * ry + centre.y};
  };
  std::vector<Point> outline;
  if (!circle) outline.push_back(centre);
  outline.push_back(at(0));
  sweepChords(step, last, [&](std::int32_t a) { outline.push_back(at(a)); });
  if (circle) outline.pop_back();  // the last chord ends on the first point
  if (filled) {
    fillOutline(std::move(outline), state, store, console);
  } else {
    drawOutline(outline, state, store, console);
  }
}

}  // namespace hpgl::plotpic
