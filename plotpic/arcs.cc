// Arcs and circles: see arcs.h.
#include "plotpic/arcs.h"

namespace hpgl::plotpic {

void arcCommand(PlotScanner&, PlotState&, DrawingStore&, Console&, bool) {}
void circleCommand(PlotScanner&, PlotState&, DrawingStore&, Console&) {}

}  // namespace hpgl::plotpic
