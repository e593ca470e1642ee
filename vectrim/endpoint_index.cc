// The end-point index: see endpoint_index.h.
#include "vectrim/endpoint_index.h"

#include <algorithm>

namespace hpgl::vectrim {

int EndpointIndex::PointList::present(int entry) {
  // Union-find style skip over removed entries, halving the path as it goes.
  auto at = [this](int e) -> int& { return nextPresent_[static_cast<std::size_t>(e)]; };
  while (at(entry) != entry) {
    at(entry) = at(at(entry));
    entry = at(entry);
  }
  return entry;
}

int EndpointIndex::PointList::find(std::uint64_t point, int after) {
  // Entries are ordered by point, then position: binary search on both.
  std::size_t lo = 0, hi = points_.size();
  while (lo < hi) {
    std::size_t mid = lo + (hi - lo) / 2;
    if (points_[mid] < point || (points_[mid] == point && positions_[mid] <= after))
      lo = mid + 1;
    else
      hi = mid;
  }
  int e = present(static_cast<int>(lo));
  if (static_cast<std::size_t>(e) < points_.size() && points_[static_cast<std::size_t>(e)] == point) return e;
  return kNone;
}

int EndpointIndex::PointList::next(int entry) {
  std::uint64_t point = points_[static_cast<std::size_t>(entry)];
  int e = present(entry + 1);
  if (static_cast<std::size_t>(e) < points_.size() && points_[static_cast<std::size_t>(e)] == point) return e;
  return kNone;
}

void EndpointIndex::reset(int first, int last) {
  first_ = first;
  std::size_t span = last >= first ? static_cast<std::size_t>(last - first + 1) : 0;
  startEntries_.clear();
  endEntries_.clear();
  startEntryOf_.assign(span, kNone);
  endEntryOf_.assign(span, kNone);
}

void EndpointIndex::add(int position, const LineRecord& line) {
  startEntries_.push_back({pointKey(line.x1, line.y1), position});
  endEntries_.push_back({pointKey(line.x2, line.y2), position});
}

void EndpointIndex::fill(std::vector<Entry>& entries, PointList& list, std::vector<int>& entryOf) {
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return a.point < b.point || (a.point == b.point && a.position < b.position);
  });
  std::size_t size = entries.size();
  list.points_.resize(size);
  list.positions_.resize(size);
  list.nextPresent_.resize(size + 1);
  for (std::size_t e = 0; e < size; ++e) {
    list.points_[e] = entries[e].point;
    list.positions_[e] = entries[e].position;
    list.nextPresent_[e] = static_cast<int>(e);
    entryOf[static_cast<std::size_t>(entries[e].position - first_)] = static_cast<int>(e);
  }
  list.nextPresent_[size] = static_cast<int>(size);
}

void EndpointIndex::build() {
  fill(startEntries_, starts_, startEntryOf_);
  fill(endEntries_, ends_, endEntryOf_);
}

void EndpointIndex::remove(int position) {
  std::size_t k = static_cast<std::size_t>(position - first_);
  for (auto [list, entryOf] : {std::pair{&starts_, &startEntryOf_}, std::pair{&ends_, &endEntryOf_}}) {
    int e = (*entryOf)[k];
    if (e == kNone) continue;
    list->nextPresent_[static_cast<std::size_t>(e)] = e + 1;
    (*entryOf)[k] = kNone;
  }
}

}  // namespace hpgl::vectrim
