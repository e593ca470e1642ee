// plotpic's run settings, fixed by the command line.
#pragma once

#include <array>
#include <string>

#include "hpgl/plotter.h"

namespace hpgl::plotpic {

// The picture's width and height in mm when /W and /H do not set them.
inline constexpr float kDefaultPictureSize = 135.0f;

struct ConverterSettings {
  std::string inputName;
  std::string outputName;
  bool oldFontNames = false;      // /L
  bool useScalingPoints = false;  // /I
  int rotation = 0;               // /R, /R+ = 1; /R- = -1
  bool turnLabels = false;        // /T: labels as boxes turned to their angle
  float pictureWidth = kDefaultPictureSize;   // /W, mm
  float pictureHeight = kDefaultPictureSize;  // /H, mm
  float unitLength = 1.0f;        // /U, mm
  // Line thickness in points of pens 1..6 (entry 0 unused); /P.
  std::array<float, kPenCount + 1> penThickness = [] {
    std::array<float, kPenCount + 1> thickness;
    thickness.fill(0.1f);
    return thickness;
  }();
};

}  // namespace hpgl::plotpic
