// The travel-saving order: see travel_order.h.
//
// The ends of the chains live in a k-d tree held implicitly in one array
// (each range's middle entry splits it, by x and y in turn), with a count
// of the ends not yet drawn per subtree, so that a nearest-end search
// skips drawn parts of the drawing and stays logarithmic to the last line.
// Ties in distance go to the lower end number, so the order depends on
// nothing but the table.
#include "vectrim/travel_order.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "vectrim/endpoint_index.h"

namespace hpgl::vectrim {

PlotPoint entryPoint(const LineRecord& line, bool reversed) {
  return reversed ? PlotPoint{static_cast<double>(line.x2), static_cast<double>(line.y2)}
                  : PlotPoint{static_cast<double>(line.x1), static_cast<double>(line.y1)};
}

PlotPoint exitPoint(const LineRecord& line, bool reversed) { return entryPoint(line, !reversed); }

namespace {

double distance(PlotPoint a, PlotPoint b) { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y)); }

// What a pen-up move costs the improvement: its length, and for lifting
// and lowering the pen as much as a move of 10 mm (400 plotter units), so
// that a move is not split into two shorter ones with a lift more.
constexpr double kLiftCost = 400;
double moveCost(double length) { return length > 0 ? length + kLiftCost : 0.0; }
double squared(double v) { return v * v; }

// The ends of the chains: end e is the start of chain e / 2 when e is even,
// else its end. Ranges of up to kLeaf ends are leaves, searched through.
class EndTree {
 public:
  explicit EndTree(const std::vector<PlotPoint>& points) {
    const int ends = static_cast<int>(points.size());
    items_.resize(static_cast<std::size_t>(ends));
    for (int e = 0; e < ends; ++e) {
      const PlotPoint& p = points[static_cast<std::size_t>(e)];
      items_[static_cast<std::size_t>(e)] = Item{static_cast<float>(p.x), static_cast<float>(p.y), e, 0};
    }
    build(0, ends, 0);
    placeOf_.resize(static_cast<std::size_t>(ends));
    for (int k = 0; k < ends; ++k) placeOf_[static_cast<std::size_t>(items_[static_cast<std::size_t>(k)].end)] = k;
    countAlive(0, ends);
  }

  // The end not yet taken nearest to p (lowest number on ties); -1 when
  // every end is taken.
  int nearest(PlotPoint p) const {
    int best = -1;
    double bestSquared = std::numeric_limits<double>::infinity();
    visit(p, [&](int end, double d) {
      if (d < bestSquared || (d == bestSquared && end < best)) {
        bestSquared = d;
        best = end;
      }
    }, [&] { return bestSquared; });
    return best;
  }

  // Up to `k` ends not yet taken nearest to p, nearest first (lower end
  // number first at equal distance). `k` is small: the list is kept in
  // order by insertion, which costs less than a heap where a grid puts many
  // ends at the same distance.
  void nearest(PlotPoint p, std::size_t k, std::vector<std::pair<double, int>>& out) const {
    out.clear();
    if (k == 0) return;
    visit(p, [&](int end, double d) {
      const std::pair<double, int> candidate{d, end};
      if (out.size() == k) {
        if (!(candidate < out.back())) return;
        out.pop_back();
      }
      auto at = out.end();
      while (at != out.begin() && candidate < *(at - 1)) --at;
      out.insert(at, candidate);
    }, [&] { return out.size() < k ? std::numeric_limits<double>::infinity() : out.back().first; });
  }

  void take(int end) {
    const int place = placeOf_[static_cast<std::size_t>(end)];
    if (items_[static_cast<std::size_t>(place)].taken()) return;
    int lo = 0, hi = static_cast<int>(items_.size());
    while (hi - lo > kLeaf) {
      int mid = lo + (hi - lo) / 2;
      --items_[static_cast<std::size_t>(mid)].alive;
      if (mid == place) break;
      if (place < mid)
        hi = mid;
      else
        lo = mid + 1;
    }
    if (hi - lo <= kLeaf) --items_[static_cast<std::size_t>(lo)].alive;
    Item& item = items_[static_cast<std::size_t>(place)];
    item.end = ~item.end;
  }

  void takeAllBack() {
    for (Item& item : items_) {
      if (item.taken()) item.end = ~item.end;
    }
    countAlive(0, static_cast<int>(items_.size()));
  }

 private:
  static constexpr int kLeaf = 8;
  // `alive` is the count of the ends not taken in the range whose middle
  // (or, for a leaf, whose start) the item is, kept beside the point so
  // that a search reads one place per step.
  // A taken end is kept as ~end.
  struct Item {
    float x, y;
    int end;
    int alive;
    bool taken() const { return end < 0; }
  };

  void build(int lo, int hi, int depth) {
    while (hi - lo > kLeaf) {
      int mid = lo + (hi - lo) / 2;
      // Equal keys may fall on either side; the result is still the same
      // for the same input.
      if (depth % 2 == 0)
        std::nth_element(items_.begin() + lo, items_.begin() + mid, items_.begin() + hi,
                         [](const Item& a, const Item& b) { return a.x < b.x; });
      else
        std::nth_element(items_.begin() + lo, items_.begin() + mid, items_.begin() + hi,
                         [](const Item& a, const Item& b) { return a.y < b.y; });
      build(lo, mid, depth + 1);
      lo = mid + 1;
      ++depth;
    }
  }

  // The count of a range stands at its middle, that of a leaf at its start.
  int countAlive(int lo, int hi) {
    if (lo >= hi) return 0;
    if (hi - lo <= kLeaf) {
      items_[static_cast<std::size_t>(lo)].alive = hi - lo;
      return hi - lo;
    }
    int mid = lo + (hi - lo) / 2;
    int n = 1 + countAlive(lo, mid) + countAlive(mid + 1, hi);
    items_[static_cast<std::size_t>(mid)].alive = n;
    return n;
  }

  // Calls found(end, squared distance) for the ends not yet taken, pruning
  // subtrees that lie farther than bound() (a squared distance).
  template <typename Found, typename Bound>
  void visit(PlotPoint p, Found&& found, Bound&& bound) const {
    struct Range {
      int lo, hi, depth;
      double planeSquared;
    };
    Range stack[128];
    int top = 0;
    auto offer = [&](const Item& item) {
      if (item.taken()) return;
      double d = squared(static_cast<double>(item.x) - p.x) + squared(static_cast<double>(item.y) - p.y);
      if (d <= bound()) found(item.end, d);
    };
    stack[top++] = Range{0, static_cast<int>(items_.size()), 0, 0.0};
    while (top > 0) {
      Range r = stack[--top];
      if (r.lo >= r.hi || r.planeSquared > bound()) continue;
      if (r.hi - r.lo <= kLeaf) {
        if (items_[static_cast<std::size_t>(r.lo)].alive == 0) continue;
        for (int k = r.lo; k < r.hi; ++k) offer(items_[static_cast<std::size_t>(k)]);
        continue;
      }
      int mid = r.lo + (r.hi - r.lo) / 2;
      const Item& item = items_[static_cast<std::size_t>(mid)];
      if (item.alive == 0) continue;
      offer(item);
      double offset = r.depth % 2 == 0 ? p.x - static_cast<double>(item.x) : p.y - static_cast<double>(item.y);
      Range left{r.lo, mid, r.depth + 1, r.planeSquared}, right{mid + 1, r.hi, r.depth + 1, r.planeSquared};
      // The far side only holds ends at least |offset| away; it is left
      // out at once when the bound already rules it out.
      const double farSquared = std::max(r.planeSquared, squared(offset));
      if (offset < 0) {
        right.planeSquared = farSquared;
        if (farSquared <= bound()) stack[top++] = right;
        stack[top++] = left;
      } else {
        left.planeSquared = farSquared;
        if (farSquared <= bound()) stack[top++] = left;
        stack[top++] = right;
      }
    }
  }

  std::vector<Item> items_;
  std::vector<int> placeOf_;  // by end
};

// Chains: the pass's lines cut into maximal paths through points where
// exactly two lines meet, each path with its lines in drawing order. The
// order is made of whole chains, so that a curve is never entered in its
// middle; where more lines meet, the greedy step picks the continuation.
// A loop, a chain that ends where it starts, may be entered at any of its
// points: `rotation` is the line it starts with.
struct Chains {
  std::vector<OrderedLine> lines;  // chain after chain
  std::vector<int> first;          // by chain, into lines; one more at the end
  std::vector<bool> loop;          // by chain
  std::vector<int> rotation;       // by chain

  int count() const { return static_cast<int>(first.size()) - 1; }
  int length(int chain) const { return first[at(chain) + 1] - first[at(chain)]; }
  const OrderedLine& line(int chain, int k) const { return lines[at(first[at(chain)] + k)]; }
  PlotPoint entry(const LineTable& table, int chain, bool reversed) const {
    if (loop[at(chain)]) {
      const OrderedLine& l = line(chain, rotation[at(chain)]);
      return entryPoint(table[l.slot], l.reversed);
    }
    const OrderedLine& l = line(chain, reversed ? length(chain) - 1 : 0);
    return entryPoint(table[l.slot], l.reversed != reversed);
  }
  PlotPoint exit(const LineTable& table, int chain, bool reversed) const { return entry(table, chain, !reversed); }
  // Appends the chain's lines in drawing order.
  void layOut(int chain, bool reversed, std::vector<OrderedLine>& out) const {
    const int n = length(chain), r = loop[at(chain)] ? rotation[at(chain)] : 0;
    for (int k = 0; k < n; ++k) {
      if (!reversed) {
        out.push_back(line(chain, (r + k) % n));
      } else {
        OrderedLine l = line(chain, ((r - 1 - k) % n + n) % n);
        l.reversed = !l.reversed;
        out.push_back(l);
      }
    }
  }

 private:
  static std::size_t at(int k) { return static_cast<std::size_t>(k); }
};

// The ends that the greedy step may enter a chain at: the two ends of an
// open chain (`line` -1 for its start, -2 for its end), every point of a
// loop (`line` the one starting there). A chain's ends are numbered
// together, from firstEnd[chain] on.
struct ChainEnds {
  std::vector<PlotPoint> points;
  std::vector<int> chain, line;
  std::vector<int> firstEnd;  // by chain; one more at the end
};

ChainEnds chainEnds(const LineTable& table, const Chains& chains) {
  ChainEnds ends;
  for (int c = 0; c < chains.count(); ++c) {
    ends.firstEnd.push_back(static_cast<int>(ends.points.size()));
    if (chains.loop[static_cast<std::size_t>(c)]) {
      for (int k = 0; k < chains.length(c); ++k) {
        const OrderedLine& l = chains.line(c, k);
        ends.points.push_back(entryPoint(table[l.slot], l.reversed));
        ends.chain.push_back(c);
        ends.line.push_back(k);
      }
    } else {
      for (int which : {-1, -2}) {
        ends.points.push_back(which == -1 ? chains.entry(table, c, false) : chains.exit(table, c, false));
        ends.chain.push_back(c);
        ends.line.push_back(which);
      }
    }
  }
  ends.firstEnd.push_back(static_cast<int>(ends.points.size()));
  return ends;
}

// Present lines at a point of the index, counted up to `enough`.
int linesAt(EndpointIndex& index, int point, int enough) {
  int found = 0;
  for (EndpointIndex::PointLists* lists : {&index.starts(), &index.ends()}) {
    for (int e = lists->find(point, 0); e != EndpointIndex::kNone && found < enough; e = lists->next(point, e))
      ++found;
  }
  return found;
}

// All lines at a point, while the index has had none removed.
int linesEntered(EndpointIndex& index, int point) {
  return index.starts().entries(point) + index.ends().entries(point);
}

// With `directed`, a chain only goes on with a line that starts where the
// last one ends.
Chains findChains(const LineTable& table, bool directed) {
  const int n = table.count;
  EndpointIndex index;
  index.reset(1, n);
  for (int k = 1; k <= n; ++k) index.add(k, table[k]);
  index.build();
  std::vector<bool> taken(static_cast<std::size_t>(n) + 1, false);
  // The line other than `slot` at `point` when exactly two meet there and
  // it is not taken yet, with whether it starts there; 0 otherwise.
  auto onlyOther = [&](int point, int slot, bool& startsHere) {
    if (linesEntered(index, point) != 2) return 0;
    for (bool starts : {true, false}) {
      EndpointIndex::PointLists& lists = starts ? index.starts() : index.ends();
      for (int e = lists.find(point, 0); e != EndpointIndex::kNone; e = lists.next(point, e)) {
        int other = lists.position(e);
        if (other != slot && !taken[static_cast<std::size_t>(other)]) {
          startsHere = starts;
          return other;
        }
        if (other != slot) return 0;
      }
    }
    return 0;
  };
  Chains chains;
  chains.lines.reserve(static_cast<std::size_t>(n));
  std::vector<OrderedLine> before;
  for (int s = 1; s <= n; ++s) {
    if (taken[static_cast<std::size_t>(s)]) continue;
    taken[static_cast<std::size_t>(s)] = true;
    chains.first.push_back(static_cast<int>(chains.lines.size()));
    // Backwards from the start point: each line found ends where the chain
    // begins.
    before.clear();
    int point = index.startPoint(s), slot = s;
    bool startsHere = false;
    while (int other = onlyOther(point, slot, startsHere)) {
      if (directed && startsHere) break;
      taken[static_cast<std::size_t>(other)] = true;
      before.push_back(OrderedLine{other, startsHere});
      point = startsHere ? index.endPoint(other) : index.startPoint(other);
      slot = other;
    }
    chains.lines.insert(chains.lines.end(), before.rbegin(), before.rend());
    chains.lines.push_back(OrderedLine{s, false});
    point = index.endPoint(s);
    slot = s;
    while (int other = onlyOther(point, slot, startsHere)) {
      if (directed && !startsHere) break;
      taken[static_cast<std::size_t>(other)] = true;
      chains.lines.push_back(OrderedLine{other, !startsHere});
      point = startsHere ? index.endPoint(other) : index.startPoint(other);
      slot = other;
    }
  }
  chains.first.push_back(static_cast<int>(chains.lines.size()));
  const int m = chains.count();
  chains.loop.assign(static_cast<std::size_t>(m), false);
  chains.rotation.assign(static_cast<std::size_t>(m), 0);
  for (int c = 0; c < m; ++c) {
    chains.loop[static_cast<std::size_t>(c)] =
        chains.length(c) >= 2 && chains.entry(table, c, false) == chains.exit(table, c, false);
  }
  return chains;
}

// Greedy over the chains: the nearest chain end not yet drawn, from where
// the pen is. Of the chains that end at that point, one whose far end leads
// on to a chain not yet drawn is taken first: taking one that ends in a
// dead end would leave the others there to be reached by a pen-up move.
std::vector<OrderedLine> greedyOrder(const LineTable& table, Chains& chains, const ChainEnds& ends, EndTree& tree,
                                     PlotPoint start, bool directed) {
  const int m = chains.count();
  // The chains as lines from entry to exit, to find them by their ends.
  EndpointIndex index;
  index.reset(1, m);
  for (int c = 0; c < m; ++c) {
    PlotPoint a = chains.entry(table, c, false), b = chains.exit(table, c, false);
    index.add(c + 1, LineRecord{static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(b.x),
                                static_cast<float>(b.y), 1});
  }
  index.build();
  // Whether another chain end shares a point: only those points are ever
  // asked about, so a drawing whose chains meet nowhere (random strokes)
  // costs the index nothing in the loop. A chain whose ends meet shares
  // its point with itself.
  std::vector<bool> startShared(static_cast<std::size_t>(m) + 1), endShared(static_cast<std::size_t>(m) + 1);
  for (int c = 1; c <= m; ++c) {
    startShared[static_cast<std::size_t>(c)] = linesEntered(index, index.startPoint(c)) >= 2;
    endShared[static_cast<std::size_t>(c)] = linesEntered(index, index.endPoint(c)) >= 2;
  }
  std::vector<OrderedLine> order;
  order.reserve(static_cast<std::size_t>(m));
  PlotPoint at = start;
  // Without loops every chain has two ends, numbered 2c and 2c + 1, and
  // the lookups by end (each a cache miss on a large drawing) are spared.
  const bool openOnly = std::find(chains.loop.begin(), chains.loop.end(), true) == chains.loop.end();
  for (int k = 0; k < m; ++k) {
    const int nearest = tree.nearest(at);
    int chain, line;
    if (openOnly) {
      chain = nearest / 2 + 1;  // as a position of the index
      line = -1 - nearest % 2;
    } else {
      chain = ends.chain[static_cast<std::size_t>(nearest)] + 1;
      line = ends.line[static_cast<std::size_t>(nearest)];
    }
    bool reversed = line == -2;
    const bool loop = line >= 0;
    if (loop) chains.rotation[static_cast<std::size_t>(chain - 1)] = line;
    auto leadsOn = [&](int c, bool r) {
      // The chain itself stands in its far point's lists too.
      if (!(r ? startShared : endShared)[static_cast<std::size_t>(c)]) return false;
      return linesAt(index, r ? index.startPoint(c) : index.endPoint(c), 2) >= 2;
    };
    const bool pointShared = (reversed ? endShared : startShared)[static_cast<std::size_t>(chain)];
    if (!loop && pointShared && !leadsOn(chain, reversed)) {
      const int point = reversed ? index.endPoint(chain) : index.startPoint(chain);
      // A few candidates are enough: where many chains meet (a fan of
      // rays), looking at all of them for every step would be quadratic.
      constexpr int kLookedAt = 8;
      bool found = false;
      for (bool fromEnd : {false, true}) {
        if (fromEnd && directed) break;
        EndpointIndex::PointLists& lists = fromEnd ? index.ends() : index.starts();
        int looked = 0;
        for (int e = lists.find(point, 0); e != EndpointIndex::kNone && !found && looked++ < kLookedAt;
             e = lists.next(point, e)) {
          int c = lists.position(e);
          if (leadsOn(c, fromEnd)) {
            chain = c;
            reversed = fromEnd;
            found = true;
            // A loop found here is entered at this point, its first.
            chains.rotation[static_cast<std::size_t>(c - 1)] = 0;
          }
        }
      }
    }
    // A chain's ends hold its entry points: an open chain's start and end,
    // a loop's point at each line, where it ends too.
    const int firstEnd = openOnly ? 2 * (chain - 1) : ends.firstEnd[static_cast<std::size_t>(chain - 1)];
    const int lastEnd = openOnly ? firstEnd + 2 : ends.firstEnd[static_cast<std::size_t>(chain)];
    for (int e = firstEnd; e < lastEnd; ++e) tree.take(e);
    if (startShared[static_cast<std::size_t>(chain)] || endShared[static_cast<std::size_t>(chain)]) index.remove(chain);
    order.push_back(OrderedLine{chain - 1, reversed});
    const bool isLoop = !openOnly && chains.loop[static_cast<std::size_t>(chain - 1)];
    at = ends.points[static_cast<std::size_t>(
        isLoop ? firstEnd + chains.rotation[static_cast<std::size_t>(chain - 1)] : firstEnd + (reversed ? 0 : 1))];
  }
  return order;
}

// 2-opt on the open path of chains: for the pen-up move into place i, from
// the exit p of place i - 1 (or the start), the chains with an end near p
// are candidates for place j >= i: reversing places i..j replaces the
// moves p -> entry(i) and exit(j) -> entry(j + 1) by p -> exit(j) and
// entry(i) -> entry(j + 1). Moves are taken while they lower the cost and
// the budget lasts.
void improveOrder(const LineTable& table, const Chains& chains, const ChainEnds& ends, EndTree& tree,
                  PlotPoint start, std::vector<OrderedLine>& order) {
  const std::size_t m = order.size();
  if (m < 3) return;
  constexpr std::size_t kCandidates = 8;
  constexpr int kRounds = 2;
  // Work units: a candidate looked at is one, a place moved by a reversal
  // is one.
  std::int64_t budget = 40 * static_cast<std::int64_t>(m) + 10000;
  std::vector<int> placeOf(m);
  for (std::size_t k = 0; k < m; ++k) placeOf[static_cast<std::size_t>(order[k].slot)] = static_cast<int>(k);
  // The ends of each chain as laid out, looked up for every move.
  std::vector<std::pair<PlotPoint, PlotPoint>> endsOf(m);
  for (std::size_t c = 0; c < m; ++c) {
    endsOf[c] = {chains.entry(table, static_cast<int>(c), false), chains.exit(table, static_cast<int>(c), false)};
  }
  auto entry = [&](std::size_t k) {
    const auto& e = endsOf[static_cast<std::size_t>(order[k].slot)];
    return order[k].reversed ? e.second : e.first;
  };
  auto exit = [&](std::size_t k) {
    const auto& e = endsOf[static_cast<std::size_t>(order[k].slot)];
    return order[k].reversed ? e.first : e.second;
  };
  tree.takeAllBack();
  std::vector<std::pair<double, int>> near;
  for (int round = 0; round < kRounds && budget > 0; ++round) {
    bool improved = false;
    for (std::size_t i = 0; i < m && budget > 0; ++i) {
      const PlotPoint p = i == 0 ? start : exit(i - 1);
      const double into = moveCost(distance(p, entry(i)));
      if (into == 0) continue;
      tree.nearest(p, kCandidates, near);
      for (const auto& [d, end] : near) {
        --budget;
        const std::size_t j =
            static_cast<std::size_t>(placeOf[static_cast<std::size_t>(ends.chain[static_cast<std::size_t>(end)])]);
        // The end must be the exit of its chain as it is drawn now.
        if (j < i || !(ends.points[static_cast<std::size_t>(end)] == exit(j))) continue;
        const double before = into + (j + 1 < m ? moveCost(distance(exit(j), entry(j + 1))) : 0.0);
        const double after =
            moveCost(std::sqrt(d)) + (j + 1 < m ? moveCost(distance(entry(i), entry(j + 1))) : 0.0);
        if (before - after <= 1e-9 * (before + 1.0)) continue;
        const std::int64_t length = static_cast<std::int64_t>(j - i + 1);
        if (length > budget) continue;
        budget -= length;
        std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i), order.begin() + static_cast<std::ptrdiff_t>(j) + 1);
        for (std::size_t k = i; k <= j; ++k) {
          order[k].reversed = !order[k].reversed;
          placeOf[static_cast<std::size_t>(order[k].slot)] = static_cast<int>(k);
        }
        improved = true;
        break;
      }
    }
    if (!improved) break;
  }
}

}  // namespace

std::vector<OrderedLine> travelOrder(const LineTable& table, PlotPoint start, bool reversible) {
  if (table.count <= 0) return {};
  Chains chains = findChains(table, !reversible);
  const ChainEnds ends = chainEnds(table, chains);
  EndTree tree(ends.points);
  // Open chains that keep their direction are entered at their start only.
  if (!reversible) {
    for (std::size_t e = 0; e < ends.points.size(); ++e) {
      if (ends.line[e] == -2) tree.take(static_cast<int>(e));
    }
  }
  // Chain numbers stand in `slot` until the chains are laid out as lines.
  std::vector<OrderedLine> order = greedyOrder(table, chains, ends, tree, start, !reversible);
  if (reversible) improveOrder(table, chains, ends, tree, start, order);
  std::vector<OrderedLine> lines;
  lines.reserve(chains.lines.size());
  for (const OrderedLine& chain : order) chains.layOut(chain.slot, chain.reversed, lines);
  return lines;
}

PenTravel tableTravel(const LineTable& table, const DotTable& dots) {
  PenTravel travel;
  int pen = 0;
  for (int k = 1; k <= table.count; ++k) {
    const LineRecord& line = table[k];
    PlotPoint from = entryPoint(line, false);
    if (k == 1 || !(from == travel.at) || line.pen != pen) travel.startRun(from);
    travel.at = exitPoint(line, false);
    pen = line.pen;
  }
  for (const DotRecord& dot : dots.all()) {
    PlotPoint at{static_cast<double>(dot.x), static_cast<double>(dot.y)};
    if (!(at == travel.at) || dot.pen != pen) travel.startRun(at);
    travel.at = at;
    pen = dot.pen;
  }
  return travel;
}

}  // namespace hpgl::vectrim
