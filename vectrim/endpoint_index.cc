// The end-point index: see endpoint_index.h.
#include "vectrim/endpoint_index.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace hpgl::vectrim {

namespace {

// The table holds no negative zero and no NaN, so equal points have equal
// bits.
std::uint64_t pointKey(float x, float y) {
  return (static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(x)) << 32) | std::bit_cast<std::uint32_t>(y);
}

}  // namespace

int EndpointIndex::PointLists::present(int entry) {
  // Union-find style skip over removed entries, halving the path as it goes.
  auto at = [this](int e) -> int& { return nextPresent_[static_cast<std::size_t>(e)]; };
  while (at(entry) != entry) {
    at(entry) = at(at(entry));
    entry = at(entry);
  }
  return entry;
}

int EndpointIndex::PointLists::find(int point, int after) {
  int lo = begin_[static_cast<std::size_t>(point)];
  const int end = begin_[static_cast<std::size_t>(point) + 1];
  int hi = end;
  // Usually a point has one or two lines; long lists are searched.
  while (hi - lo > 8) {
    int mid = lo + (hi - lo) / 2;
    if (positions_[static_cast<std::size_t>(mid)] <= after)
      lo = mid + 1;
    else
      hi = mid;
  }
  while (lo < hi && positions_[static_cast<std::size_t>(lo)] <= after) ++lo;
  int e = present(lo);
  return e < end ? e : kNone;
}

int EndpointIndex::PointLists::next(int point, int entry) {
  int e = present(entry + 1);
  return e < begin_[static_cast<std::size_t>(point) + 1] ? e : kNone;
}

void EndpointIndex::reset(int first, int last) {
  first_ = first;
  std::size_t span = last >= first ? static_cast<std::size_t>(last - first + 1) : 0;
  added_.clear();
  addedGradients_.clear();
  startKeys_.clear();
  endKeys_.clear();
  startPoint_.assign(span, kNone);
  endPoint_.assign(span, kNone);
  startEntry_.assign(span, kNone);
  endEntry_.assign(span, kNone);
}

void EndpointIndex::add(int position, const LineRecord& line, float gradient) {
  added_.push_back(position);
  addedGradients_.push_back(gradient);
  startKeys_.push_back(pointKey(line.x1, line.y1));
  endKeys_.push_back(pointKey(line.x2, line.y2));
}

int EndpointIndex::pointNumber(std::uint64_t key) {
  const std::size_t mask = hashKeys_.size() - 1;
  std::size_t cell = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
  while (hashPoints_[cell] != kNone) {
    if (hashKeys_[cell] == key) return hashPoints_[cell];
    cell = (cell + 1) & mask;
  }
  hashKeys_[cell] = key;
  hashPoints_[cell] = points_;
  return points_++;
}

void EndpointIndex::fillLists(PointLists& lists, const std::vector<int>& pointOf, std::vector<int>& entryOf) {
  lists.begin_.assign(static_cast<std::size_t>(points_) + 1, 0);
  for (int position : added_) lists.begin_[static_cast<std::size_t>(pointOf[slot(position)]) + 1] += 1;
  for (std::size_t p = 1; p < lists.begin_.size(); ++p) lists.begin_[p] += lists.begin_[p - 1];
  cursor_.assign(lists.begin_.begin(), lists.begin_.end() - 1);
  lists.positions_.resize(added_.size());
  lists.nextPresent_.resize(added_.size() + 1);
  lists.gradients_.resize(added_.size());
  lists.byGradient_.resize(added_.size());
  // Positions were added in ascending order, so every list comes out sorted.
  for (std::size_t k = 0; k < added_.size(); ++k) {
    int position = added_[k];
    int e = cursor_[static_cast<std::size_t>(pointOf[slot(position)])]++;
    lists.positions_[static_cast<std::size_t>(e)] = position;
    lists.nextPresent_[static_cast<std::size_t>(e)] = e;
    lists.gradients_[static_cast<std::size_t>(e)] = addedGradients_[k];
    entryOf[slot(position)] = e;
  }
  lists.nextPresent_[added_.size()] = static_cast<int>(added_.size());
  lists.sortedGradients_.resize(added_.size());
  for (int point = 0; point < points_; ++point) {
    int first = lists.begin_[static_cast<std::size_t>(point)];
    int end = lists.begin_[static_cast<std::size_t>(point) + 1];
    if (end - first <= PointLists::kLongList) continue;
    // A gradient that is no number sorts last, so that the order stays strict.
    byGradient_.clear();
    for (int e = first; e < end; ++e) {
      float g = lists.gradients_[static_cast<std::size_t>(e)];
      byGradient_.emplace_back(std::isnan(g) ? std::numeric_limits<float>::infinity() : g, e);
    }
    std::sort(byGradient_.begin(), byGradient_.end());
    for (int k = first; k < end; ++k) {
      const auto& [g, e] = byGradient_[static_cast<std::size_t>(k - first)];
      lists.sortedGradients_[static_cast<std::size_t>(k)] = lists.gradients_[static_cast<std::size_t>(e)];
      lists.byGradient_[static_cast<std::size_t>(k)] = e;
    }
  }
}

void EndpointIndex::build() {
  std::size_t cells = 16;
  while (cells < 4 * added_.size()) cells *= 2;
  hashKeys_.resize(cells);
  hashPoints_.assign(cells, kNone);
  points_ = 0;
  for (std::size_t k = 0; k < added_.size(); ++k) {
    startPoint_[slot(added_[k])] = pointNumber(startKeys_[k]);
    endPoint_[slot(added_[k])] = pointNumber(endKeys_[k]);
  }
  fillLists(starts_, startPoint_, startEntry_);
  fillLists(ends_, endPoint_, endEntry_);
}

void EndpointIndex::remove(int position) {
  for (auto [lists, entryOf] : {std::pair{&starts_, &startEntry_}, std::pair{&ends_, &endEntry_}}) {
    int e = (*entryOf)[slot(position)];
    if (e == kNone) continue;
    lists->nextPresent_[static_cast<std::size_t>(e)] = e + 1;
    (*entryOf)[slot(position)] = kNone;
  }
}

}  // namespace hpgl::vectrim
