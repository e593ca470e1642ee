// vectrim's options, fixed by the command line.
#pragma once

namespace hpgl::vectrim {

struct OptimizerOptions {
  bool eliminateDoubles = false;  // /D
  bool fastJoining = true;        // /S sets false
  bool ignorePens = false;        // /P
  float angleThreshold = 0.01f;   // /Mxx, degrees
  bool noJoining = false;         // /N
  bool chainOutput = false;       // /A
  bool travelOrder = false;       // /O: lines in a travel-saving order, as polylines
};

}  // namespace hpgl::vectrim
