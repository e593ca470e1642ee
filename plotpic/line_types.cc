// Line types: see line_types.h.
#include "plotpic/line_types.h"

namespace hpgl::plotpic {

void lineTypeCommand(PlotScanner&, PlotState&) {}

void drawTo(PlotState& state, DrawingStore& store, Console& console) { storeVector(state, store, console); }

}  // namespace hpgl::plotpic
