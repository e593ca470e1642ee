// The label commands of the reading pass: LB, DI and DR, CP, LO and DT.
// Labels land where a plotter puts them: a label line starts at the pen,
// moved by its label origin (LO) and by the blanks that lead its text, and
// leaves the pen at the start of the next character cell. The direction
// along which labels run is the nearest axis of DI/DR's vector (the four
// direction codes), or with /T the vector itself.
#pragma once

#include <cstddef>
#include <string>

#include "plotpic/drawing_store.h"
#include "plotpic/plot_state.h"

namespace hpgl::plotpic {

// The label settings that DF (and so IN) restores: direction 10, LO1, a
// terminator that is printed.
void resetLabelSettings(PlotState& state);

// LB, with `current` holding the blank that the label reader puts before
// the text: one entry per line of text.
void readLabel(PlotScanner& scanner, PlotState& state, DrawingStore& store);

// Stores one line of label text (without its leading blanks) whose line
// starts at `lineStart`; `fileBlanks` blanks of the file led it. The entry
// starts where label origin `origin` (1 to 9, 11 to 19) puts it, widens the
// bounding box with its box, and the result is the start of the character
// cell after it. A centred symbol is placeLabelLine(state, store, "*", 0,
// position, 5).
Point placeLabelLine(PlotState& state, DrawingStore& store, std::string text, std::size_t fileBlanks,
                     Point lineStart, int origin);

// DI and DR: the direction (run, rise).
void labelDirectionCommand(PlotScanner& scanner, PlotState& state);
// CP: a move by character cells.
void characterMoveCommand(PlotScanner& scanner, PlotState& state);
// LO: the label origin of later labels.
void labelOriginCommand(PlotScanner& scanner, PlotState& state);
// DT: the label terminator and, after a comma, whether it is printed.
void labelTerminatorCommand(PlotScanner& scanner, PlotState& state);

// The unit vector along which labels run.
Point labelAlong(const PlotState& state);

}  // namespace hpgl::plotpic
