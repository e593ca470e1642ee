// The dots of a stroke, for both interpreters. A pen-down piece of zero
// length (or the pen put down without moving) is a dot, unless the same
// stroke draws a real piece that starts or ends at its point: the line
// covers it there (so a polyline with a repeated vertex gets no dot). A
// stroke is the pen-down run up to the next move, pen change, label, IN or
// the end of reading; the interpreter ends it before that command takes
// effect, so that each dot keeps its pen.
//
// A zero-length point lies where the pen stands, and the pen got there by
// the stroke's last piece: of the pieces drawn before the point, only the
// last can end there. So the collector keeps the end of the last piece, not
// the ends of all (a stroke can have millions of pieces), and checks every
// later piece against the points. Ending the stroke hands out the dots, each
// distinct point once, in the order the points first appeared.
//
// Point is the interpreter's point type, with members x and y compared
// exactly; other members go along with the point as first seen.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace hpgl {

template <typename Point>
class StrokeDots {
 public:
  // A pen-down piece whose ends are both `at`.
  void addZeroLength(const Point& at) {
    std::size_t i = find(at);
    if (i == kNotFound) i = insert(at);
    if (hasLastEnd_ && same(lastEnd_, at)) markCovered(i);
  }

  // A pen-down piece of some length.
  void addPiece(const Point& from, const Point& to) {
    // Once every point is covered (a polyline covers the point where its
    // pen went down with its first piece), there is nothing to look up.
    if (uncovered_ != 0) {
      cover(from);
      cover(to);
    }
    lastEnd_ = to;
    hasLastEnd_ = true;
  }

  // The distinct zero-length points of the stroke so far, covered or not.
  std::size_t size() const { return points_.size(); }
  // Nothing collected yet: no point and no piece since the stroke began.
  bool empty() const { return points_.empty() && !hasLastEnd_; }

  // Ends the stroke: dot(point) for each of its dots, in order; the
  // collector is then empty for the next stroke.
  template <typename OnDot>
  void endStroke(OnDot&& dot) {
    for (std::size_t i = 0; i < points_.size(); ++i) {
      if (!covered_[i]) dot(points_[i]);
    }
    points_.clear();
    covered_.clear();
    slots_.clear();
    uncovered_ = 0;
    hasLastEnd_ = false;
  }

 private:
  static constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);
  // Up to this many zero-length points are searched one by one; a stroke
  // with more (a patterned polyline can dot every vertex) gets an index: an
  // open-addressing table of point numbers, at most half full.
  static constexpr std::size_t kLinearSearch = 16;

  static bool same(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }

  static std::size_t hashOf(const Point& p) {
    // std::hash gives 0 and -0.0 the same value, as == treats them.
    using Coordinate = decltype(p.x);
    std::size_t h = std::hash<Coordinate>()(p.x) * 0x9E3779B97F4A7C15ull;
    h ^= std::hash<Coordinate>()(p.y) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
    return h * 0x9E3779B97F4A7C15ull;
  }

  std::size_t find(const Point& at) const {
    if (slots_.empty()) {
      for (std::size_t i = 0; i < points_.size(); ++i) {
        if (same(points_[i], at)) return i;
      }
      return kNotFound;
    }
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t s = hashOf(at) & mask;; s = (s + 1) & mask) {
      if (slots_[s] == 0) return kNotFound;
      if (same(points_[slots_[s] - 1], at)) return slots_[s] - 1;
    }
  }

  // Enters point number i (already in points_) into the table.
  void place(std::size_t i) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t s = hashOf(points_[i]) & mask;
    while (slots_[s] != 0) s = (s + 1) & mask;
    slots_[s] = i + 1;
  }

  std::size_t insert(const Point& at) {
    std::size_t i = points_.size();
    points_.push_back(at);
    covered_.push_back(0);
    ++uncovered_;
    if (points_.size() <= kLinearSearch) return i;
    if (points_.size() * 2 > slots_.size()) {
      slots_.assign(slots_.empty() ? 4 * kLinearSearch : 2 * slots_.size(), 0);
      for (std::size_t k = 0; k < points_.size(); ++k) place(k);
    } else {
      place(i);
    }
    return i;
  }

  void cover(const Point& end) {
    std::size_t i = find(end);
    if (i != kNotFound) markCovered(i);
  }

  void markCovered(std::size_t i) {
    if (covered_[i]) return;
    covered_[i] = 1;
    --uncovered_;
  }

  std::vector<Point> points_;  // distinct, in order of first appearance
  // By a real piece, for each point; bytes, which are cheaper to append
  // than the bits of a vector<bool> (every stroke adds one).
  std::vector<unsigned char> covered_;
  std::size_t uncovered_ = 0;  // points not covered yet
  std::vector<std::size_t> slots_;  // point number + 1, 0 for a free slot
  Point lastEnd_{};
  bool hasLastEnd_ = false;
};

}  // namespace hpgl
