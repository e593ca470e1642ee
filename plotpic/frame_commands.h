// The frame commands while reading: the scaling points P1 and P2 and the
// command that sets them (IP), user scaling (SC) and the rotation flag (RO).
#pragma once

#include "plotpic/drawing_store.h"
#include "plotpic/plot_state.h"

namespace hpgl::plotpic {

// P1 and P2 := the defaults for the present `rotated` flag.
void resetScalingPoints(PlotState& state);

// IP: new scaling points; with /I both widen the bounding box.
void scalingPointsCommand(PlotScanner& scanner, PlotState& state, DrawingStore& store);
// SC: user-scaling factors (no offset). A zero user range is failure 11.
void userScalingCommand(PlotScanner& scanner, PlotState& state);
// RO: only selects which default P1/P2 later resets use.
void rotationCommand(PlotScanner& scanner, PlotState& state);

}  // namespace hpgl::plotpic
