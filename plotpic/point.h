// A point of plotpic's drawing, in plotter units after user scaling.
#pragma once

namespace hpgl::plotpic {

struct Point {
  double x = 0, y = 0;
};

}  // namespace hpgl::plotpic
