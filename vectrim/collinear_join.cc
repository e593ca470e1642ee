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
#include <utility>

#include "hpgl/plotter.h"
#include "vectrim/endpoint_index.h"
#include "vectrim/helper_threads.h"

namespace hpgl::vectrim {

namespace {

// Below this many lines the plain pair loops are cheaper than the index.
constexpr int kSmallGroup = 24;
// A slow run that connects fewer than one in this many of the remaining
// lines hands the later runs to the joining that visits only what they
// can change.
constexpr int kFewConnected = 8;
// Up to this many lines a whole run first looks whether the next can
// connect anything at all; beyond, the lists of that look (up to about 30
// bytes a line) would raise the run's peak memory.
constexpr int kMostLinesForNothingProof = 1 << 17;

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

// The lines that touch A's current end points, searched for in one line's
// turn: next() gives the first position above `after` by `search`(lists,
// point, far) over the four lists in which it can stand, and found() the
// end points of that line. In a turn the lines that may join only become
// fewer and `after` only rises (to the line just taken in), so a list's
// answer stays good while it lies above `after` and A's end point there
// has not moved: only the list that gave the last line, and those of a
// moved end point, are searched again.
class TouchingLines {
 public:
  // A new turn: every list is searched again.
  void clear() { point_[0] = point_[1] = point_[2] = point_[3] = kNotSearched; }
  template <typename Search>
  int next(EndpointIndex& index, EndPoints a, int after, Search&& search) {
    const int points[4] = {a.start, a.end, a.start, a.end};
    int best = EndpointIndex::kNone;
    for (int k = 0; k < 4; ++k) {
      if (point_[k] != points[k] || (found_[k] != EndpointIndex::kNone && found_[k] <= after)) {
        point_[k] = points[k];
        found_[k] = search(k < 2 ? index.starts() : index.ends(), points[k], far_[k]);
      }
      if (found_[k] != EndpointIndex::kNone && (best == EndpointIndex::kNone || found_[k] < best)) {
        best = found_[k];
        list_ = k;
      }
    }
    return best;
  }
  // The point numbers of the line next() gave last: the point of the list
  // it stood in, and the far end that the list's entry held (else read
  // from the index).
  EndPoints found(const EndpointIndex& index) const {
    const int point = point_[list_], far = far_[list_], position = found_[list_];
    if (list_ < 2) return EndPoints{point, far != EndpointIndex::kNone ? far : index.endPoint(position)};
    return EndPoints{far != EndpointIndex::kNone ? far : index.startPoint(position), point};
  }

 private:
  static constexpr int kNotSearched = EndpointIndex::kNone - 1;
  // The point each list was searched at, its answer and that line's far
  // end point (kNone: not known).
  int point_[4] = {kNotSearched, kNotSearched, kNotSearched, kNotSearched};
  int found_[4] = {};
  int far_[4] = {};
  int list_ = 0;  // the list of next()'s answer
};

// After B merged into A: an end point of A that moved now lies on one of
// B's, whose point number (in `b`) it takes.
template <typename Record>
void followMerge(const Record& A, const Record& B, EndPoints b, EndPoints& a) {
  if (A.x1 == B.x1 && A.y1 == B.y1)
    a.start = b.start;
  else if (A.x1 == B.x2 && A.y1 == B.y2)
    a.start = b.end;
  if (A.x2 == B.x2 && A.y2 == B.y2)
    a.end = b.end;
  else if (A.x2 == B.x1 && A.y2 == B.y1)
    a.end = b.start;
}

// True when no other line starts or ends at `point`: a line alone at both
// of its end points never joins, since a merge only hands end points that
// lines already have from one line to another, so that no point ever gains
// a line.
bool alone(const EndpointIndex& index, int point) { return index.oneLineAt(point); }

// End-point numbers that an earlier step made for the slots (`facts`), for
// the first index of a joining: a build over a good share of the points
// then hashes nothing. `sorted`, when given, holds the slot of each
// position.
struct GivenNumbers {
  const LineFacts* facts = nullptr;
  const GradientEntries* sorted = nullptr;
  // Whether the build numbers them again (see EndpointIndex::reset).
  bool renumber = false;
  // Whether a build over `lines` lines takes them.
  bool worth(std::size_t lines) const {
    return facts != nullptr && static_cast<std::int64_t>(lines) * kGivenNumbersShare >= facts->pointCount;
  }
  PointPair at(int position) const {
    const int slot = sorted != nullptr ? (*sorted)[static_cast<std::size_t>(position)].slot : position;
    return facts->points[static_cast<std::size_t>(slot)];
  }
  // A build over fewer lines than the points over this many hashes them
  // instead: its lists would span every point.
  static constexpr std::int64_t kGivenNumbersShare = 8;
};

// One run over the group at positions first..last of `lines` (gradient
// order); returns the number of lines connected. Unless `whole`, `live`
// holds the group's positions whose lines were live when the run started
// and may still join, ascending, and the run leaves out those it removes.
// Later runs of a long chain find most lines removed, and those of a
// drawing whose lines seldom meet find most lines alone, and visit only
// the rest; the list is made once a run has removed or found alone half
// of the group, so that it costs memory only then. Lines found alone are
// marked in `lonely` (by position), for the runs after these. Beside the
// list, `liveNumbers` may hold the point numbers of its lines' end points
// (pointCount 0: none), which the run's index then takes.
int joinGroupOnce(Ends* lines, int first, int last, EndpointIndex& index, bool& whole, std::vector<int>& live,
                  LineFacts& liveNumbers, std::vector<int>& grew, std::vector<std::uint8_t>& lonely,
                  const GivenNumbers& given) {
  grew.clear();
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
  // A run over the live list indexes each line by its place in the list,
  // which keeps their order: the index then costs memory and time by the
  // lines left, not by the group's span (a long chain's last runs have a
  // handful of lines).
  const bool ranked = !whole;
  auto lineAt = [&](int entered) { return ranked ? live[static_cast<std::size_t>(entered)] : entered; };
  if (whole && given.worth(count)) {
    index.reset(first, last, given.facts->pointCount);
    for (int p = first; p <= last; ++p) {
      const PointPair e = given.at(p);
      if (!isZeroed(lines[p])) index.add(p, e.start, e.end);
    }
  } else if (ranked && liveNumbers.pointCount > 0) {
    index.reset(0, static_cast<int>(count) - 1, liveNumbers.pointCount, true);
    for (std::size_t k = 0; k < count; ++k) {
      const PointPair e = liveNumbers.points[k];
      index.add(static_cast<int>(k), e.start, e.end);
    }
  } else if (ranked) {
    index.reset(0, static_cast<int>(count) - 1);
    for (std::size_t k = 0; k < count; ++k) {
      const Ends& line = lines[live[k]];
      if (!isZeroed(line)) index.add(static_cast<int>(k), line.x1, line.y1, line.x2, line.y2);
    }
  } else {
    index.reset(first, last);
    for (int p = first; p <= last; ++p) {
      const Ends& line = lines[p];
      if (!isZeroed(line)) index.add(p, line.x1, line.y1, line.x2, line.y2);
    }
  }
  index.build();
  TouchingLines touching;
  std::size_t lonelyCount = 0;
  for (std::size_t k = 0; k < count; ++k) {
    const int r = positionAt(k);
    Ends& A = lines[r];
    if (isZeroed(A)) continue;
    // r's place in the index
    const int entered = ranked ? static_cast<int>(k) : r;
    EndPoints ends{index.startPoint(entered), index.endPoint(entered)};
    if (alone(index, ends.start) && alone(index, ends.end)) {
      lonely[static_cast<std::size_t>(r)] = 1;
      ++lonelyCount;
      continue;
    }
    int after = entered;
    auto search = [&](EndpointIndex::PointLists& lists, int point, int& far) {
      return lists.firstAcceptedFar(point, after, [](int) { return true; }, far);
    };
    touching.clear();
    for (int f = touching.next(index, ends, after, search); f != EndpointIndex::kNone;
         f = touching.next(index, ends, after, search)) {
      after = f;
      Ends& B = lines[lineAt(f)];
      if (mergeRecords(A, B)) {
        const EndPoints b = touching.found(index);
        followMerge(A, B, b, ends);
        zero(B);
        index.remove(f, b.start, b.end);
        ++connected;
        if (grew.empty() || grew.back() != r) grew.push_back(r);
      }
    }
    if (!grew.empty() && grew.back() == r) {
      // The line's new end points, for the next run's index: no search of
      // this run looks at or below r again.
      index.setEndPoints(entered, ends.start, ends.end);
      // A line that grew to points where the build found no other line is
      // alone from now on.
      if (alone(index, ends.start) && alone(index, ends.end)) {
        lonely[static_cast<std::size_t>(r)] = 1;
        ++lonelyCount;
      }
    }
  }
  auto removed = [&](int p) { return isZeroed(lines[p]) || lonely[static_cast<std::size_t>(p)] != 0; };
  if (whole && 2 * (static_cast<std::size_t>(connected) + lonelyCount) < count) return connected;
  // The next run goes over the live list. Its index takes the point
  // numbers of this one (the lines that grew with their new end points,
  // set at the end of their turns) where it holds a good share of the points: a build over a few lines
  // hashes them in less time than a pass over every point takes.
  std::size_t left = 0;
  for (std::size_t k = 0; k < count; ++k) left += removed(positionAt(k)) ? 0 : 1;
  const bool carry = static_cast<std::int64_t>(left) * GivenNumbers::kGivenNumbersShare >= index.points();
  liveNumbers.points.clear();
  liveNumbers.pointCount = carry ? index.points() : 0;
  if (carry) liveNumbers.points.reserve(left);
  std::size_t kept = 0;
  if (!ranked) live.clear();
  for (std::size_t k = 0; k < count; ++k) {
    const int p = positionAt(k);
    if (removed(p)) continue;
    const int entered = ranked ? static_cast<int>(k) : p;
    if (carry) liveNumbers.points.push_back(PointPair{index.startPoint(entered), index.endPoint(entered)});
    if (ranked)
      live[kept] = p;
    else
      live.push_back(p);
    ++kept;
  }
  if (ranked) live.resize(kept);
  whole = false;
  return connected;
}

// One run of the slow joining over a few lines 1..n, all live, by the
// plain pair loops; marks removed lines in markList and returns the number
// connected.
int slowRunOfFew(LineTable& table, const std::vector<float>& gradientList, std::vector<std::int8_t>& markList,
                 float threshold) {
  const int n = table.count;
  auto grad = [&](int k) { return gradientList[static_cast<std::size_t>(k)]; };
  auto live = [&](int k) { return markList[static_cast<std::size_t>(k)] != 0; };
  int connected = 0;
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

// In the slow joining's markList: a live line found alone at both of its
// end points (it never joins; see alone()).
constexpr std::int8_t kAlone = 1;

// One run of the slow joining over lines 1..n, all live, by the end-point
// index: each line A takes in, one after the other, the lowest later live
// line of nearly its gradient that touches its current end points. Marks
// removed lines in markList, and lines alone as kAlone (the index of a
// later run leaves them out), notes in `grew` the lines that took in
// something, ascending, with their end points' numbers at the run's end in
// `grownEnds`, and returns the number connected.
int slowRunWhole(LineTable& table, const std::vector<float>& gradientList, std::vector<std::int8_t>& markList,
                 float threshold, EndpointIndex& index, std::vector<int>& grew, std::vector<EndPoints>& grownEnds,
                 const GivenNumbers& given) {
  const int n = table.count;
  auto grad = [&](int k) { return gradientList[static_cast<std::size_t>(k)]; };
  auto live = [&](int k) { return markList[static_cast<std::size_t>(k)] != 0; };
  int connected = 0;
  const bool numbered = given.worth(static_cast<std::size_t>(n));
  if (numbered) {
    index.reset(1, n, given.facts->pointCount, given.renumber);
  } else {
    index.reset(1, n);
  }
  for (int k = 1; k <= n; ++k) {
    if (markList[static_cast<std::size_t>(k)] == kAlone) continue;
    if (numbered) {
      const PointPair e = given.at(k);
      index.add(k, e.start, e.end);
    } else {
      index.add(k, table[k]);
    }
  }
  index.build(gradientList.data());
  const double reach = threshold;
  TouchingLines touching;
  for (int i = 1; i <= n; ++i) {
    if (!live(i) || markList[static_cast<std::size_t>(i)] == kAlone) continue;
    EndPoints ends{index.startPoint(i), index.endPoint(i)};
    if (alone(index, ends.start) && alone(index, ends.end)) {
      markList[static_cast<std::size_t>(i)] = kAlone;
      continue;
    }
    float gA = grad(i);
    auto close = [&](int j) { return live(j) && gradientsClose(grad(j), gA, threshold); };
    int after = i;
    auto search = [&](EndpointIndex::PointLists& lists, int point, int& far) {
      return lists.firstAcceptedNearFar(point, after, gA, reach, close, far);
    };
    touching.clear();
    for (int j = touching.next(index, ends, after, search); j != EndpointIndex::kNone;
         j = touching.next(index, ends, after, search)) {
      after = j;
      if (mergeInto(table, i, j)) {
        followMerge(table[i], table[j], touching.found(index), ends);
        markList[static_cast<std::size_t>(j)] = 0;
        index.pass(j);
        ++connected;
        if (grew.empty() || grew.back() != i) grew.push_back(i);
      }
    }
    if (!grew.empty() && grew.back() == i) {
      grownEnds.push_back(ends);
      // A line that grew to points where the build found no other line is
      // alone from now on (see alone()).
      if (alone(index, ends.start) && alone(index, ends.end)) markList[static_cast<std::size_t>(i)] = kAlone;
    }
    // Later searches of the run look only above i.
    index.pass(i);
  }
  return connected;
}

// Whether the run after a whole run (by `index`, over lines 1..n, before
// the compaction) is sure to connect nothing. As in laterRuns, two lines
// can join in that run only if one of them grew in this one, and they then
// touch at an end point of the one that grew: so it is enough that no live
// line but the grown one itself stands at a grown line's end point with a
// gradient close to its own. One pass over the lines' end-point numbers;
// where a point is not known it answers false, and the run is made.
bool nextRunJoinsNothing(const EndpointIndex& index, int n, const std::vector<int>& grew,
                         const std::vector<EndPoints>& grownEnds, const std::vector<std::int8_t>& markList,
                         const std::vector<float>& gradientList, float threshold) {
  const int points = index.points();
  auto known = [&](int point) { return point >= 0 && point < points; };
  // By point, the first of a list of the live lines there (kNone: none
  // yet), kept only at the grown lines' end points (else kElsewhere).
  constexpr int kElsewhere = EndpointIndex::kNone - 1;
  std::vector<int> first(static_cast<std::size_t>(points), kElsewhere);
  for (EndPoints e : grownEnds) {
    if (!known(e.start) || !known(e.end)) return false;
    first[static_cast<std::size_t>(e.start)] = first[static_cast<std::size_t>(e.end)] = EndpointIndex::kNone;
  }
  struct Entry {
    int line, next;
    bool grown;
  };
  std::vector<Entry> entries;
  auto enter = [&](int point, int line, bool grown) {
    int& head = first[static_cast<std::size_t>(point)];
    if (head == kElsewhere) return;
    entries.push_back(Entry{line, head, grown});
    head = static_cast<int>(entries.size()) - 1;
  };
  std::size_t next = 0;
  for (int k = 1; k <= n; ++k) {
    if (markList[static_cast<std::size_t>(k)] == 0) continue;
    EndPoints e;
    const bool grown = next < grew.size() && grew[next] == k;
    if (grown) {
      e = grownEnds[next++];
    } else {
      e = EndPoints{index.startPoint(k), index.endPoint(k)};
      if (!known(e.start) || !known(e.end)) return false;
    }
    enter(e.start, k, grown);
    if (e.end != e.start) enter(e.end, k, grown);
  }
  auto gradient = [&](int k) { return gradientList[static_cast<std::size_t>(k)]; };
  // At a point of a few lines every grown one is held against the others.
  // At one of many (the centre of a fan) the grown lines' gradients are
  // put in order, and every other line there needs only the nearest of
  // them, as does each grown line among them.
  constexpr int kFewLines = 16;
  std::vector<float> grownThere;
  for (std::size_t g = 0; g < grew.size(); ++g) {
    for (int point : {grownEnds[g].start, grownEnds[g].end}) {
      int& head = first[static_cast<std::size_t>(point)];
      if (head == kElsewhere) continue;  // done
      int lines = 0;
      for (int at = head; at != EndpointIndex::kNone && lines <= kFewLines; at = entries[static_cast<std::size_t>(at)].next)
        ++lines;
      if (lines <= kFewLines) {
        for (int at = head; at != EndpointIndex::kNone; at = entries[static_cast<std::size_t>(at)].next) {
          const Entry& a = entries[static_cast<std::size_t>(at)];
          if (!a.grown) continue;
          for (int bt = head; bt != EndpointIndex::kNone; bt = entries[static_cast<std::size_t>(bt)].next) {
            const Entry& b = entries[static_cast<std::size_t>(bt)];
            if (b.line != a.line && gradientsClose(gradient(b.line), gradient(a.line), threshold)) return false;
          }
        }
      } else {
        grownThere.clear();
        for (int at = head; at != EndpointIndex::kNone; at = entries[static_cast<std::size_t>(at)].next) {
          const Entry& a = entries[static_cast<std::size_t>(at)];
          if (!a.grown) continue;
          // No order holds with a gradient that is not a number.
          if (std::isnan(gradient(a.line))) return false;
          grownThere.push_back(gradient(a.line));
        }
        std::sort(grownThere.begin(), grownThere.end());
        // Two grown lines: neighbours in this order (a line stands at a
        // point once, so equal neighbours are two lines).
        for (std::size_t k = 1; k < grownThere.size(); ++k)
          if (gradientsClose(grownThere[k - 1], grownThere[k], threshold)) return false;
        for (int at = head; at != EndpointIndex::kNone; at = entries[static_cast<std::size_t>(at)].next) {
          const Entry& b = entries[static_cast<std::size_t>(at)];
          if (b.grown) continue;
          const float gB = gradient(b.line);
          auto above = std::lower_bound(grownThere.begin(), grownThere.end(), gB);
          if (above != grownThere.end() && gradientsClose(*above, gB, threshold)) return false;
          if (above != grownThere.begin() && gradientsClose(*(above - 1), gB, threshold)) return false;
        }
      }
      head = kElsewhere;
    }
  }
  return true;
}

// The later runs of a joining, once they connect few lines. Each run is
// defined as a loop over every live line A in order, which takes in every
// later live line that may join it (of nearly its gradient, in the slow
// joining) and touches its current end points; the slow joining compacts
// the table after each run. Compacting keeps the live lines' order, so
// these runs go on in the slots as they are, and the slow joining compacts
// once at the end.
//
// A run need not visit every line: in A's turn the later lines stand as
// they stood when the run began (a line changes only in its own turn), so
// A takes in something only if some later line touched it at the start of
// the run. Suppose A and a later line B touch then. Had neither taken in
// anything in the run before, B would have stood there in A's turn of that
// run, and A would have taken it in. So A, or B, grew in the run before:
// the lines worth visiting are those that grew and those before them that
// touch them, which the end-point index finds. Where that would mean going
// through most of a long list, the run visits every live line instead.
//
// The index is built once, over positions first..last of `records` as the
// runs before left them (`grown` holds the positions that grew in the last
// of them, ascending). A line that grows afterwards leaves its place in the
// index and is kept, with its current end points, in a short list of its
// own that is made anew after each run. `live`(p) tells a line that may
// still join from a removed one or one alone, `remove`(p) removes it, and `joins`(j, i) tells whether
// line j may join line i at all. With `gradientOf` (by position) long
// lists are searched by gradient within `reach`. `numbers`, when given,
// number the end points of positions first..last as an earlier index did
// (nothing is hashed then). Returns the count of every run, the last one 0.
template <typename Record, typename Live, typename Remove, typename Joins>
std::vector<int> laterRuns(Record* records, int first, int last, const float* gradientOf, double reach,
                           std::vector<int> grown, Live&& live, Remove&& remove, Joins&& joins,
                           const LineFacts* numbers = nullptr) {
  auto at = [first](int p) { return static_cast<std::size_t>(p - first); };
  const std::size_t span = static_cast<std::size_t>(last - first + 1);
  // A line that grew alone is no line to these runs.
  std::erase_if(grown, [&](int t) { return !live(t); });
  EndpointIndex index;
  if (numbers != nullptr) {
    index.reset(first, last, numbers->pointCount, true);
    for (int p = first; p <= last; ++p) {
      const PointPair e = numbers->points[static_cast<std::size_t>(p)];
      if (live(p)) index.add(p, e.start, e.end);
    }
  } else {
    index.reset(first, last);
    for (int p = first; p <= last; ++p) {
      if (live(p)) index.add(p, records[p].x1, records[p].y1, records[p].x2, records[p].y2);
    }
  }
  index.build(gradientOf);
  auto gradient = [&](int p) { return gradientOf != nullptr ? gradientOf[p] : 0.0f; };
  // The point numbers of each line's current end points.
  std::vector<EndPoints> ends(span);
  for (int p = first; p <= last; ++p) ends[at(p)] = EndPoints{index.startPoint(p), index.endPoint(p)};
  std::vector<std::int8_t> left(span, 0);  // grew since the index was built, and left it
  // (point, position) for both end points of every live line that left the
  // index, ascending; by point, where its entries begin (or -1).
  std::vector<std::pair<int, int>> grownAt;
  // (made once a run has left lines to go over, so as to cost memory only then)
  std::vector<int> grownFrom;
  std::vector<int> visit;
  std::vector<int> counts;
  for (bool firstOfThem = true;; firstOfThem = false) {
    if (!firstOfThem) {
      // The lines that grew in the last run go over to the list.
      std::vector<int> inList;
      for (const auto& [point, p] : grownAt) {
        if (live(p)) inList.push_back(p);
      }
      for (int t : grown) {
        if (!left[at(t)]) {
          left[at(t)] = 1;
          index.remove(t);
        }
        inList.push_back(t);
      }
      std::sort(inList.begin(), inList.end());
      inList.erase(std::unique(inList.begin(), inList.end()), inList.end());
      if (grownFrom.empty()) grownFrom.assign(static_cast<std::size_t>(index.points()), -1);
      for (const auto& [point, p] : grownAt) grownFrom[static_cast<std::size_t>(point)] = -1;
      grownAt.clear();
      for (int p : inList) {
        grownAt.emplace_back(ends[at(p)].start, p);
        if (ends[at(p)].end != ends[at(p)].start) grownAt.emplace_back(ends[at(p)].end, p);
      }
      std::sort(grownAt.begin(), grownAt.end());
      for (std::size_t e = grownAt.size(); e-- > 0;)
        grownFrom[static_cast<std::size_t>(grownAt[e].first)] = static_cast<int>(e);
    }

    // This run visits the lines that grew in the last one and the earlier
    // lines that touch them, unless finding those costs more than a visit
    // of every line.
    visit.clear();
    std::size_t looked = 0;
    bool everyLine = false;
    for (int t : grown) {
      visit.push_back(t);
      const float g = gradient(t);
      auto note = [&](int p) {
        ++looked;
        if (p < t && live(p) && joins(p, t)) visit.push_back(p);
      };
      for (int point : {ends[at(t)].start, ends[at(t)].end}) {
        index.starts().forEachNear(point, g, reach, note);
        index.ends().forEachNear(point, g, reach, note);
        if (!grownAt.empty() && grownFrom[static_cast<std::size_t>(point)] >= 0) {
          for (auto it = grownAt.begin() + grownFrom[static_cast<std::size_t>(point)];
               it != grownAt.end() && it->first == point; ++it)
            note(it->second);
        }
      }
      if (looked > 2 * span) {
        everyLine = true;
        break;
      }
    }
    if (everyLine) {
      visit.clear();
      for (int p = first; p <= last; ++p) {
        if (live(p)) visit.push_back(p);
      }
    } else {
      std::sort(visit.begin(), visit.end());
      visit.erase(std::unique(visit.begin(), visit.end()), visit.end());
    }

    int connected = 0;
    grown.clear();
    TouchingLines touching;
    for (int i : visit) {
      if (!live(i)) continue;
      const float gA = gradient(i);
      auto accept = [&](int j) { return live(j) && joins(j, i); };
      int after = i;
      auto inGrown = [&](int point, int best) {
        const int from = grownFrom[static_cast<std::size_t>(point)];
        if (from < 0) return best;
        auto it = std::lower_bound(grownAt.begin() + from, grownAt.end(), std::pair{point, after + 1});
        for (; it != grownAt.end() && it->first == point; ++it) {
          const int p = it->second;
          if (best != EndpointIndex::kNone && p >= best) break;
          if (accept(p)) return p;
        }
        return best;
      };
      // (The lines' end points come from `ends`, which follows the lines
      // that left the index.)
      auto search = [&](EndpointIndex::PointLists& lists, int point, int&) {
        if (point == EndpointIndex::kNone) return EndpointIndex::kNone;
        return gradientOf != nullptr ? lists.firstAcceptedNear(point, after, EndpointIndex::kNone, gA, reach, accept)
                                     : lists.firstAccepted(point, after, EndpointIndex::kNone, accept);
      };
      touching.clear();
      for (;;) {
        const EndPoints a = ends[at(i)];
        int j = touching.next(index, a, after, search);
        if (!grownAt.empty()) j = inGrown(a.end, inGrown(a.start, j));
        if (j == EndpointIndex::kNone) break;
        after = j;
        if (mergeRecords(records[i], records[j])) {
          followMerge(records[i], records[j], ends[at(j)], ends[at(i)]);
          remove(j);
          index.pass(j);
          ++connected;
          if (grown.empty() || grown.back() != i) grown.push_back(i);
        }
      }
    }
    counts.push_back(connected);
    if (connected == 0) return counts;
  }
}

}  // namespace

bool mergeInto(LineTable& table, int a, int b) { return mergeRecords(table[a], table[b]); }

int fastJoin(LineTable& table, std::vector<float>& gradientList, const std::vector<int>& orderList,
             float angleThreshold, Console& console, unsigned parts) {
  const int n = table.count;
  GradientEntries sorted(static_cast<std::size_t>(std::max(n, 0)) + 1);
  for (int p = 1; p <= n; ++p) {
    const int slot = orderList[static_cast<std::size_t>(p)];
    sorted[static_cast<std::size_t>(p)] = GradientEntry{gradientList[static_cast<std::size_t>(slot)], slot};
  }
  return fastJoin(table, sorted, angleThreshold, console, &gradientList, nullptr, parts);
}

int fastJoin(LineTable& table, const GradientEntries& sorted, float angleThreshold, Console& console,
             std::vector<float>* gradientList, const LineFacts* facts, unsigned parts) {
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

  // By position, for the groups large enough for the index.
  std::vector<std::uint8_t> lonely;
  for (auto [first, last] : groups) {
    if (last - first + 1 > kSmallGroup) {
      lonely.assign(static_cast<std::size_t>(n) + 1, 0);
      break;
    }
  }
  // Joins groups from..to - 1, each run after run until a run connects
  // nothing, with an index and lists of their own; adds each run's count
  // to `runCounts`.
  auto joinGroups = [&](std::size_t from, std::size_t to, std::vector<int>& runCounts) {
    EndpointIndex index;
    std::vector<int> live;
    LineFacts liveNumbers;  // by place in `live`, while pointCount > 0
    std::vector<int> grew;
    auto count = [&](std::size_t run, int connected) {
      if (runCounts.size() <= run) runCounts.push_back(0);
      runCounts[run] += connected;
    };
    for (std::size_t g = from; g < to; ++g) {
      const auto [first, last] = groups[g];
      bool whole = true;
      liveNumbers.pointCount = 0;
      int left = last - first + 1;
      for (std::size_t run = 0;; ++run) {
        // The given numbers hold for the lines as they stand before the
        // group's first run.
        const GivenNumbers given{run == 0 ? facts : nullptr, &sorted};
        int connected = joinGroupOnce(lines.get(), first, last, index, whole, live, liveNumbers, grew, lonely, given);
        count(run, connected);
        if (connected == 0) break;
        left -= connected;
        // Once a run connects few lines, the next ones visit only what they
        // can change.
        if (last - first + 1 > kSmallGroup && static_cast<std::int64_t>(connected) * kFewConnected < left) {
          // The whole runs' index and list go before the later runs make theirs.
          index = EndpointIndex();
          std::vector<int>().swap(live);
          liveNumbers = LineFacts();
          std::vector<int> later = laterRuns(
              lines.get(), first, last, nullptr, 0.0, grew,
              [&](int p) { return !isZeroed(lines[static_cast<std::size_t>(p)]) && lonely[static_cast<std::size_t>(p)] == 0; },
              [&](int p) { zero(lines[static_cast<std::size_t>(p)]); }, [](int, int) { return true; });
          for (int connectedLater : later) count(++run, connectedLater);
          break;
        }
      }
    }
  };
  // A merge stays inside its group, so groups can be joined side by side:
  // consecutive groups of about equal lines go to each part, whose run
  // counts add up to the same sums.
  std::vector<int> runCounts;
  std::vector<std::size_t> cuts = {0};
  if (parts > 1) {
    std::int64_t grouped = 0;
    for (auto [first, last] : groups) grouped += last - first + 1;
    std::int64_t sum = 0;
    for (std::size_t g = 0; g < groups.size(); ++g) {
      sum += groups[g].second - groups[g].first + 1;
      if (sum * parts >= grouped * static_cast<std::int64_t>(cuts.size()) && g + 1 < groups.size()) cuts.push_back(g + 1);
    }
  }
  cuts.push_back(groups.size());
  if (cuts.size() <= 2) {
    joinGroups(0, groups.size(), runCounts);
  } else {
    std::vector<std::vector<int>> partCounts(cuts.size() - 1);
    inParts(0, static_cast<int>(partCounts.size()) - 1, static_cast<unsigned>(partCounts.size()),
            [&](unsigned, int from, int to) {
              for (int c = from; c <= to; ++c)
                joinGroups(cuts[static_cast<std::size_t>(c)], cuts[static_cast<std::size_t>(c) + 1],
                           partCounts[static_cast<std::size_t>(c)]);
            });
    for (const std::vector<int>& counts : partCounts) {
      if (runCounts.size() < counts.size()) runCounts.resize(counts.size(), 0);
      for (std::size_t run = 0; run < counts.size(); ++run) runCounts[run] += counts[run];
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

int slowJoin(LineTable& table, std::vector<float>& gradientList, float angleThreshold, Console& console,
             const LineFacts* facts) {
  return slowJoin(table, gradientList, angleThreshold, console, kFewConnected, facts);
}

int slowJoin(LineTable& table, std::vector<float>& gradientList, float angleThreshold, Console& console,
             int fewConnected, const LineFacts* facts) {
  // No difference of gradients is below a threshold of 0 or less.
  if (table.count > kSmallGroup && !(angleThreshold > 0)) {
    printRun(console, 1, table.count / 20, 0);
    return 0;
  }
  std::vector<std::int8_t> markList(static_cast<std::size_t>(std::max(table.count, 0)) + 1, -1);
  EndpointIndex index;
  std::vector<int> grew;
  std::vector<EndPoints> grownEnds;
  // The point numbers of a whole run's index, by slot after the compaction
  // (the lines that grew with their new end points): the next index, of
  // the same lines, takes them instead of hashing every point again.
  LineFacts carried;
  bool carriedKnown = false;
  int total = 0;
  for (int run = 1;; ++run) {
    const int n = table.count;
    grew.clear();
    grownEnds.clear();
    const GivenNumbers given =
        run == 1 ? GivenNumbers{facts, nullptr} : GivenNumbers{carriedKnown ? &carried : nullptr, nullptr, true};
    int connected = n <= kSmallGroup ? slowRunOfFew(table, gradientList, markList, angleThreshold)
                                     : slowRunWhole(table, gradientList, markList, angleThreshold, index, grew,
                                                    grownEnds, given);
    // A next whole run by the index (not by laterRuns) that is sure to
    // connect nothing only shows its count.
    const int remaining = n - connected;
    const bool nextWhole =
        remaining > kSmallGroup && static_cast<std::int64_t>(connected) * fewConnected >= remaining;
    const bool nextJoinsNothing =
        connected > 0 && n > kSmallGroup && n <= kMostLinesForNothingProof && nextWhole &&
        nextRunJoinsNothing(index, n, grew, grownEnds, markList, gradientList, angleThreshold);
    // The slots of the lines that grew go along with the compaction, which
    // moves nothing after a run that removed nothing.
    std::size_t next = 0;
    // (worth it where the next index holds a good share of the points: a
    // build over a few lines hashes them in less time than a pass over
    // every point takes)
    carriedKnown = false;
    if (connected > 0 && n > kSmallGroup && !nextJoinsNothing) {
      std::int64_t entered = 0;
      for (int k = 1; k <= n; ++k) {
        const std::int8_t mark = markList[static_cast<std::size_t>(k)];
        entered += mark != 0 && mark != kAlone ? 1 : 0;
      }
      carriedKnown = entered * GivenNumbers::kGivenNumbersShare >= index.points();
    }
    if (carriedKnown) {
      carried.points.assign(static_cast<std::size_t>(remaining) + 1, PointPair{EndpointIndex::kNone, EndpointIndex::kNone});
      carried.pointCount = index.points();
    }
    if (connected > 0) {
      table.compact([&](int k) { return markList[static_cast<std::size_t>(k)] != 0; },
                    [&](int keep, int k) {
                      markList[static_cast<std::size_t>(keep)] = markList[static_cast<std::size_t>(k)];
                      gradientList[static_cast<std::size_t>(keep)] = gradientList[static_cast<std::size_t>(k)];
                      const bool grown = next < grew.size() && grew[next] == k;
                      if (carriedKnown) {
                        carried.points[static_cast<std::size_t>(keep)] =
                            grown ? PointPair{grownEnds[next].start, grownEnds[next].end}
                                  : PointPair{index.startPoint(k), index.endPoint(k)};
                      }
                      if (grown) grew[next++] = keep;
                    });
    }
    printRun(console, run, n / 20, connected);
    total += connected;
    if (connected == 0) break;
    if (nextJoinsNothing) {
      printRun(console, run + 1, table.count / 20, 0);
      break;
    }
    // Once a run connects few lines, the next ones visit only what they
    // can change.
    if (table.count > kSmallGroup && static_cast<std::int64_t>(connected) * fewConnected < table.count) {
      index = EndpointIndex();
      std::vector<std::int8_t> live(static_cast<std::size_t>(table.count) + 1, 1);
      const double threshold = angleThreshold;
      std::vector<int> counts = laterRuns(
          &table[0], 1, table.count, gradientList.data(), threshold, std::move(grew),
          [&](int p) { return live[static_cast<std::size_t>(p)] != 0 && markList[static_cast<std::size_t>(p)] != kAlone; },
          [&](int p) { live[static_cast<std::size_t>(p)] = 0; },
          [&](int j, int i) {
            return gradientsClose(gradientList[static_cast<std::size_t>(j)], gradientList[static_cast<std::size_t>(i)],
                                  angleThreshold);
          },
          carriedKnown ? &carried : nullptr);
      int liveCount = table.count;
      for (int count : counts) {
        printRun(console, ++run, liveCount / 20, count);
        liveCount -= count;
        total += count;
      }
      table.compact([&](int k) { return live[static_cast<std::size_t>(k)] != 0; },
                    [&](int keep, int k) {
                      gradientList[static_cast<std::size_t>(keep)] = gradientList[static_cast<std::size_t>(k)];
                    });
      return total;
    }
  }
  return total;
}

}  // namespace hpgl::vectrim
