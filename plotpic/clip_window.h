// The IW window: the rectangle, in plotter units after user scaling, outside
// which nothing is drawn. Vectors (dots among them) are cut to it, fills are
// cut to it, labels are kept only when they start inside it.
#pragma once

#include <vector>

#include "plotpic/drawing_store.h"

namespace hpgl::plotpic {

struct ClipWindow {
  bool active = false;  // false: everything is drawn
  double minX = 0, minY = 0, maxX = 0, maxY = 0;

  // The rectangle with the two corners (any two opposite ones).
  void set(double x1, double y1, double x2, double y2);
  void reset() { active = false; }

  // The same window for coordinates that lie `offset` from plotter units
  // (a plotter point is the coordinate plus the offset).
  ClipWindow movedBy(Point offset) const {
    return ClipWindow{active, minX - offset.x, minY - offset.y, maxX - offset.x, maxY - offset.y};
  }

  // The window's edges belong to it.
  bool contains(double x, double y) const;

  // Cuts the line from a to b to its part inside the window; false when no
  // part lies inside. The part kept lies on the line between a and b, and an
  // end inside the window stays exactly as it was.
  bool clipLine(Point& a, Point& b) const;

  // The part of a closed polygon inside the window (Sutherland-Hodgman):
  // inside the window it has the winding numbers of the original, so both
  // fill rules give the same area. Fewer than three points: nothing left.
  std::vector<Point> clipPolygon(const std::vector<Point>& polygon) const;
};

}  // namespace hpgl::plotpic
