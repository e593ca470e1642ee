// The IW window: see clip_window.h.
#include "plotpic/clip_window.h"

#include <algorithm>

namespace hpgl::plotpic {
namespace {

// One window edge as the half plane side * (coordinate - bound) >= 0.
struct Edge {
  bool vertical;  // a bound on x
  double bound;
  double side;
};

double coordinate(const Point& p, const Edge& e) { return e.vertical ? p.x : p.y; }
bool inside(const Point& p, const Edge& e) { return e.side * (coordinate(p, e) - e.bound) >= 0; }

// Where the line from a to b crosses the edge; the crossing coordinate is
// the bound itself.
Point crossing(const Point& a, const Point& b, const Edge& e) {
  double t = (e.bound - coordinate(a, e)) / (coordinate(b, e) - coordinate(a, e));
  if (e.vertical) return {e.bound, a.y + t * (b.y - a.y)};
  return {a.x + t * (b.x - a.x), e.bound};
}

}  // namespace

void ClipWindow::set(double x1, double y1, double x2, double y2) {
  active = true;
  minX = std::min(x1, x2);
  maxX = std::max(x1, x2);
  minY = std::min(y1, y2);
  maxY = std::max(y1, y2);
}

bool ClipWindow::contains(double x, double y) const {
  return !active || (x >= minX && x <= maxX && y >= minY && y <= maxY);
}

bool ClipWindow::clipLine(Point& a, Point& b) const {
  if (!active) return true;
  // Liang-Barsky: the part kept is a + t (b - a) for t from t0 to t1.
  double dx = b.x - a.x, dy = b.y - a.y;
  double t0 = 0, t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - minX, maxX - a.x, a.y - minY, maxY - a.y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;  // parallel to this edge and outside it
      continue;
    }
    double t = q[i] / p[i];
    if (p[i] < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
  }
  if (!(t0 <= t1)) return false;
  // Rounding may put a computed end a hair outside: it is held on the edge.
  auto at = [&](double t) {
    return Point{std::clamp(a.x + t * dx, minX, maxX), std::clamp(a.y + t * dy, minY, maxY)};
  };
  Point start = t0 > 0 ? at(t0) : a;
  Point end = t1 < 1 ? at(t1) : b;
  a = start;
  b = end;
  return true;
}

std::vector<Point> ClipWindow::clipPolygon(const std::vector<Point>& polygon) const {
  if (!active) return polygon;
  const Edge edges[4] = {{true, minX, 1}, {true, maxX, -1}, {false, minY, 1}, {false, maxY, -1}};
  std::vector<Point> current = polygon;
  std::vector<Point> next;
  for (const Edge& e : edges) {
    next.clear();
    for (std::size_t i = 0; i < current.size(); ++i) {
      const Point& a = current[i == 0 ? current.size() - 1 : i - 1];
      const Point& b = current[i];
      bool aIn = inside(a, e), bIn = inside(b, e);
      if (aIn != bIn) next.push_back(crossing(a, b, e));
      if (bIn) next.push_back(b);
    }
    current.swap(next);
    if (current.size() < 3) return {};
  }
  return current;
}

}  // namespace hpgl::plotpic
