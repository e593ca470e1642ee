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

// True when the line pattern has the pen down at the position: always for
// solid lines and line type 0 (a dot at the start of every line), else in
// the pen-down element in which patternPhase lies (an element's end
// belongs to it).
bool patternPenDown(const PlotState& state);

// Draws from state.position to state.target with the current line type and
// leaves position at (or within rounding of) target. In polygon mode the
// line is an edge of the polygon instead. Store and Progress as for
// storeVector (plot_state.h); instantiated for both kinds in line_types.cc.
template <typename Store, typename Progress>
void drawEdgeOrPattern(PlotState& state, Store& store, Progress& console);
template <typename Store, typename Progress>
inline void drawTo(PlotState& state, Store& store, Progress& console) {
  if (!state.polygon.recording() && (state.lineType < 0 || state.lineType > 6)) {
    storeVector(state, store, console);
  } else {
    drawEdgeOrPattern(state, store, console);
  }
}

}  // namespace hpgl::plotpic
