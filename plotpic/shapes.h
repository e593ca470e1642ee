// Rectangles and wedges: EA and ER draw a rectangle's edges, RA and RR fill
// it, EW draws a wedge's outline and WG fills the wedge. The edges take the
// current line type, the fills the current fill type; the pen stays where
// it was. In polygon mode they do nothing.
#pragma once

#include "common/console.h"
#include "plotpic/drawing_store.h"
#include "plotpic/plot_state.h"

namespace hpgl::plotpic {

// EA and ER (relative): the rectangle between the pen and the corner x, y.
void edgeRectangleCommand(PlotScanner& scanner, PlotState& state, DrawingStore& store, Console& console,
                          bool relative);
// RA and RR (relative): the same rectangle filled.
void fillRectangleCommand(PlotScanner& scanner, PlotState& state, DrawingStore& store, Console& console,
                          bool relative);
// EW (filled = false) and WG (filled = true): radius, start angle, sweep
// angle; more: chord angle. The wedge's centre is the pen.
void wedgeCommand(PlotScanner& scanner, PlotState& state, DrawingStore& store, Console& console, bool filled);

}  // namespace hpgl::plotpic
