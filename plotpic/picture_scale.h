// After reading: the optional quarter turn of the whole drawing and the
// scale that maps plotter units onto a picture of the requested size.
#pragma once

#include "common/console.h"
#include "plotpic/converter_settings.h"
#include "plotpic/drawing_store.h"
#include "plotpic/picture_geometry.h"
#include "plotpic/plot_state.h"

namespace hpgl::plotpic {

// Rotation 1 maps (x, y) to (-y, x), a turn by +90 degrees; any other value
// maps it to (y, -x), -90 degrees.
Point quarterTurn(double x, double y, int rotation);

// After reading: turns labels, box and vectors when settings.rotation is set
// (with its console lines and dots), reduces the box to its extents, chooses
// the picture scale and prints the "width x height: " line.
PictureGeometry rotateAndScale(DrawingStore& store, long nextVector, const ConverterSettings& settings,
                               Console& console);

}  // namespace hpgl::plotpic
