// Facts of the plotter that both programs assume: its pens, its default
// scaling points, and how often a long phase prints a progress dot.
#pragma once

namespace hpgl {

// Pens 1 to kPenCount; a selection of any other pen is not carried out.
inline constexpr int kPenCount = 6;

// A corner of the plotter's frame, in plotter units.
struct FramePoint {
  int x, y;
};

// P1 and P2 after IN and after IP without parameters.
inline constexpr FramePoint kDefaultP1{603, 521};
inline constexpr FramePoint kDefaultP2{10603, 7721};
// The same for the page turned by RO90 or RO270.
inline constexpr FramePoint kTurnedDefaultP1{0, 610};
inline constexpr FramePoint kTurnedDefaultP2{7200, 10610};

// One plotter unit in centimetres (SI sizes are given in centimetres).
inline constexpr double kCentimetresPerPlotterUnit = 0.002488;

// A label's characters stand this many character widths apart, and the
// character cells that CP and the pen's advance count are as wide.
inline constexpr double kCharacterPitch = 1.5;

// Long phases print one progress dot per this many lines or vectors.
inline constexpr int kProgressDotInterval = 50;

}  // namespace hpgl
