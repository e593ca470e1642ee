// Arcs (AA, AR) and circles (CI), drawn as chords through drawTo.
#pragma once

#include "common/console.h"
#include "plotpic/drawing_store.h"
#include "plotpic/plot_state.h"

namespace hpgl::plotpic {

// AA (relative = false) and AR (relative = true).
void arcCommand(PlotScanner& scanner, PlotState& state, DrawingStore& store, Console& console, bool relative);
// CI around the current position.
void circleCommand(PlotScanner& scanner, PlotState& state, DrawingStore& store, Console& console);

}  // namespace hpgl::plotpic
