// The dots of a stroke, for both interpreters. A pen-down piece of zero
// length is a dot, unless the same stroke draws a real piece that starts or
// ends at its point: the line covers it there (so a polyline with a repeated
// vertex gets no dot). A stroke is the pen-down run up to the next move, pen
// change, label, IN or the end of reading; the interpreter ends it before
// that command takes effect, so that each dot keeps its pen.
//
// Point is the interpreter's point type, with members x and y compared
// exactly. The collector keeps the stroke's zero-length points and the end
// points of its real pieces; ending the stroke hands out the dots, each
// distinct point once, in the order the points first appeared.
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
    if (find(at) != kNotFound) return;
    if (index_.empty() && points_.size() < kLinearSearch) {
      points_.push_back(at);
      if (points_.size() == kLinearSearch) {
        for (std::size_t i = 0; i < points_.size(); ++i) index_.emplace(Key{points_[i]}, i);
      }
      return;
    }
    index_.emplace(Key{at}, points_.size());
    points_.push_back(at);
  }

  // A pen-down piece of some length. The pieces of a polyline share their
  // ends: a start equal to the last end is kept once.
  void addPiece(const Point& from, const Point& to) {
    if (ends_.empty() || !same(ends_.back(), from)) ends_.push_back(from);
    ends_.push_back(to);
  }

  // True while the stroke has a zero-length point that may become a dot.
  bool hasCandidates() const { return !points_.empty(); }

  // Ends the stroke: dot(point) for each of its dots, in order; the
  // collector is then empty for the next stroke.
  template <typename OnDot>
  void endStroke(OnDot&& dot) {
    if (!points_.empty()) {
      std::vector<bool> covered(points_.size(), false);
      for (const Point& end : ends_) {
        std::size_t i = find(end);
        if (i != kNotFound) covered[i] = true;
      }
      for (std::size_t i = 0; i < points_.size(); ++i) {
        if (!covered[i]) dot(points_[i]);
      }
    }
    points_.clear();
    index_.clear();
    ends_.clear();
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

  std::vector<Point> points_;  // distinct, in order of first appearance
  std::unordered_map<Key, std::size_t, Hash> index_;
  std::vector<Point> ends_;
};

}  // namespace hpgl
