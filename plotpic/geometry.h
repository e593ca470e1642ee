// The converter's geometry: the scaling points P1 and P2 and the commands
// that set them (IP), user scaling (SC), the rotation flag (RO), and, after
// reading, the optional quarter turn of the whole drawing and the scale that
// maps plotter units onto a picture of the requested size.
#pragma once

#include "common/console.h"
#include "plotpic/converter_settings.h"
#include "plotpic/drawing_store.h"
#include "plotpic/picture_writer.h"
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

// Rotation 1 maps (x, y) to (-y, x), a turn by +90 degrees; any other value
// maps it to (y, -x), -90 degrees.
Point quarterTurn(double x, double y, int rotation);

// After reading: turns labels, box and vectors when settings.rotation is set
// (with its console lines and dots), reduces the box to its extents, chooses
// the picture scale and prints the "width x height: " line.
PictureGeometry rotateAndScale(DrawingStore& store, long nextVector, const ConverterSettings& settings,
                               Console& console);

}  // namespace hpgl::plotpic
