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
  if (store.vectors.size() >= store.maxVectors) raiseFailure(failure::kNotEnoughMemory);
  // Only what is drawn widens the box, so both ends are offered here: moves
  // do not widen it.
  store.extendBounds(state.position.x, state.position.y);
  store.extendBounds(state.target.x, state.target.y);
  store.appendVector(VectorEntry{state.position.x, state.position.y, state.target.x, state.target.y});
  ++state.nextVector;
  state.position = state.target;
  if (state.nextVector % kProgressDotInterval == 0) console.dot();
}

}  // namespace hpgl::plotpic
