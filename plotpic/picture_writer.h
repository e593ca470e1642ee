// The picture writer: turns the drawing store, after the quarter turn and
// the choice of the scale, into the LaTeX picture file.
#pragma once

#include "common/console.h"
#include "common/platform.h"
#include "plotpic/converter_settings.h"
#include "plotpic/drawing_store.h"

namespace hpgl::plotpic {

// The geometry after rotateAndScale: lower-left corner, extents (width and
// height in plotter units) and the scale in picture units per plotter unit.
struct PictureGeometry {
  double minX = 0, minY = 0;
  double extentX = 0, extentY = 0;
  double pictureScale = 0;
};

// Writes the whole file into `out` (already open); prints the label
// warnings and the progress dots on the console.
void writePicture(const DrawingStore& store, const PictureGeometry& geometry, const ConverterSettings& settings,
                  long nextVector, OutputFile& out, Console& console);

}  // namespace hpgl::plotpic
