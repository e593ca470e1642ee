// What the double-line step learns of every line and the first per-pen
// pass would work out again: its gradient and the numbers of its end points
// (as the end-point index numbers them), by slot. The step hands them on
// only while the slots hold the same lines.
#pragma once

#include <vector>

namespace hpgl::vectrim {

struct PointPair {
  int start, end;
};

struct LineFacts {
  std::vector<float> gradient;      // by slot, entry 0 unused
  std::vector<PointPair> points;    // by slot, entry 0 unused
  int pointCount = 0;               // the numbers are 0..pointCount - 1
  bool known() const { return !gradient.empty(); }
  void forget() {
    std::vector<float>().swap(gradient);
    std::vector<PointPair>().swap(points);
  }
};

}  // namespace hpgl::vectrim
