// The polygon buffer: see polygon.h.
#include "plotpic/polygon.h"

namespace hpgl::plotpic {

// With open_ false, the first lineTo after this opens a subpolygon at its own from point.
void PolygonBuffer::start() {
  subpolygons_.clear();
  recording_ = true;
  open_ = false;
}

void PolygonBuffer::finish(bool penDown) {
  if (!recording_) return;
  closeSubpolygon(penDown);
  recording_ = false;
}

void PolygonBuffer::closeSubpolygon(bool penDown) {
  if (!open_) return;
  Subpolygon& last = subpolygons_.back();
  const Point& first = last.points.front();
  const Point& end = last.points.back();
  // With the pen up no edge is added, as a fill closes the outline itself. Pen down, (0,0), (4,0),
  // (4,3) gain a fourth point (0,0). The push may move the points, so first and end must not be
  // used after it.
  if (penDown && (first.x != end.x || first.y != end.y)) {
    last.points.push_back(first);
    last.drawn.push_back(true);
  }
  open_ = false;
}

void PolygonBuffer::moveTo(Point p) {
  // A subpolygon that got no edge yet is only a start point: moved on.
  if (open_ && subpolygons_.back().points.size() == 1) {
    subpolygons_.back().points.front() = p;
    return;
  }
  subpolygons_.push_back(Subpolygon{{p}, {false}});
  open_ = true;
}

void PolygonBuffer::lineTo(Point from, Point to, bool penDown) {
  // While a subpolygon is open, from is ignored: the edge continues from the last stored point.
  if (!open_) moveTo(from);
  Subpolygon& last = subpolygons_.back();
  last.points.push_back(to);
  last.drawn.push_back(penDown);
}

void PolygonBuffer::clear() {
  subpolygons_.clear();
  recording_ = false;
  open_ = false;
}

}  // namespace hpgl::plotpic
