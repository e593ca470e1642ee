// Where labels leave the pen: see label_pen.h. The rules are the
// same as plotpic's (label_commands.cc), in user units.
#include "vectrim/label_pen.h"

#include <cmath>
#include <string>
#include <utility>

#include "common/rounding.h"
#include "hpgl/label_characters.h"

namespace hpgl::vectrim {
namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';

}  // namespace

void LabelPen::resetLabels() {
  relativeDefaultSize();
  relativeDirection_ = false;
  run_ = 1;
  rise_ = 0;
  origin_ = 1;
  terminatorPrinted_ = true;
}

void LabelPen::scalingPoints(Vector p1, Vector p2) {
  p1_ = p1;
  p2_ = p2;
}

void LabelPen::userScaling(std::optional<std::vector<double>> limits) { userLimits_ = std::move(limits); }

void LabelPen::relativeDefaultSize() { characterSize(false, {0.75, 1.5}); }

void LabelPen::characterSize(bool absolute, const std::vector<double>& parameters) {
  if (parameters.size() < 2) {
    relativeDefaultSize();
    return;
  }
  // A height of 0 changes nothing. A relative size is taken of the scaling
  // points in force, as plotpic takes it.
  const double width = parameters[0], height = parameters[1];
  if (height == 0) return;
  charWidth_ = static_cast<double>(toFloat(absolute ? width / kCentimetresPerPlotterUnit : (p2_.x - p1_.x) * width / 100));
  charHeight_ = static_cast<double>(toFloat(absolute ? height / kCentimetresPerPlotterUnit : (p2_.y - p1_.y) * height / 100));
}

void LabelPen::direction(bool relative, const std::vector<double>& parameters) {
  relativeDirection_ = relative;
  run_ = parameters.size() < 2 ? 1 : parameters[0];
  rise_ = parameters.size() < 2 ? 0 : parameters[1];
}

void LabelPen::labelOrigin(const std::vector<double>& parameters) {
  if (parameters.empty()) {
    origin_ = 1;
    return;
  }
  double origin = parameters[0];
  if (origin == std::floor(origin) && ((origin >= 1 && origin <= 9) || (origin >= 11 && origin <= 19)))
    origin_ = static_cast<int>(origin);
}

LabelPen::Vector LabelPen::along() const {
  // DR's vector is in percent of the scaling rectangle.
  double x = relativeDirection_ ? run_ * (p2_.x - p1_.x) : run_;
  double y = relativeDirection_ ? rise_ * (p2_.y - p1_.y) : rise_;
  double length = std::hypot(x, y);
  if (!(length > 0) || !std::isfinite(length)) return {1, 0};
  return {x / length, y / length};
}

LabelPen::Vector LabelPen::inUserUnits(Vector plotter) const {
  if (!userLimits_) return plotter;
  const std::vector<double>& l = *userLimits_;
  auto factor = [](double userSpan, double plotterSpan) {
    double f = userSpan / plotterSpan;
    return std::isfinite(f) ? f : 0.0;
  };
  // SC xmin, xmax, ymin, ymax; an axis whose limits are both 0 stays
  // unscaled.
  double fx = l[0] == 0 && l[1] == 0 ? 1 : factor(l[1] - l[0], p2_.x - p1_.x);
  double fy = l[2] == 0 && l[3] == 0 ? 1 : factor(l[3] - l[2], p2_.y - p1_.y);
  return {plotter.x * fx, plotter.y * fy};
}

LabelPen::Vector LabelPen::lineAdvance(std::string_view line) const {
  const double cells = static_cast<double>(characterCount(line)) * charWidth_ * kCharacterPitch;
  const Vector u = along();
  // The line's cells are placed left of, centred on or right of the pen
  // (LO's a); the pen goes on from their end at its own height: a line
  // placed above or below the pen, or half a cell away from it, does not
  // move it.
  const int m = origin_ > 10 ? origin_ - 10 : origin_;
  const int a = (m - 1) / 3;
  const double alongBy = cells - a * cells / 2;
  return {alongBy * u.x, alongBy * u.y};
}

LabelPen::Vector LabelPen::labelAdvance(std::string_view text, char terminator) const {
  if (!text.empty()) text.remove_suffix(1);
  const Vector u = along();
  const Vector n{-u.y, u.x};
  const double lineSpacing = 2.0 * charHeight_;
  // As on a plotter: a carriage return takes the pen back to the start of
  // its line, a line feed one line (two character heights) down across the
  // direction; the characters between them advance it cell by cell.
  Vector lineStart{0, 0};
  Vector pen{0, 0};
  std::string characters;
  auto advance = [&] {
    if (characters.empty()) return;
    Vector by = lineAdvance(characters);
    pen = {pen.x + by.x, pen.y + by.y};
    characters.clear();
  };
  for (char c : text) {
    if (c == kCarriageReturn) {
      characters.clear();
      pen = lineStart;
    } else if (c == kLineFeed) {
      advance();
      lineStart = {lineStart.x - lineSpacing * n.x, lineStart.y - lineSpacing * n.y};
      pen = {pen.x - lineSpacing * n.x, pen.y - lineSpacing * n.y};
    } else {
      characters += c;
    }
  }
  // Printable terminators other than "!" are printed, unless DT said not.
  if (terminatorPrinted_ && static_cast<unsigned char>(terminator) > 33) characters += terminator;
  advance();
  return inUserUnits(pen);
}

LabelPen::Vector LabelPen::onPlotterUnits(Vector user) const {
  auto whole = [](double v) { return static_cast<double>(roundToInt32(v)); };
  if (!userLimits_) return {whole(user.x), whole(user.y)};
  const std::vector<double>& l = *userLimits_;
  // Per axis: plotter = P1 + (user - min) * (P2 - P1) / (max - min); an
  // axis without scaling, or one that maps to no width, stays as it is.
  auto onAxis = [&](double v, double min, double max, double p1, double p2) {
    if (min == 0 && max == 0) return whole(v);
    double perUser = (p2 - p1) / (max - min);
    if (!std::isfinite(perUser) || perUser == 0) return v;
    double plotter = whole(p1 + (v - min) * perUser);
    return min + (plotter - p1) / perUser;
  };
  return {onAxis(user.x, l[0], l[1], p1_.x, p2_.x), onAxis(user.y, l[2], l[3], p1_.y, p2_.y)};
}

LabelPen::Vector LabelPen::characterMove(double spaces, double lines) const {
  const Vector u = along();
  const Vector n{-u.y, u.x};
  double alongBy = spaces * kCharacterPitch * charWidth_;
  double up = lines * 2.0 * charHeight_;
  return inUserUnits({alongBy * u.x + up * n.x, alongBy * u.y + up * n.y});
}

}  // namespace hpgl::vectrim
