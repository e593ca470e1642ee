// The converter's run settings, fixed by the command line.
#pragma once

#include <array>
#include <string>

namespace hpgl::plotpic {

struct ConverterSettings {
  std::string inputName;
  std::string outputName;
  bool oldFontNames = false;      // /L
  bool useScalingPoints = false;  // /I
  int rotation = 0;               // /R, /R+ = 1; /R- = -1
  float pictureWidth = 135.0f;    // /W, mm
  float pictureHeight = 135.0f;   // /H, mm
  float unitLength = 1.0f;        // /U, mm
  // Line thickness in points of pens 1..6 (entry 0 unused); /P.
  std::array<float, 7> penThickness{0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f};
};

}  // namespace hpgl::plotpic
