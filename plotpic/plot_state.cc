// storeVectorInGeneral, penLowered and endStroke: see plot_state.h.
#include "plotpic/plot_state.h"

#include <cmath>

#include "common/failure.h"
#include "hpgl/plotter.h"
#include "plotpic/line_types.h"

namespace hpgl::plotpic {
namespace {

// Stores the drawn part of a line, or a dot when start equals end.
template <typename Store, typename Progress>
void appendVector(PlotState& state, Store& store, Progress& console, const Point& start, const Point& end) {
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
template <typename Store>
void dotCandidate(PlotState& state, const Store& store) {
  const Point& at = state.position;
  if (std::isfinite(at.x) && std::isfinite(at.y) && drawingWindow(state).contains(at.x, at.y)) {
    if (store.full(state.strokeDots.size())) raiseFailure(failure::kNotEnoughMemory);
    state.strokeDots.addZeroLength(at);
  }
}

}  // namespace

template <typename Store, typename Progress>
void storeVectorInGeneral(PlotState& state, Store& store, Progress& console) {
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

template <typename Store>
void penLowered(PlotState& state, const Store& store) {
  if (state.polygon.recording() || !patternPenDown(state)) return;
  dotCandidate(state, store);
}

template <typename Store, typename Progress>
void endStroke(PlotState& state, Store& store, Progress& console) {
  state.strokeDots.endStroke([&](const Point& at) {
    if (store.full()) raiseFailure(failure::kNotEnoughMemory);
    appendVector(state, store, console, at, at);
  });
}

template void storeVectorInGeneral(PlotState&, DrawingStore&, Console&);
template void storeVectorInGeneral(PlotState&, PieceStore&, NoProgress&);
template void penLowered(PlotState&, const DrawingStore&);
template void penLowered(PlotState&, const PieceStore&);
template void endStroke(PlotState&, DrawingStore&, Console&);
template void endStroke(PlotState&, PieceStore&, NoProgress&);

}  // namespace hpgl::plotpic
