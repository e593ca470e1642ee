// plotpic's reading pass: the HPGL input, command by command, into the
// drawing store - vectors (through drawTo, so already cut by the line type),
// label lines, pen changes - and the bounding box of what the plot draws.
#pragma once

#include <string_view>

#include "common/console.h"
#include "plotpic/drawing_store.h"
#include "plotpic/plot_state.h"
#include "plotpic/stroke_walker.h"

namespace hpgl::plotpic {

// Reads the whole input. `state` enters with its run values (useScalingPoints,
// zeroLengthCount); everything else is set at the start of the pass. Prints
// the reading dots on the console.
void interpretHpgl(std::string_view input, PlotState& state, DrawingStore& store, Console& console);
// The same with the stroke walker's settings given (the tests force it).
void interpretHpgl(std::string_view input, PlotState& state, DrawingStore& store, Console& console,
                   const StrokeWalkerSettings& walking);

}  // namespace hpgl::plotpic
