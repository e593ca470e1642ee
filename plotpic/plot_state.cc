// storeVectorInGeneral, penLowered and endStroke: see plot_state.h.
#include "plotpic/plot_state.h"

#include <cmath>

#include "common/failure.h"
#include "hpgl/plotter.h"
#include "plotpic/line_types.h"

namespace hpgl::plotpic {
namespace {

// Stores the drawn part of a line, or a dot when start equals end.
void appendVector(PlotState& state, DrawingStore& store, Console& console, const Point& start, const Point& end) {
  // Only what is drawn widens the box, so both ends are offered here: moves
  // do not widen it.
  store.addVector(start.x, start.y, end.x, end.y);
  ++state.nextVector;
  if (state.nextVector % kProgressDotInterval == 0) console.dot();
}

// The position may become a dot: not outside the IW window, and not at an
// undefined or infinite place, where nothing can be drawn. A stroke's dots
// count towards the store's limit while they are collected: a patterned
// polyline can make one at every vertex.
void dotCandidate(PlotState& state, const DrawingStore& store) {
  const Point& at = state.position;
  if (std::isfinite(at.x) && std::isfinite(at.y) && drawingWindow(state).contains(at.x, at.y)) {
    if (store.full(state.strokeDots.size())) raiseFailure(failure::kNotEnoughMemory);
    state.strokeDots.addZeroLength(at);
  }
}

}  // namespace

void storeVectorInGeneral(PlotState& state, DrawingStore& store, Console& console) {
  if (state.target.x == state.position.x && state.target.y == state.position.y) {
    ++state.zeroLengthCount;
    dotCandidate(state, store);
    return;
  }
  state.strokeDots.addPiece(state.position, state.target);
  // Only the part inside the IW window is drawn; the pen still goes on to
  // the target.
  if (store.full()) raiseFailure(failure::kNotEnoughMemory);
  Point start = state.position, end = state.target;
  if (drawingWindow(state).clipLine(start, end)) {
    appendVector(state, store, console, start, end);
  } else {
    ++store.clippedVectors;
  }
  state.position = state.target;
}

void penLowered(PlotState& state, const DrawingStore& store) {
  if (state.polygon.recording() || !patternPenDown(state)) return;
  dotCandidate(state, store);
}

void endStroke(PlotState& state, DrawingStore& store, Console& console) {
  state.strokeDots.endStroke([&](const Point& at) {
    if (store.full()) raiseFailure(failure::kNotEnoughMemory);
    appendVector(state, store, console, at, at);
  });
}

}  // namespace hpgl::plotpic
