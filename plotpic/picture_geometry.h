// Where the picture lies: what the quarter turn and the choice of the scale
// hand to the picture writer.
#pragma once

namespace hpgl::plotpic {

// Lower-left corner, extents (width and height in plotter units) and the
// scale in picture units per plotter unit.
struct PictureGeometry {
  double minX = 0, minY = 0;
  double extentX = 0, extentY = 0;
  double pictureScale = 0;
};

}  // namespace hpgl::plotpic
