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
#include <memory>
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

// The end points of a pass's line, copied out of the table in gradient
// order: the fast joining then reads its lines one after the other instead
// of all over the table.
struct Ends {
  float x1, y1, x2, y2;
};

bool isZeroed(const Ends& e) { return e.x1 == 0 && e.y1 == 0 && e.x2 == 0 && e.y2 == 0; }
void zero(Ends& e) { e = Ends{0, 0, 0, 0}; }

template <typename RecordA, typename RecordB>
bool mergeRecords(RecordA& A, const RecordB& B) {
  if (B.x1 == A.x1 && B.y1 == A.y1) {
    if (squaredLengthOf(A.x1, A.y1, A.x2, A.y2) <= squaredLengthOf(B.x1, B.y1, B.x2, B.y2)) {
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
    if (squaredLengthOf(A.x1, A.y1, A.x2, A.y2) <= squaredLengthOf(B.x1, B.y1, B.x2, B.y2)) {
      A.x1 = B.x1;
      A.y1 = B.y1;
    }
    return true;
  }
  return false;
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
template <typename Record>
void followMerge(const Record& A, const Record& B, const EndpointIndex& index, int position, EndPoints& a) {
  if (A.x1 == B.x1 && A.y1 == B.y1)
    a.start = index.startPoint(position);
  else if (A.x1 == B.x2 && A.y1 == B.y2)
    a.start = index.endPoint(position);
  if (A.x2 == B.x2 && A.y2 == B.y2)
    a.end = index.endPoint(position);
  else if (A.x2 == B.x1 && A.y2 == B.y1)
    a.end = index.startPoint(position);
}

// One run over the group at positions first..last of `lines` (gradient
// order); returns the number of lines connected. Unless `whole`, `live`
// holds the group's positions whose lines were live when the run started,
// ascending, and the run leaves out those it removes. Later runs of a long
// chain find most lines removed and visit only the rest; the list is made
// once a run has removed half of the group, so that it costs memory only
// then.
int joinGroupOnce(Ends* lines, int first, int last, EndpointIndex& index, bool& whole, std::vector<int>& live) {
  int connected = 0;
  if (last - first + 1 <= kSmallGroup) {
    for (int r = first; r <= last; ++r) {
      Ends& A = lines[r];
      if (isZeroed(A)) continue;
      for (int f = r + 1; f <= last; ++f) {
        if (!isZeroed(lines[f]) && mergeRecords(A, lines[f])) {
          zero(lines[f]);
          ++connected;
        }
      }
    }
    return connected;
  }
  const std::size_t count = whole ? static_cast<std::size_t>(last - first + 1) : live.size();
  auto positionAt = [&](std::size_t k) { return whole ? first + static_cast<int>(k) : live[k]; };
  index.reset(first, last);
  for (std::size_t k = 0; k < count; ++k) {
    const Ends& line = lines[positionAt(k)];
    if (!isZeroed(line)) index.add(positionAt(k), line.x1, line.y1, line.x2, line.y2);
  }
  index.build();
  for (std::size_t k = 0; k < count; ++k) {
    const int r = positionAt(k);
    Ends& A = lines[r];
    if (isZeroed(A)) continue;
    EndPoints ends{index.startPoint(r), index.endPoint(r)};
    int after = r;
    auto search = [&](EndpointIndex::PointLists& lists, int point, int best) {
      return lists.firstAccepted(point, after, best, [](int) { return true; });
    };
    for (int f = nextTouching(index, ends, search); f != EndpointIndex::kNone;
         f = nextTouching(index, ends, search)) {
      after = f;
      if (mergeRecords(A, lines[f])) {
        followMerge(A, lines[f], index, f, ends);
        zero(lines[f]);
        index.remove(f);
        ++connected;
      }
    }
  }
  auto removed = [&](int p) { return isZeroed(lines[p]); };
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

bool mergeInto(LineTable& table, int a, int b) { return mergeRecords(table[a], table[b]); }

int fastJoin(LineTable& table, std::vector<float>& gradientList, const std::vector<int>& orderList,
             float angleThreshold, Console& console) {
  const int n = table.count;
  std::vector<GradientEntry> sorted(static_cast<std::size_t>(std::max(n, 0)) + 1);
  for (int p = 1; p <= n; ++p) {
    const int slot = orderList[static_cast<std::size_t>(p)];
    sorted[static_cast<std::size_t>(p)] = GradientEntry{gradientList[static_cast<std::size_t>(slot)], slot};
  }
  return fastJoin(table, sorted, angleThreshold, console, &gradientList);
}

int fastJoin(LineTable& table, const std::vector<GradientEntry>& sorted, float angleThreshold, Console& console,
             std::vector<float>* gradientList) {
  const int n = table.count;
  auto key = [&](int p) { return sorted[static_cast<std::size_t>(p)].key; };
  auto slotAt = [&](int p) { return sorted[static_cast<std::size_t>(p)].slot; };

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

  // The groups' lines in gradient order. Lines outside every group are
  // neither copied nor touched.
  std::unique_ptr<Ends[]> lines(new Ends[static_cast<std::size_t>(std::max(n, 0)) + 1]);
  constexpr int kAhead = 16;
  for (auto [first, last] : groups) {
    for (int p = first; p <= last; ++p) {
      if (p + kAhead <= last) __builtin_prefetch(&table[slotAt(p + kAhead)]);
      const LineRecord& r = table[slotAt(p)];
      lines[static_cast<std::size_t>(p)] = Ends{r.x1, r.y1, r.x2, r.y2};
    }
  }

  std::vector<int> runCounts;
  EndpointIndex index;
  std::vector<int> live;
  for (auto [first, last] : groups) {
    bool whole = true;
    for (std::size_t run = 0;; ++run) {
      int connected = joinGroupOnce(lines.get(), first, last, index, whole, live);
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

  // Back into the table: grown lines with their new end points, removed
  // ones zeroed.
  if (total > 0) {
    for (auto [first, last] : groups) {
      for (int p = first; p <= last; ++p) {
        const Ends& e = lines[static_cast<std::size_t>(p)];
        LineRecord& r = table[slotAt(p)];
        r.x1 = e.x1;
        r.y1 = e.y1;
        r.x2 = e.x2;
        r.y2 = e.y2;
      }
    }
  }
  lines.reset();

  if (gradientList != nullptr) {
    table.compact([&](int k) { return !LineTable::isZeroed(table[k]); },
                  [&](int keep, int k) {
                    (*gradientList)[static_cast<std::size_t>(keep)] = (*gradientList)[static_cast<std::size_t>(k)];
                  });
  } else {
    table.compact([&](int k) { return !LineTable::isZeroed(table[k]); });
  }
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
