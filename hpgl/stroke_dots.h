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
#include <unordered_map>
#include <vector>

namespace hpgl {

template <typename Point>
class StrokeDots {
 public:
  // A pen-down piece whose ends are both `at`.
  void addZeroLength(const Point& at) {
    std::size_t i = find(at);
    if (i == kNotFound) i = insert(at);
    if (hasLastEnd_ && same(lastEnd_, at)) covered_[i] = true;
  }

  // A pen-down piece of some length.
  void addPiece(const Point& from, const Point& to) {
    if (!points_.empty()) {
      cover(from);
      cover(to);
    }
    lastEnd_ = to;
    hasLastEnd_ = true;
  }

  // Ends the stroke: dot(point) for each of its dots, in order; the
  // collector is then empty for the next stroke.
  template <typename OnDot>
  void endStroke(OnDot&& dot) {
    for (std::size_t i = 0; i < points_.size(); ++i) {
      if (!covered_[i]) dot(points_[i]);
    }
    points_.clear();
    covered_.clear();
    index_.clear();
    hasLastEnd_ = false;
  }

 private:
  static constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);
  // Up to this many zero-length points are searched one by one; a stroke
  // with more (rare, but hostile input can make them) gets an index.
  static constexpr std::size_t kLinearSearch = 16;

  static bool same(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }

  struct Key {
    Point point;
    bool operator==(const Key& other) const { return same(point, other.point); }
  };
  struct Hash {
    std::size_t operator()(const Key& key) const {
      // std::hash gives 0 and -0.0 the same value, as == treats them.
      using Coordinate = decltype(key.point.x);
      std::size_t h = std::hash<Coordinate>()(key.point.x);
      return (h * 0x9E3779B97F4A7C15ull) ^ std::hash<Coordinate>()(key.point.y);
    }
  };

  std::size_t find(const Point& at) const {
    if (index_.empty()) {
      for (std::size_t i = 0; i < points_.size(); ++i) {
        if (same(points_[i], at)) return i;
      }
      return kNotFound;
    }
    auto it = index_.find(Key{at});
    return it == index_.end() ? kNotFound : it->second;
  }

  std::size_t insert(const Point& at) {
    std::size_t i = points_.size();
    points_.push_back(at);
    covered_.push_back(false);
    if (!index_.empty()) {
      index_.emplace(Key{at}, i);
    } else if (points_.size() > kLinearSearch) {
      for (std::size_t k = 0; k < points_.size(); ++k) index_.emplace(Key{points_[k]}, k);
    }
    return i;
  }

  void cover(const Point& end) {
    std::size_t i = find(end);
    if (i != kNotFound) covered_[i] = true;
  }

  std::vector<Point> points_;  // distinct, in order of first appearance
  std::vector<bool> covered_;  // by a real piece, for each point
  std::unordered_map<Key, std::size_t, Hash> index_;
  Point lastEnd_{};
  bool hasLastEnd_ = false;
};

}  // namespace hpgl
