// The pen as the point lists see it: where it stands, whether pairs are
// relative, whether it is up, and whether the next pair must move because a
// command (SP, LB, CI, IN, a pen change) left the pen where a line must not
// start from. Each interpreter owns one and hands it to the point-list
// readers (point_list.h, encoded_polyline.h).
#pragma once

#include <cstdint>

#include "hpgl/scanner.h"

namespace hpgl {

template <typename PointType>
struct PenState {
  using Point = PointType;

  Point position{};
  bool relativeMode = false;
  // Lasts until PD or a drawing pair of PE: every pair moves while it holds.
  bool penUp = true;
  // Lasts for one pair.
  bool movePending = true;

  bool nextPairMoves() const { return penUp || movePending; }

  // IN and the start of reading; the position stays.
  void initialize() {
    relativeMode = false;
    penUp = true;
    movePending = true;
  }

  // The state PA, PR, PU and PD set before their pairs.
  void startPointList(std::uint16_t command) {
    switch (command) {
      case mnemonic("PA"):
        relativeMode = false;
        break;
      case mnemonic("PR"):
        relativeMode = true;
        break;
      case mnemonic("PU"):
        penUp = true;
        break;
      case mnemonic("PD"):
        penUp = false;
        movePending = false;
        break;
      default:
        break;
    }
  }
};

}  // namespace hpgl
