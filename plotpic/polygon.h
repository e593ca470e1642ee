// The polygon buffer of polygon mode (PM): while it records, the point
// lists, arcs and circles add edges to it instead of drawing. FP fills the
// recorded polygon, EP draws its pen-down edges.
#pragma once

#include <vector>

#include "plotpic/drawing_store.h"

namespace hpgl::plotpic {

// A run of edges from points[0]; drawn[i] tells whether the edge into
// points[i] was made with the pen down (drawn[0] is unused). For a fill the
// subpolygon is closed from its last point to its first.
struct Subpolygon {
  std::vector<Point> points;
  std::vector<bool> drawn;
};

class PolygonBuffer {
 public:
  bool recording() const { return recording_; }
  const std::vector<Subpolygon>& subpolygons() const { return subpolygons_; }

  // PM0: empties the buffer and starts recording; the next edge starts at
  // the pen's position.
  void start();
  // PM2: closes the last subpolygon and stops recording; the buffer stays
  // for FP and EP.
  void finish(bool penDown);
  // PM1 (and the end of a circle): the subpolygon ends; with penDown its
  // closing edge is drawn by EP. The next edge starts a new one.
  void closeSubpolygon(bool penDown);
  // A pen-up move to p ends the subpolygon; the next edge starts at p.
  void moveTo(Point p);
  // An edge from `from` (the pen's position) to `to`.
  void lineTo(Point from, Point to, bool penDown);
  // IN: empty and not recording.
  void clear();

 private:
  std::vector<Subpolygon> subpolygons_;
  bool recording_ = false;
  bool open_ = false;  // the last subpolygon takes further edges
};

}  // namespace hpgl::plotpic
