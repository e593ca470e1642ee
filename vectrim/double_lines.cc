// Double-line elimination: see double_lines.h.
//
// The search is defined as a loop of every live line A against every later
// live line B that stops at the first B sharing A's start point or A's end
// point with a gradient close enough (or B being an exact copy). Only lines
// in A's two end-point lists can qualify, so the search walks those lists in
// ascending slot order instead; the first qualifying slot of either list is
// the one the loop would find.
#include "vectrim/double_lines.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/platform.h"
#include "vectrim/endpoint_index.h"
#include "vectrim/helper_threads.h"

namespace hpgl::vectrim {

namespace {

bool gradientsClose(float g1, float g2, float threshold) {
  return std::fabs(static_cast<double>(g1) - static_cast<double>(g2)) < static_cast<double>(threshold);
}

float lengthOf(const LineRecord& r) { return squaredLengthOf(r.x1, r.y1, r.x2, r.y2); }

bool sameStart(const LineRecord& a, const LineRecord& b) { return a.x1 == b.x1 && a.y1 == b.y1; }
bool sameEnd(const LineRecord& a, const LineRecord& b) { return a.x2 == b.x2 && a.y2 == b.y2; }

// How many lines ahead the search asks for memory, and above how many
// lines (where the index no longer stays in the cache).
constexpr int kAhead = 8;
constexpr int kLinesFetchedAhead = 1 << 16;

}  // namespace

int eliminateDoubleLines(LineTable& table, float angleThreshold, Console& console, LineFacts* facts) {
  const int n = table.count;
  console.text("Searching for double lines");
  std::vector<std::int8_t> markList(static_cast<std::size_t>(n > 0 ? n : 0) + 1, -1);
  auto live = [&](int k) { return markList[static_cast<std::size_t>(k)] != 0; };

  // Gradients of the lines as they stand now: a line after the one being
  // searched for is never changed before its own turn.
  std::vector<float> gradient(static_cast<std::size_t>(n > 0 ? n : 0) + 1, 0.0f);
  // Whether some line's type differs from the first line's: mostly every
  // line is solid, and the search need not read a candidate's type.
  const unsigned parts = n >= kLeastLinesInParts ? helperThreadsOfThisRun() + 1 : 1;
  std::vector<char> otherType(parts, 0);
  const std::int32_t first = n > 0 ? table[1].lineType : 0;
  inParts(1, n, parts, [&](unsigned part, int from, int to) {
    bool other = false;
    for (int k = from; k <= to; ++k) {
      gradient[static_cast<std::size_t>(k)] = table.gradient(k);
      other |= table[k].lineType != first;
    }
    otherType[part] = other;
  });
  const bool oneType = std::find(otherType.begin(), otherType.end(), 1) == otherType.end();
  EndpointIndex index;
  index.reset(1, n);
  for (int k = 1; k <= n; ++k) index.add(k, table[k]);
  index.build(gradient.data());
  // The end points' numbers by slot, for the passes after the step.
  std::vector<PointPair> points;
  if (facts != nullptr) {
    points.resize(gradient.size());
    for (int k = 1; k <= n; ++k) points[static_cast<std::size_t>(k)] = PointPair{index.startPoint(k), index.endPoint(k)};
  }
  // Copies have equal gradients, so nothing beyond the threshold (or
  // beyond 0, when it is 0 or less) can qualify.
  const double reach = angleThreshold > 0 ? static_cast<double>(angleThreshold) : 0.0;

  int doubles = 0;
  // On a large table a line's places in the gradient order of long lists
  // lie far out in memory: they are asked for some lines ahead.
  const bool ahead = n > kLinesFetchedAhead && (index.starts().anyLong() || index.ends().anyLong());
  for (int i = 1; i <= n; ++i) {
    if (ahead && i + kAhead <= n && live(i + kAhead)) {
      index.starts().prefetchOwn(index.startPoint(i + kAhead), i + kAhead);
      index.ends().prefetchOwn(index.endPoint(i + kAhead), i + kAhead);
    }
    if (!live(i)) continue;
    // A line alone at its start point and alone at its end point has
    // nothing to search for, and lies in no long list that pass() keeps.
    const int startPoint = index.startPoint(i), endPoint = index.endPoint(i);
    const bool startShared = index.starts().entries(startPoint) > 1, endShared = index.ends().entries(endPoint) > 1;
    if (!startShared && !endShared) continue;
    const LineRecord& A = table[i];
    const float gA = gradient[static_cast<std::size_t>(i)];
    // Lines of two line types draw differently: neither covers the other.
    // A candidate's line is read only where its gradient cannot decide:
    // on a large table it lies far out in memory. An exact copy has the
    // very gradient of A, so a gradient neither close nor equal rules one
    // out.
    auto qualifies = [&](int j) {
      if (!live(j)) return false;
      const float gB = gradient[static_cast<std::size_t>(j)];
      if (gradientsClose(gA, gB, angleThreshold)) return oneType || table[j].lineType == A.lineType;
      if (std::bit_cast<std::uint32_t>(gA) != std::bit_cast<std::uint32_t>(gB)) return false;
      const LineRecord& B = table[j];
      return B.lineType == A.lineType && sameStart(A, B) && sameEnd(A, B);
    };
    // A list of one holds the line itself: nothing to search there (the
    // end of a ray of a fan, whose lists lie all over memory).
    int found = EndpointIndex::kNone;
    if (startShared) found = index.starts().firstAcceptedNearOwn(startPoint, i, found, reach, qualifies);
    if (endShared) found = index.ends().firstAcceptedNearOwn(endPoint, i, found, reach, qualifies);
    // Later searches look only above i.
    index.pass(i);
    if (found == EndpointIndex::kNone) continue;
    const int j = found;
    if (sameStart(A, table[j]) && sameEnd(A, table[j])) {
      // An exact copy: the survivor draws with the higher pen number.
      if (table[i].pen < table[j].pen) table[i].pen = table[j].pen;
    } else if (lengthOf(table[i]) <= lengthOf(table[j])) {
      // The longer line survives in slot i, with its own pen.
      table.swapLines(i, j);
      std::swap(gradient[static_cast<std::size_t>(i)], gradient[static_cast<std::size_t>(j)]);
      if (facts != nullptr) std::swap(points[static_cast<std::size_t>(i)], points[static_cast<std::size_t>(j)]);
    }
    // The search turns a removed line down itself; taking it out of the
    // index costs more (a search of a long list for its entry, on a fan of
    // rays) than passing over it, except in the gradient order of long
    // lists searched by blocks, which pass() keeps clean.
    markList[static_cast<std::size_t>(j)] = 0;
    index.pass(j);
    ++doubles;
  }

  if (n / 50 > 0) console.text(std::string(static_cast<std::size_t>(n / 50), '.'));
  console.lineBreak();
  console.number(doubles);
  console.text("double Lines of ");
  console.number(n);
  console.line(" Lines found");
  console.line("Restoring");
  table.compact(live, [&](int keep, int k) {
    gradient[static_cast<std::size_t>(keep)] = gradient[static_cast<std::size_t>(k)];
    if (facts != nullptr) points[static_cast<std::size_t>(keep)] = points[static_cast<std::size_t>(k)];
  });
  if (facts != nullptr) {
    gradient.resize(static_cast<std::size_t>(table.count) + 1);
    points.resize(gradient.size());
    facts->gradient = std::move(gradient);
    facts->points = std::move(points);
    facts->pointCount = index.points();
  }
  console.number(table.count);
  console.line("Lines remain");
  return doubles;
}

}  // namespace hpgl::vectrim
