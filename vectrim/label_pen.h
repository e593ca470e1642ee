// Where labels leave the pen. A plotter draws a label from the pen and
// leaves the pen at the start of the next character cell, and CP moves it
// by character cells; vectrim follows it there, so that a relative move or
// a line started from the pen after a label starts where the plotter's pen
// is. It keeps what decides the cells: the character size (SI, SR, the
// relative default of IN and DF), the direction (DI, DR), the label origin
// (LO), whether the terminator is printed (DT's mode), and the scaling
// points and user scaling, since vectrim's positions are in user units
// (which also lets an arc's end be rounded to plotter units).
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "hpgl/plotter.h"

namespace hpgl::vectrim {

class LabelPen {
 public:
  struct Vector {
    double x, y;
  };

  // IN and DF: the relative default size, left to right, origin 1, a
  // printed terminator; IN also turns user scaling off.
  void resetLabels();
  void scalingPoints(Vector p1, Vector p2);
  // SC with its four values, or none for SC;.
  void userScaling(std::optional<std::vector<double>> limits);

  // SI (`absolute`, centimetres) and SR (percent of P2 - P1, taken when it
  // comes), with their parameters; fewer than two give the relative
  // default size.
  void characterSize(bool absolute, const std::vector<double>& parameters);
  // DI (`relative` false) and DR (percent of P2 - P1): the direction of
  // the vector (run, rise); fewer than two parameters give left to right.
  void direction(bool relative, const std::vector<double>& parameters);
  // LO with its parameters; none (LO;) is origin 1.
  void labelOrigin(const std::vector<double>& parameters);
  void terminatorPrinted(bool printed) { terminatorPrinted_ = printed; }

  // The user-unit offset from a label's start to where it leaves the pen:
  // `text` is the label as read, its terminator last.
  Vector labelAdvance(std::string_view text, char terminator) const;
  // CP by character cells: spaces along the labels, lines across them,
  // upwards for positive lines.
  Vector characterMove(double spaces, double lines) const;

  // A user-unit point moved to the nearest whole plotter unit (to the
  // nearest whole unit, halves to even, without user scaling).
  Vector onPlotterUnits(Vector user) const;

 private:
  void relativeDefaultSize();
  Vector along() const;
  // A plotter-unit offset in user units.
  Vector inUserUnits(Vector plotter) const;
  // The offset from a line's start to where it leaves the pen.
  Vector lineAdvance(std::string_view line) const;

  Vector p1_{kDefaultP1.x, kDefaultP1.y}, p2_{kDefaultP2.x, kDefaultP2.y};
  std::optional<std::vector<double>> userLimits_;
  // In plotter units: 0.75 and 1.5 % of the default scaling points.
  double charWidth_ = 75, charHeight_ = 108;
  bool relativeDirection_ = false;
  double run_ = 1, rise_ = 0;
  int origin_ = 1;
  bool terminatorPrinted_ = true;
};

}  // namespace hpgl::vectrim
