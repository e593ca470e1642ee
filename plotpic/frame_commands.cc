// The frame commands: see frame_commands.h.
#include "plotpic/frame_commands.h"

#include "common/failure.h"
#include "hpgl/plotter.h"

namespace hpgl::plotpic {

// `rotated` is looked at when this runs: RO leaves P1 and P2 alone, and the turned defaults appear
// with the next "IP;" or "SC;".
void resetScalingPoints(PlotState& state) {
  if (state.rotated) {
    state.p1 = {kTurnedDefaultP1.x, kTurnedDefaultP1.y};
    state.p2 = {kTurnedDefaultP2.x, kTurnedDefaultP2.y};
  } else {
    state.p1 = {kDefaultP1.x, kDefaultP1.y};
    state.p2 = {kDefaultP2.x, kDefaultP2.y};
  }
}

void scalingPointsCommand(PlotScanner& scanner, PlotState& state, DrawingStore& store) {
  // Taken before P1 is overwritten, because the two-parameter form needs the old size: P1 (0, 0)
  // and P2 (1000, 500) with IP100,200 give P2 (1100, 700).
  double sizeX = state.p2.x - state.p1.x;
  double sizeY = state.p2.y - state.p1.y;
  state.p1.x = scanner.readNumber();
  if (!scanner.hasMoreParameters()) {
    resetScalingPoints(state);
  } else {
    state.p1.y = scanner.readNumber();
    // P2x is read even when it turns out to be the last parameter; with two
    // parameters the frame moves and keeps its size.
    state.p2.x = scanner.readNumber();
    if (scanner.hasMoreParameters()) {
      state.p2.y = scanner.readNumber();
    } else {
      state.p2 = {state.p1.x + sizeX, state.p1.y + sizeY};
    }
  }
  if (state.useScalingPoints) {
    store.extendBounds(state.p1.x, state.p1.y);
    store.extendBounds(state.p2.x, state.p2.y);
  }
}

void userScalingCommand(PlotScanner& scanner, PlotState& state) {
  double xmin = scanner.readNumber();
  if (!scanner.hasMoreParameters()) {
    state.scaleX = state.scaleY = 1;
    state.scalingOffset = {0, 0};
    resetScalingPoints(state);
    return;
  }
  double xmax = scanner.readNumber();
  // The pair 0,0 leaves this axis as it was; an equal pair such as 5,5 reaches the zero divisor.
  // With P1.x 1000 and P2.x 9000, SC-50,50 gives the scale 8000 / 100 = 80 and the offset 1000 +
  // 50 x 80 = 5000, which puts xmin on P1.x: -50 x 80 + 5000 = 1000.
  if (xmin != 0 || xmax != 0) {
    state.scaleX = divideOrFail(state.p2.x - state.p1.x, xmax - xmin);
    state.scalingOffset.x = state.p1.x - xmin * state.scaleX;
  }
  double ymin = scanner.readNumber();
  double ymax = scanner.readNumber();
  if (ymin != 0 || ymax != 0) {
    state.scaleY = divideOrFail(state.p2.y - state.p1.y, ymax - ymin);
    state.scalingOffset.y = state.p1.y - ymin * state.scaleY;
  }
}

void rotationCommand(PlotScanner& scanner, PlotState& state) {
  state.rotated = false;
  double angle = scanner.readNumber();
  if (angle == 90) state.rotated = true;
}

}  // namespace hpgl::plotpic
