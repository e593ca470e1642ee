// plotpic's plotting state while reading, and storeVector, the only
// way vectors enter the drawing store.
#pragma once

#include <cmath>

#include "common/console.h"
#include "hpgl/ignored_commands.h"
#include "hpgl/pen_state.h"
#include "hpgl/plotter.h"
#include "hpgl/scanner.h"
#include "plotpic/clip_window.h"
#include "hpgl/stroke_dots.h"
#include "plotpic/drawing_store.h"
#include "plotpic/polygon.h"

namespace hpgl::plotpic {

using PlotScanner = HpglScanner<double>;

// Spacing (plotter units, 0: 1 % of the P1-P2 diagonal) and angle
// (degrees) of a hatched fill type.
struct HatchStyle {
  double spacing = 0;
  double angle = 0;
};

// The pen state (position, relative mode, pen up, move pending) is the part
// that the point-list readers see.
struct PlotState : PenState<Point> {
  Point target;
  double scaleX = 1, scaleY = 1;
  Point p1{kDefaultP1.x, kDefaultP1.y};
  Point p2{kDefaultP2.x, kDefaultP2.y};
  bool rotated = false;
  float charWidth = 75, charHeight = 108;
  int direction = 10;  // 10, 1, 0, -1: the nearest axis of the label direction
  // The label direction (DI, DR) as a unit vector and in degrees.
  Point labelRun{1, 0};
  double labelAngle = 0;
  int labelOrigin = 1;            // LO
  bool terminatorPrinted = true;  // DT's mode
  bool turnLabels = false;        // /T: labels run at their true angle
  float tickUp = 0.005f, tickDown = 0.005f;
  int lineType = -1;  // -1 solid, 0..6 patterned
  float patternLength = 0;
  float patternPhase = 0;
  bool firstPenPending = true;
  long nextVector = 2;
  long zeroLengthCount = 0;
  // The commands of the file that are not carried out.
  IgnoredCommands ignoredCommands;
  // The zero-length pieces and real pieces of the stroke being drawn.
  StrokeDots<Point> strokeDots;
  bool useScalingPoints = false;
  // Where a plotter puts the user origin under SC: plotpic's
  // coordinates leave this offset out, the IW window (in plotter units) takes
  // it into account.
  Point scalingOffset;
  int fillType = 1;     // FT: 3 and 4 hatch, every other type is solid
  HatchStyle hatch[2];  // of fill types 3 and 4
  ClipWindow window;    // IW
  char symbol = 0;      // SM: drawn at every point of a point list; 0 is off
  PolygonBuffer polygon;
};

// The diagonal of the frame from P1 to P2, in plotter units.
inline double frameDiagonal(const PlotState& state) {
  double dx = state.p2.x - state.p1.x;
  double dy = state.p2.y - state.p1.y;
  return std::sqrt(dx * dx + dy * dy);
}

// The IW window in plotpic's coordinates.
inline ClipWindow drawingWindow(const PlotState& state) { return state.window.movedBy(state.scalingOffset); }

// readNumber times the factor (coordinates and the circle radius).
inline double readScaled(PlotScanner& scanner, double factor) { return scanner.readNumber() * factor; }

// The drawing functions below are templates over the store that takes the
// vectors and what counts them on the console: the DrawingStore and the
// Console, or the PieceStore and NoProgress of a stroke walked apart
// (stroke_walker.h). Both are instantiated in plot_state.cc.
struct NoProgress {
  void dot() {}
};

// Records the line from position to target: a zero-length line counts and
// may become a dot when the stroke ends; otherwise its part inside the IW
// window, if any, is stored: both its ends widen the bounding box, it gets
// the number nextVector, and a progress dot is printed when nextVector
// reaches a multiple of 50. Position becomes target.
template <typename Store, typename Progress>
void storeVectorInGeneral(PlotState& state, Store& store, Progress& console);

// The case of nearly every line, inline: a line of some length and no IW
// window.
template <typename Store, typename Progress>
inline void storeVector(PlotState& state, Store& store, Progress& console) {
  const Point& from = state.position;
  const Point& to = state.target;
  if (state.window.active || (to.x == from.x && to.y == from.y) || store.full()) {
    storeVectorInGeneral(state, store, console);
    return;
  }
  state.strokeDots.addPiece(from, to);
  store.addVector(from.x, from.y, to.x, to.y);
  ++state.nextVector;
  if (state.nextVector % kProgressDotInterval == 0) console.dot();
  state.position = state.target;
}

// PD put the pen down at the position: the point may become a dot, where
// the line pattern has the pen down and inside the IW window. It is no
// line of length zero.
template <typename Store>
void penLowered(PlotState& state, const Store& store);

// Ends the stroke (before a move, a pen change, a label, IN and the end of
// reading): its dots are stored as vectors whose ends are equal, numbered
// and counted like every vector; each widens the bounding box.
template <typename Store, typename Progress>
void endStroke(PlotState& state, Store& store, Progress& console);

}  // namespace hpgl::plotpic
