// Fills: see fills.h.
//
// Hatching works in a frame turned by the hatch angle: there the hatch lines
// are the lines of constant offset s = k x spacing (they pass through the
// plotter's origin), and every polygon edge crosses a run of them. The
// crossings of one line, sorted along it, give its inside spans by the
// fill rule; each span is one vector.
#include "plotpic/fills.h"

#include <algorithm>
#include <cmath>

#include "common/failure.h"
#include "common/rounding.h"
#include "plotpic/arcs.h"

namespace hpgl::plotpic {
namespace {

// Finer hatching than this many lines per fill, or more crossings than
// kMaxCrossings, is drawn solid: it would be solid ink on paper too, and
// walking it could take unbounded time.
constexpr double kMaxHatchLines = 20000;
constexpr double kMaxCrossings = 2'000'000;

bool finite(const Point& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The subpolygon without repeated consecutive points (and without a last
// point equal to the first), cut to the window; empty when it encloses
// nothing.
std::vector<Point> fillOutline(const std::vector<Point>& points, const ClipWindow& window) {
  std::vector<Point> outline;
  for (const Point& p : points) {
    if (!finite(p)) return {};
    if (outline.empty() || p.x != outline.back().x || p.y != outline.back().y) outline.push_back(p);
  }
  while (outline.size() > 1 && outline.back().x == outline.front().x && outline.back().y == outline.front().y) {
    outline.pop_back();
  }
  if (outline.size() < 3) return {};
  return window.clipPolygon(outline);
}

void solidFill(std::vector<std::vector<Point>> outlines, bool nonZero, PlotState& state, DrawingStore& store) {
  for (const auto& outline : outlines) {
    if (store.full()) raiseFailure(failure::kNotEnoughMemory);
    store.fillPoints += outline.size();
    for (const Point& p : outline) store.extendBounds(p.x, p.y);
  }
  store.fills.push_back(FillEntry{state.nextVector, store.penChangeCount, nonZero, std::move(outlines)});
}

struct Crossing {
  double along;
  int direction;  // +1 where the edge runs to greater offsets
};

class Hatching {
 public:
  // The hatch lines pass through `anchor`.
  Hatching(const std::vector<std::vector<Point>>& outlines, double spacing, double degrees, Point anchor)
      : outlines_(outlines), spacing_(spacing), anchor_(anchor) {
    double a = degrees * kRadiansPerDegree;
    ux_ = std::cos(a);
    uy_ = std::sin(a);
  }

  // False when the hatching is too fine to draw as lines.
  bool plan() {
    double low = INFINITY, high = -INFINITY;
    for (const auto& outline : outlines_) {
      for (const Point& p : outline) {
        double s = offset(p);
        if (!std::isfinite(s) || !std::isfinite(along(p))) return false;
        low = std::min(low, s);
        high = std::max(high, s);
      }
    }
    base_ = std::ceil(low / spacing_) * spacing_;
    double lines = std::floor((high - base_) / spacing_) + 1;
    if (!(lines <= kMaxHatchLines)) return false;
    lineCount_ = lines > 0 ? static_cast<std::size_t>(lines) : 0;
    double crossings = 0;
    forEachEdge([&](const Point& a, const Point& b) {
      double lo = std::min(offset(a), offset(b)), hi = std::max(offset(a), offset(b));
      crossings += std::floor((hi - lo) / spacing_) + 1;
    });
    return crossings <= kMaxCrossings;
  }

  // Stores the inside spans of every hatch line as vectors.
  void draw(bool nonZero, PlotState& state, DrawingStore& store, Console& console) {
    std::vector<std::vector<Crossing>> lines(lineCount_);
    forEachEdge([&](const Point& a, const Point& b) {
      double sa = offset(a), sb = offset(b);
      if (sa == sb) return;  // along a hatch line: crosses none
      double lo = std::min(sa, sb), hi = std::max(sa, sb);
      // Each line s crosses the edge when lo <= s < hi, so that a vertex
      // between two edges counts once.
      double first = std::ceil((lo - base_) / spacing_) - 1;
      std::size_t k = first > 0 ? static_cast<std::size_t>(first) : 0;
      for (; k < lineCount_; ++k) {
        double s = lineOffset(k);
        if (s >= hi) break;
        if (s < lo) continue;
        double t = (s - sa) / (sb - sa);
        lines[k].push_back({along(a) + t * (along(b) - along(a)), sb > sa ? 1 : -1});
      }
    });
    Point saved = state.position;
    for (std::size_t k = 0; k < lineCount_; ++k) {
      std::vector<Crossing>& line = lines[k];
      std::sort(line.begin(), line.end(), [](const Crossing& x, const Crossing& y) { return x.along < y.along; });
      int winding = 0;
      for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        winding += line[i].direction;
        bool inside = nonZero ? winding != 0 : i % 2 == 0;
        if (!inside || line[i].along == line[i + 1].along) continue;
        double s = lineOffset(k);
        state.position = pointAt(line[i].along, s);
        state.target = pointAt(line[i + 1].along, s);
        storeVector(state, store, console);
      }
    }
    state.position = saved;
  }

 private:
  template <typename Visit>
  void forEachEdge(Visit&& visit) const {
    for (const auto& outline : outlines_) {
      for (std::size_t i = 0; i < outline.size(); ++i) {
        visit(outline[i == 0 ? outline.size() - 1 : i - 1], outline[i]);
      }
    }
  }

  // The frame turned by the angle: along the hatch lines and across them.
  double along(const Point& p) const { return (p.x - anchor_.x) * ux_ + (p.y - anchor_.y) * uy_; }
  double offset(const Point& p) const { return (p.y - anchor_.y) * ux_ - (p.x - anchor_.x) * uy_; }
  double lineOffset(std::size_t k) const { return base_ + static_cast<double>(k) * spacing_; }
  Point pointAt(double t, double s) const { return {anchor_.x + t * ux_ - s * uy_, anchor_.y + t * uy_ + s * ux_}; }

  const std::vector<std::vector<Point>>& outlines_;
  double spacing_;
  Point anchor_;
  double ux_, uy_;
  double base_ = 0;
  std::size_t lineCount_ = 0;
};

}  // namespace

void fillTypeCommand(PlotScanner& scanner, PlotState& state) {
  double type = scanner.readNumber();
  if (type == 0) {
    // "FT;" restores the defaults.
    state.fillType = 1;
    state.hatch[0] = state.hatch[1] = HatchStyle{};
    return;
  }
  if (!roundsIntoRange<std::int16_t>(type)) return;
  int t = roundToInt16(type);
  if (t != 1 && t != 2 && t != 3 && t != 4 && t != 10 && t != 11) return;
  state.fillType = t;
  if (t != 3 && t != 4) return;
  HatchStyle& style = state.hatch[t - 3];
  if (!scanner.hasMoreParameters()) return;
  double spacing = scanner.readNumber() * std::fabs(state.scaleX);
  style.spacing = std::isfinite(spacing) ? std::fabs(spacing) : 0;
  if (scanner.hasMoreParameters()) {
    double angle = scanner.readNumber();
    style.angle = std::isfinite(angle) ? std::fmod(angle, 360) : 0;
  }
}

void fillArea(const std::vector<std::vector<Point>>& subpolygons, bool nonZero, PlotState& state,
              DrawingStore& store, Console& console) {
  std::vector<std::vector<Point>> outlines;
  for (const auto& points : subpolygons) {
    std::vector<Point> outline = fillOutline(points, drawingWindow(state));
    if (!outline.empty()) outlines.push_back(std::move(outline));
  }
  if (outlines.empty()) return;
  if (state.fillType != 3 && state.fillType != 4) {
    solidFill(std::move(outlines), nonZero, state, store);
    return;
  }
  const HatchStyle& style = state.hatch[state.fillType - 3];
  // No spacing given: 1 % of the P1-P2 diagonal.
  double spacing = style.spacing > 0 ? style.spacing : 0.01 * frameDiagonal(state);
  // Through the plotter's origin, which lies off plotpic's origin
  // under SC.
  const Point anchor{-state.scalingOffset.x, -state.scalingOffset.y};
  Hatching first(outlines, spacing, style.angle, anchor);
  Hatching second(outlines, spacing, style.angle + 90, anchor);
  bool cross = state.fillType == 4;
  if (!(spacing > 0) || !first.plan() || (cross && !second.plan())) {
    solidFill(std::move(outlines), nonZero, state, store);
    return;
  }
  first.draw(nonZero, state, store, console);
  if (cross) second.draw(nonZero, state, store, console);
}

}  // namespace hpgl::plotpic
