// storeVector: see plot_state.h.
#include "plotpic/plot_state.h"

#include "common/failure.h"
#include "hpgl/plotter.h"

namespace hpgl::plotpic {

void storeVector(PlotState& state, DrawingStore& store, Console& console) {
  if (state.target.x == state.position.x && state.target.y == state.position.y) {
    ++state.zeroLengthCount;
    return;
  }
  // Only the part inside the IW window is drawn; the pen still goes on to
  // the target.
  if (store.full()) raiseFailure(failure::kNotEnoughMemory);
  Point start = state.position, end = state.target;
  if (!drawingWindow(state).clipLine(start, end)) {
    ++store.clippedVectors;
    state.position = state.target;
    return;
  }
  // Only what is drawn widens the box, so both ends are offered here: moves
  // do not widen it.
  store.extendBounds(start.x, start.y);
  store.extendBounds(end.x, end.y);
  store.appendVector(VectorEntry{start.x, start.y, end.x, end.y});
  ++state.nextVector;
  state.position = state.target;
  if (state.nextVector % kProgressDotInterval == 0) console.dot();
}

}  // namespace hpgl::plotpic
