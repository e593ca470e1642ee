// The picture writer: turns the drawing store, after the quarter turn and
// the choice of the scale, into the LaTeX picture file - a header, the unit
// length, the line thickness, then one \put line per label and, in drawing
// order, one \emline line per vector, the thickness lines of pen changes and
// one \polyfill line per subpolygon of a solid fill, inside a picture
// environment.
#pragma once

#include <string>

#include "common/console.h"
#include "common/platform.h"
#include "plotpic/converter_settings.h"
#include "plotpic/drawing_store.h"
#include "plotpic/picture_geometry.h"

namespace hpgl::plotpic {

// Writes the whole file into `out` (already open) and closes it; prints
// the label warnings and the progress dots on the console. The header
// carries the current date and time.
void writePicture(const DrawingStore& store, const PictureGeometry& geometry, const ConverterSettings& settings,
                  long nextVector, OutputFile& out, Console& console);
// The same with a given time for the header.
void writePicture(const DrawingStore& store, const PictureGeometry& geometry, const ConverterSettings& settings,
                  long nextVector, OutputFile& out, Console& console, const LocalTime& now);

// "MM-DD-YYYY, HH:MM:SS", rounded to the nearest second; the carry goes into
// minutes and hours, so that 23:59:59.50 reads 24:00:00.
std::string headerTimeText(const LocalTime& now);

}  // namespace hpgl::plotpic
