// Labels: one \put line per label entry, holding the text in a \makebox
// (horizontal labels) or in a narrow \parbox with one character per line,
// or, with /T, in a box turned to the label's true angle; in a font size
// chosen from a fixed ladder by the character height. The text is escaped
// for TeX (label_text.h).
#pragma once

#include <string>

#include "common/console.h"
#include "common/platform.h"
#include "plotpic/converter_settings.h"
#include "plotpic/drawing_store.h"
#include "plotpic/picture_writer.h"

namespace hpgl::plotpic {

// Writes the line of one label entry; for the outer steps of the font
// ladder, begins a new console line with a warning (left without line end).
void writeLabel(const LabelEntry& label, const PictureGeometry& geometry, const ConverterSettings& settings,
                OutputFile& out, Console& console);

// Step 1 to 11 of the font ladder for a character height in picture units.
int fontStep(double charHeight);

// The box width in picture units: characters as read, pitch 1.5 character
// widths, computed with a 64-bit mantissa and rounded once.
double boxWidth(const LabelEntry& label, double pictureScale);

// The box width as written: 15 significant digits in fixed-point form,
// trailing zeros dropped, no zero before the point (5, 3.375, .5, -1).
std::string boxWidthText(double width);

// With /T, a label that does not run left to right on the page is set as
// one box turned by turnedAngle: the label's angle plus the quarter turn of
// /R, in (-180, 180] degrees.
bool turnedForm(const LabelEntry& label, const ConverterSettings& settings);
double turnedAngle(const LabelEntry& label, const ConverterSettings& settings);

}  // namespace hpgl::plotpic
