// plotpic's two number formats: coordinateText for lengths and
// coordinates in plotter units (converted to picture units on the way) and
// sizeText for the unit length and the pen thicknesses. Both give two
// decimals.
#pragma once

#include <string>

namespace hpgl::plotpic {

// value x pictureScale x 100 rounded half to even, held as a float, written
// with two decimals and at least one digit before the point (0.05, 12.50).
std::string coordinateText(double value, double pictureScale);
void appendCoordinateText(std::string& out, double value, double pictureScale);

// value x 100 rounded to a float, its seven-digit text with a point before
// the last two characters (.10, 1.00, 10.00); values that do not give a
// whole number of two or more digits are written in plain decimal form with
// at least two decimals (.05, .125, 1.125).
std::string sizeText(float value);

}  // namespace hpgl::plotpic
