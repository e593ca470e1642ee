// Fills: the fill type (FT) and the filling of an area, which FP, RA, RR and
// WG share. Solid types become one fill entry of the drawing store; hatched
// types become their hatch lines, stored as vectors. Both are cut to the IW
// window.
#pragma once

#include <vector>

#include "common/console.h"
#include "plotpic/drawing_store.h"
#include "plotpic/plot_state.h"

namespace hpgl::plotpic {

// FT: type; more: spacing (user units along x); more: angle (degrees).
// Types 3 (parallel hatching) and 4 (cross-hatching) keep their spacing and
// angle; every other accepted type fills solid.
void fillTypeCommand(PlotScanner& scanner, PlotState& state);

// Fills the area of the closed subpolygons (each closed from its last point
// to its first) with the current fill type, by the even-odd rule or, with
// nonZero, by the non-zero winding rule. The pen does not move.
void fillArea(const std::vector<std::vector<Point>>& subpolygons, bool nonZero, PlotState& state,
              DrawingStore& store, Console& console);

}  // namespace hpgl::plotpic
