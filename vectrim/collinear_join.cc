// Collinear joining: see collinear_join.h.
//
// Both joinings are defined by loops over pairs: every live line A, in
// ascending order, against every later live line B, merging whenever B
// touches A's current end points. Only lines that share an end point with A
// can merge, so the loops are driven by an end-point index instead: the
// next B is the smallest later position among the live lines that start or
// end at one of A's current end points, and after each merge the search
// goes on behind it with A's new end points, just as the loop would.
//
// In the fast joining the groups never change within a pass and a merge
// stays inside its group, so each group is joined run after run on its own
// until a run connects nothing; a run's console count is the sum over the
// groups, and the last run is the first in which no group connects.
#include "vectrim/collinear_join.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "hpgl/plotter.h"
#include "vectrim/endpoint_index.h"

namespace hpgl::vectrim {

namespace {

// Below this many lines the plain pair loops are cheaper than the index.
constexpr int kSmallGroup = 24;

bool gradientsClose(float g1, float g2, float threshold) {
  return std::fabs(static_cast<double>(g1) - static_cast<double>(g2)) < static_cast<double>(threshold);
}

void printRun(Console& console, int run, std::int64_t dots, int connected) {
  console.lineBreak();
  console.text("Run");
  console.number(run);
  if (dots > 0) console.text(std::string(static_cast<std::size_t>(dots), '.'));
  console.lineBreak();
  console.number(connected);
  console.line(" Lines connected");
}

// The point numbers of A's current end points.
struct EndPoints {
  int start, end;
};

// The first position whose line touches A's current end points, by
// `search`(lists, point, best) over the four lists in which it can stand.
template <typename Search>
int nextTouching(EndpointIndex& index, EndPoints a, Search&& search) {
  int best = EndpointIndex::kNone;
  best = search(index.starts(), a.start, best);
  best = search(index.starts(), a.end, best);
  best = search(index.ends(), a.start, best);
  best = search(index.ends(), a.end, best);
  return best;
}

// After B (entered at `position`) merged into A: an end point of A that
// moved now lies on one of B's, whose point number it takes.
void followMerge(const LineRecord& A, const LineRecord& B, const EndpointIndex& index, int position,
                 EndPoints& a) {
  if (A.x1 == B.x1 && A.y1 == B.y1)
    a.start = index.startPoint(position);
  else if (A.x1 == B.x2 && A.y1 == B.y2)
    a.start = index.endPoint(position);
  if (A.x2 == B.x2 && A.y2 == B.y2)
    a.end = index.endPoint(position);
  else if (A.x2 == B.x1 && A.y2 == B.y1)
    a.end = index.startPoint(position);
}

// One run over the group at order positions first..last; returns the
// number of lines connected. Unless `whole`, `live` holds the group's
// positions whose lines were live when the run started, ascending, and the
// run leaves out those it removes. Later runs of a long chain find most
// lines removed, and visit only the rest instead of the whole group in
// gradient order, which is the table at random; the list is made once a
// run has removed half of the group, so that it costs memory only then.
int joinGroupOnce(LineTable& table, const std::vector<int>& orderList, int first, int last, EndpointIndex& index,
                  bool& whole, std::vector<int>& live) {
  auto order = [&](int p) { return orderList[static_cast<std::size_t>(p)]; };
  int connected = 0;
  if (last - first + 1 <= kSmallGroup) {
    for (int r = first; r <= last; ++r) {
      int a = order(r);
      if (LineTable::isZeroed(table[a])) continue;
      for (int f = r + 1; f <= last; ++f) {
        int b = order(f);
        if (!LineTable::isZeroed(table[b]) && mergeInto(table, a, b)) {
          table.removeByZeroing(b);
          ++connected;
        }
      }
    }
    return connected;
  }
  // Gradient order visits the table at random: the lines a few steps ahead
  // are fetched while the current one is worked on.
  constexpr std::size_t kAhead = 16;
  const std::size_t count = whole ? static_cast<std::size_t>(last - first + 1) : live.size();
  auto positionAt = [&](std::size_t k) { return whole ? first + static_cast<int>(k) : live[k]; };
  auto prefetch = [&](std::size_t k) {
    if (k < count) __builtin_prefetch(&table[order(positionAt(k))]);
  };
  index.reset(first, last);
  for (std::size_t k = 0; k < count; ++k) {
    prefetch(k + kAhead);
    const LineRecord& line = table[order(positionAt(k))];
    if (!LineTable::isZeroed(line)) index.add(positionAt(k), line);
  }
  index.build();
  for (std::size_t k = 0; k < count; ++k) {
    prefetch(k + kAhead);
    const int r = positionAt(k);
    int a = order(r);
    if (LineTable::isZeroed(table[a])) continue;
    EndPoints ends{index.startPoint(r), index.endPoint(r)};
    int after = r;
    auto search = [&](EndpointIndex::PointLists& lists, int point, int best) {
      return lists.firstAccepted(point, after, best, [](int) { return true; });
    };
    for (int f = nextTouching(index, ends, search); f != EndpointIndex::kNone;
         f = nextTouching(index, ends, search)) {
      after = f;
      int b = order(f);
      if (mergeInto(table, a, b)) {
        followMerge(table[a], table[b], index, f, ends);
        table.removeByZeroing(b);
        index.remove(f);
        ++connected;
      }
    }
  }
  auto removed = [&](int p) { return LineTable::isZeroed(table[order(p)]); };
  if (!whole) {
    std::erase_if(live, removed);
  } else if (2 * static_cast<std::size_t>(connected) >= count) {
    live.clear();
    for (int p = first; p <= last; ++p) {
      if (!removed(p)) live.push_back(p);
    }
    whole = false;
  }
  return connected;
}

// One run of the slow joining over lines 1..n, all live; marks removed
// lines in markList and returns the number connected.
int slowRun(LineTable& table, const std::vector<float>& gradientList, std::vector<std::int8_t>& markList,
            float threshold, EndpointIndex& index) {
  const int n = table.count;
  auto grad = [&](int k) { return gradientList[static_cast<std::size_t>(k)]; };
  auto live = [&](int k) { return markList[static_cast<std::size_t>(k)] != 0; };
  int connected = 0;
  if (n <= kSmallGroup) {
    for (int i = 1; i <= n; ++i) {
      if (!live(i)) continue;
      float gA = grad(i);
      for (int j = i + 1; j <= n; ++j) {
        if (live(j) && gradientsClose(grad(j), gA, threshold) && mergeInto(table, i, j)) {
          markList[static_cast<std::size_t>(j)] = 0;
          ++connected;
        }
      }
    }
    return connected;
  }
  // No difference of gradients is below a threshold of 0 or less.
  if (!(threshold > 0)) return 0;
  index.reset(1, n);
  for (int k = 1; k <= n; ++k) index.add(k, table[k]);
  index.build(gradientList.data());
  const double reach = threshold;
  for (int i = 1; i <= n; ++i) {
    if (!live(i)) continue;
    float gA = grad(i);
    auto close = [&](int j) { return gradientsClose(grad(j), gA, threshold); };
    EndPoints ends{index.startPoint(i), index.endPoint(i)};
    int after = i;
    auto search = [&](EndpointIndex::PointLists& lists, int point, int best) {
      return lists.firstAcceptedNear(point, after, best, gA, reach, close);
    };
    for (int j = nextTouching(index, ends, search); j != EndpointIndex::kNone;
         j = nextTouching(index, ends, search)) {
      after = j;
      if (mergeInto(table, i, j)) {
        followMerge(table[i], table[j], index, j, ends);
        markList[static_cast<std::size_t>(j)] = 0;
        index.remove(j);
        ++connected;
      }
    }
  }
  return connected;
}

}  // namespace

bool mergeInto(LineTable& table, int a, int b) {
  LineRecord& A = table[a];
  const LineRecord& B = table[b];
  if (B.x1 == A.x1 && B.y1 == A.y1) {
    if (table.squaredLength(a) <= table.squaredLength(b)) {
      A.x2 = B.x2;
      A.y2 = B.y2;
    }
    return true;
  }
  if (B.x1 == A.x2 && B.y1 == A.y2) {
    A.x2 = B.x2;
    A.y2 = B.y2;
    return true;
  }
  if (B.x2 == A.x1 && B.y2 == A.y1) {
    A.x1 = B.x1;
    A.y1 = B.y1;
    return true;
  }
  if (B.x2 == A.x2 && B.y2 == A.y2) {
    if (table.squaredLength(a) <= table.squaredLength(b)) {
      A.x1 = B.x1;
      A.y1 = B.y1;
    }
    return true;
  }
  return false;
}

int fastJoin(LineTable& table, std::vector<float>& gradientList, const std::vector<int>& orderList,
             float angleThreshold, Console& console) {
  const int n = table.count;
  auto key = [&](int p) {
    return gradientList[static_cast<std::size_t>(orderList[static_cast<std::size_t>(p)])];
  };

  // Groups of neighbours in gradient order, and the dots of one run: one
  // per extension step at a multiple of 50, one per group position at a
  // multiple of 10.
  std::vector<std::pair<int, int>> groups;
  std::int64_t dots = 0;
  for (int i = 1; i <= n;) {
    int q = i;
    while (q + 1 <= n && gradientsClose(key(q), key(q + 1), angleThreshold)) {
      if (q % kProgressDotInterval == 0) ++dots;
      ++q;
    }
    if (q > i) {
      groups.emplace_back(i, q);
      dots += q / 10 - (i - 1) / 10;
    }
    i = q + 1;
  }

  std::vector<int> runCounts;
  EndpointIndex index;
  std::vector<int> live;
  for (auto [first, last] : groups) {
    bool whole = true;
    for (std::size_t run = 0;; ++run) {
      int connected = joinGroupOnce(table, orderList, first, last, index, whole, live);
      if (runCounts.size() <= run) runCounts.push_back(0);
      runCounts[run] += connected;
      if (connected == 0) break;
    }
  }

  int total = 0;
  for (std::size_t run = 0;; ++run) {
    int connected = run < runCounts.size() ? runCounts[run] : 0;
    printRun(console, static_cast<int>(run + 1), dots, connected);
    total += connected;
    if (connected == 0) break;
  }

  table.compact([&](int k) { return !LineTable::isZeroed(table[k]); },
                [&](int keep, int k) {
                  gradientList[static_cast<std::size_t>(keep)] = gradientList[static_cast<std::size_t>(k)];
                });
  return total;
}

int slowJoin(LineTable& table, std::vector<float>& gradientList, float angleThreshold, Console& console) {
  std::vector<std::int8_t> markList(static_cast<std::size_t>(std::max(table.count, 0)) + 1, -1);
  EndpointIndex index;
  int total = 0;
  for (int run = 1;; ++run) {
    const int n = table.count;
    int connected = slowRun(table, gradientList, markList, angleThreshold, index);
    table.compact([&](int k) { return markList[static_cast<std::size_t>(k)] != 0; },
                  [&](int keep, int k) {
                    markList[static_cast<std::size_t>(keep)] = markList[static_cast<std::size_t>(k)];
                    gradientList[static_cast<std::size_t>(keep)] = gradientList[static_cast<std::size_t>(k)];
                  });
    printRun(console, run, n / 20, connected);
    total += connected;
    if (connected == 0) break;
  }
  return total;
}

}  // namespace hpgl::vectrim
