// Line types: the dash-pattern table, the LT command and drawTo, the
// interpreter's single way of drawing a line. Patterned lines are cut into
// dashes and dots whose phase runs on from line to line.
#pragma once

#include "common/console.h"
#include "plotpic/drawing_store.h"
#include "plotpic/plot_state.h"

namespace hpgl::plotpic {

// LT: the one character after "LT", optionally a pattern length.
void lineTypeCommand(PlotScanner& scanner, PlotState& state);

// Draws from state.position to state.target with the current line type and
// leaves position at (or within rounding of) target. In polygon mode the
// line is an edge of the polygon instead.
void drawTo(PlotState& state, DrawingStore& store, Console& console);

}  // namespace hpgl::plotpic
