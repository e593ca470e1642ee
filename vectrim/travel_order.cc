// The travel-saving order: see travel_order.h.
//
// Line ends and chain ends are bucketed into a uniform grid of about two
// ends per cell (a counting sort by cell, then each cell's few ends sorted
// by place), so that the ends at one place form one point with its ends in
// ascending number. The line ends' points give the chains; the chain ends'
// points are searched ring by ring outward from the pen. Counts of the
// ends not yet drawn per cell, per block of 8 x 8 cells, per block of 8 x 8
// blocks and so on let a search whose neighbourhood is drawn already climb
// a level and cross the emptied part in a few steps, so that the last
// lines cost no more than the first. Ties in distance go to the lower end
// number, so the order depends on nothing but the table.
#include "vectrim/travel_order.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hpgl::vectrim {

PlotPoint entryPoint(const LineRecord& line, bool reversed) {
  return reversed ? PlotPoint{static_cast<double>(line.x2), static_cast<double>(line.y2)}
                  : PlotPoint{static_cast<double>(line.x1), static_cast<double>(line.y1)};
}

PlotPoint exitPoint(const LineRecord& line, bool reversed) { return entryPoint(line, !reversed); }

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

std::size_t at(int k) { return static_cast<std::size_t>(k); }
double squared(double v) { return v * v; }
double distance(PlotPoint a, PlotPoint b) { return std::sqrt(squared(a.x - b.x) + squared(a.y - b.y)); }

// What a pen-up move costs the improvement: its length, and for lifting
// and lowering the pen as much as a move of 10 mm (400 plotter units), so
// that a move is not split into two shorter ones with a lift more.
constexpr double kLiftCost = 400;
double moveCost(double length) { return length > 0 ? length + kLiftCost : 0.0; }

// Items (line ends, numbered from 0) in a uniform grid. An item is known
// by its place in the grid's order (cell by cell, within a cell by x, y and
// number), so that the data of items near each other lies together. The
// items at one place form a point; an item may be taken (drawn), which the
// counts of its point, cell and blocks follow.
class EndGrid {
 public:
  explicit EndGrid(const std::vector<PlotPoint>& places) { build(places); }

  int size() const { return static_cast<int>(items_.size()); }
  int itemAt(int index) const { return items_[at(index)].item; }
  int indexOf(int item) const { return indexOf_[at(item)]; }
  int pointAt(int index) const { return items_[at(index)].point; }
  PlotPoint place(int index) const {
    const Point& q = points_[at(items_[at(index)].point)];
    return PlotPoint{static_cast<double>(q.x), static_cast<double>(q.y)};
  }
  // A point's items are those at firstIndex(point) up to endIndex(point).
  int firstIndex(int point) const { return points_[at(point)].first; }
  int endIndex(int point) const { return points_[at(point) + 1].first; }
  int aliveAt(int point) const { return points_[at(point)].alive; }

  bool taken(int index) const { return items_[at(index)].taken != 0; }
  void take(int index) {
    Entry& entry = items_[at(index)];
    if (entry.taken) return;
    entry.taken = 1;
    Point& point = points_[at(entry.point)];
    --point.alive;
    const int cy = point.cell / columns_, cx = point.cell - cy * columns_;
    for (std::size_t l = 0; l < levels_.size(); ++l) {
      const int shift = 3 * static_cast<int>(l);
      Level& level = levels_[l];
      --level.count[at((cy >> shift) * level.columns + (cx >> shift))];
    }
  }

  void takeAllBack() {
    for (Entry& entry : items_) entry.taken = 0;
    for (std::size_t p = 0; p + 1 < points_.size(); ++p) {
      points_[p].alive = points_[p + 1].first - points_[p].first;
      points_[p].cursor = points_[p].first;
    }
    countLevels();
  }

  // The first item of `point` not taken (the lowest in number); -1 when
  // all are.
  int firstAliveIndex(int point) {
    Point& q = points_[at(point)];
    int k = q.cursor;
    const int end = points_[at(point) + 1].first;
    while (k < end && items_[at(k)].taken) ++k;
    q.cursor = k;
    return k < end ? k : -1;
  }

  // The item not taken nearest to p (lowest number on ties), as its place
  // in the grid; -1 when every item is taken.
  int nearest(PlotPoint p) {
    int best = -1, bestItem = 0;
    double bestSquared = kInfinity;
    search(
        p,
        [&](int point) {
          const double d = squaredDistanceTo(p, point);
          const int index = firstAliveIndex(point), item = items_[at(index)].item;
          if (best < 0 || d < bestSquared || (d == bestSquared && item < bestItem)) {
            best = index;
            bestItem = item;
            bestSquared = d;
          }
        },
        [&] { return best < 0 ? kInfinity : bestSquared; });
    return best;
  }

  struct Near {
    double squared;
    int item, index;
    bool operator<(const Near& other) const {
      return squared < other.squared || (squared == other.squared && item < other.item);
    }
  };
  // Up to `k` items not taken nearest to p, nearest first (lower number
  // first at equal distance). `k` is small: the list is kept in order by
  // insertion.
  void nearest(PlotPoint p, std::size_t k, std::vector<Near>& out, int rings = std::numeric_limits<int>::max()) {
    out.clear();
    if (k == 0) return;
    search(
        p,
        [&](int point) {
          const double d = squaredDistanceTo(p, point);
          for (int index = firstAliveIndex(point); index < points_[at(point) + 1].first; ++index) {
            const Entry& entry = items_[at(index)];
            if (entry.taken) continue;
            const Near candidate{d, entry.item, index};
            if (out.size() == k) {
              // The point's later items have higher numbers.
              if (!(candidate < out.back())) break;
              out.pop_back();
            }
            auto place = out.end();
            while (place != out.begin() && candidate < *(place - 1)) --place;
            out.insert(place, candidate);
          }
        },
        [&] { return out.size() < k ? kInfinity : out.back().squared; }, rings);
  }

  // Cells and points looked at by the searches so far.
  std::int64_t work() const { return work_; }

 private:
  struct Entry {
    int item, point;
    char taken;
  };
  // One more at the end holds the end of the last point's items.
  struct Point {
    float x, y;
    int first;   // its first item's place
    int alive;   // its items not taken
    int cursor;  // no item before it is alive
    int cell;
  };
  // A level of counts: level l counts the items not taken per block of
  // 8^l x 8^l cells (level 0: per cell).
  struct Level {
    int columns, rows;
    std::vector<int> count;
  };
  // A search that finds nothing within this many rings of a level goes on
  // a level up.
  static constexpr int kRingsPerLevel = 3;

  double squaredDistanceTo(PlotPoint p, int point) const {
    const Point& q = points_[at(point)];
    const double d = squared(p.x - static_cast<double>(q.x)) + squared(p.y - static_cast<double>(q.y));
    return d <= kInfinity ? d : kInfinity;
  }

  int columnOf(double x) const { return indexOf((x - x0_) * inverse_, columns_); }
  int rowOf(double y) const { return indexOf((y - y0_) * inverse_, rows_); }
  static int indexOf(double t, int count) {
    if (!(t >= 0)) return 0;
    if (t >= static_cast<double>(count - 1)) return count - 1;
    return static_cast<int>(t);
  }

  void build(const std::vector<PlotPoint>& places) {
    const int n = static_cast<int>(places.size());
    double minX = kInfinity, minY = kInfinity, maxX = -kInfinity, maxY = -kInfinity;
    for (const PlotPoint& p : places) {
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    if (n == 0) minX = minY = maxX = maxY = 0;
    x0_ = minX;
    y0_ = minY;
    x1_ = maxX;
    y1_ = maxY;
    // About two items per cell where they spread evenly; at least as wide
    // as the drawing's length over the cells, so that a thin drawing gets
    // no more cells than items.
    const double cells = std::max(1.0, n / 2.0), width = maxX - minX, height = maxY - minY;
    double size = std::max(std::sqrt(width * height / cells), std::max(width, height) / cells);
    if (!(size > 0 && size < kInfinity)) size = 1;
    size_ = size;
    inverse_ = 1 / size;
    columns_ = static_cast<int>(std::min(width / size, cells)) + 1;
    rows_ = static_cast<int>(std::min(height / size, cells)) + 1;
    const int cellCount = columns_ * rows_;

    // Counting sort by cell, of the items with their places, so that the
    // sort within a cell reads nothing elsewhere.
    struct Placed {
      float x, y;
      int item;
      bool operator<(const Placed& o) const {
        return x < o.x || (x == o.x && (y < o.y || (y == o.y && item < o.item)));
      }
    };
    std::vector<int> cellOf(at(n));
    std::vector<int> cellFirst(at(cellCount) + 1, 0);
    for (int i = 0; i < n; ++i) {
      const PlotPoint& p = places[at(i)];
      const int cell = rowOf(p.y) * columns_ + columnOf(p.x);
      cellOf[at(i)] = cell;
      ++cellFirst[at(cell) + 1];
    }
    for (std::size_t c = 1; c < cellFirst.size(); ++c) cellFirst[c] += cellFirst[c - 1];
    std::vector<Placed> placed(at(n));
    {
      std::vector<int> fill(cellFirst.begin(), cellFirst.end() - 1);
      for (int i = 0; i < n; ++i) {
        const PlotPoint& p = places[at(i)];
        placed[at(fill[at(cellOf[at(i)])]++)] = Placed{static_cast<float>(p.x), static_cast<float>(p.y), i};
      }
    }
    items_.resize(at(n));
    indexOf_.resize(at(n));
    points_.reserve(at(n) + 1);
    cellPoint_.assign(at(cellCount) + 1, 0);
    for (int c = 0; c < cellCount; ++c) {
      const auto first = placed.begin() + cellFirst[at(c)], last = placed.begin() + cellFirst[at(c) + 1];
      if (last - first <= 16) {
        for (auto i = first + 1; i < last; ++i) {
          const Placed item = *i;
          auto j = i;
          for (; j > first && item < *(j - 1); --j) *j = *(j - 1);
          *j = item;
        }
      } else {
        std::sort(first, last);
      }
      cellPoint_[at(c)] = static_cast<int>(points_.size());
      for (auto i = first; i < last; ++i) {
        const int index = static_cast<int>(i - placed.begin());
        if (i == first || i->x != (i - 1)->x || i->y != (i - 1)->y)
          points_.push_back(Point{i->x, i->y, index, 0, 0, c});
        items_[at(index)] = Entry{i->item, static_cast<int>(points_.size()) - 1, 0};
        indexOf_[at(i->item)] = index;
      }
    }
    cellPoint_[at(cellCount)] = static_cast<int>(points_.size());
    points_.push_back(Point{0, 0, n, 0, 0, 0});
    for (int columns = columns_, rows = rows_;;) {
      levels_.push_back(Level{columns, rows, std::vector<int>(at(columns) * at(rows), 0)});
      if (at(columns) * at(rows) <= 64) break;
      columns = (columns + 7) / 8;
      rows = (rows + 7) / 8;
    }
    takeAllBack();
  }

  void countLevels() {
    std::fill(levels_[0].count.begin(), levels_[0].count.end(), 0);
    for (std::size_t p = 0; p + 1 < points_.size(); ++p) levels_[0].count[at(points_[p].cell)] += points_[p].alive;
    for (std::size_t l = 1; l < levels_.size(); ++l) {
      Level &level = levels_[l], &below = levels_[l - 1];
      std::fill(level.count.begin(), level.count.end(), 0);
      for (int y = 0; y < below.rows; ++y) {
        for (int x = 0; x < below.columns; ++x)
          level.count[at((y >> 3) * level.columns + (x >> 3))] += below.count[at(y * below.columns + x)];
      }
    }
  }

  // The least squared distance from p (inside the grid's box) to the cells
  // of columns lo..hi - 1 and rows bottom..top - 1, a little less so that
  // rounding never hides a nearer point.
  double boxSquared(double px, double py, int lo, int hi, int bottom, int top) const {
    const double left = x0_ + lo * size_, right = x0_ + hi * size_;
    const double low = y0_ + bottom * size_, high = y0_ + top * size_;
    const double dx = std::max({0.0, left - px, px - right}), dy = std::max({0.0, low - py, py - high});
    const double margin = 1e-6 * size_;
    return squared(std::max(0.0, dx - margin)) + squared(std::max(0.0, dy - margin));
  }

  // Calls visit(point) for points with items not taken, ring by ring around
  // p, until the rings left lie farther than bound() (a squared distance).
  template <typename Visit, typename Bound>
  void search(PlotPoint p, Visit&& visit, Bound&& bound, int ringLimit = std::numeric_limits<int>::max()) {
    // Bounds are measured from p moved into the grid's box: no point of
    // the box is nearer to p than to that place.
    const double px = std::clamp(p.x, x0_, x1_), py = std::clamp(p.y, y0_, y1_);
    const int cx = columnOf(px), cy = rowOf(py);
    for (std::size_t l = 0; l < levels_.size(); ++l) {
      const int shift = 3 * static_cast<int>(l);
      const Level& level = levels_[l];
      const int ux = cx >> shift, uy = cy >> shift;
      const int rings = std::min(ringLimit, std::max({ux, level.columns - 1 - ux, uy, level.rows - 1 - uy}));
      bool climb = false;
      for (int r = 0; r <= rings; ++r) {
        if (r > 0) {
          // Ring r lies outside the square of the rings within it.
          const double inner = ringSquared(px, py, ux, uy, r, shift, level);
          if (inner > bound()) return;
          if (r > kRingsPerLevel && l + 1 < levels_.size() && bound() == kInfinity && ringLimit > r) {
            climb = true;
            break;
          }
        }
        const int xLo = std::max(0, ux - r), xHi = std::min(level.columns - 1, ux + r);
        for (int gy : {uy - r, uy + r}) {
          if (gy < 0 || gy >= level.rows) continue;
          for (int gx = xLo; gx <= xHi; ++gx) scan(l, gx, gy, px, py, visit, bound);
          if (r == 0) break;
        }
        if (r == 0) continue;
        const int yLo = std::max(0, uy - r + 1), yHi = std::min(level.rows - 1, uy + r - 1);
        for (int gx : {ux - r, ux + r}) {
          if (gx < 0 || gx >= level.columns) continue;
          for (int gy = yLo; gy <= yHi; ++gy) scan(l, gx, gy, px, py, visit, bound);
        }
      }
      if (!climb) return;
    }
  }

  // The least squared distance from p to a unit of ring r around (ux, uy):
  // to the outside of the square of units ux - r + 1..ux + r - 1, on the
  // sides where the grid goes on.
  double ringSquared(double px, double py, int ux, int uy, int r, int shift, const Level& level) const {
    double least = kInfinity;
    const double margin = 1e-6 * size_;
    auto side = [&](double d) { least = std::min(least, std::max(0.0, d - margin)); };
    if (ux - r >= 0) side(px - (x0_ + static_cast<double>((ux - r + 1) << shift) * size_));
    if (ux + r < level.columns) side(x0_ + static_cast<double>((ux + r) << shift) * size_ - px);
    if (uy - r >= 0) side(py - (y0_ + static_cast<double>((uy - r + 1) << shift) * size_));
    if (uy + r < level.rows) side(y0_ + static_cast<double>((uy + r) << shift) * size_ - py);
    return least == kInfinity ? kInfinity : least * least;
  }

  template <typename Visit, typename Bound>
  void scan(std::size_t l, int gx, int gy, double px, double py, Visit& visit, Bound& bound) {
    ++work_;
    const Level& level = levels_[l];
    if (level.count[at(gy * level.columns + gx)] == 0) return;
    if (l == 0) {
      const int cell = gy * columns_ + gx;
      for (int point = cellPoint_[at(cell)]; point < cellPoint_[at(cell) + 1]; ++point) {
        if (points_[at(point)].alive == 0) continue;
        ++work_;
        visit(point);
      }
      return;
    }
    const Level& below = levels_[l - 1];
    const int shift = 3 * static_cast<int>(l - 1);
    const int xEnd = std::min(below.columns, (gx + 1) * 8), yEnd = std::min(below.rows, (gy + 1) * 8);
    for (int y = gy * 8; y < yEnd; ++y) {
      for (int x = gx * 8; x < xEnd; ++x) {
        if (below.count[at(y * below.columns + x)] == 0) continue;
        if (boxSquared(px, py, x << shift, (x + 1) << shift, y << shift, (y + 1) << shift) > bound()) continue;
        scan(l - 1, x, y, px, py, visit, bound);
      }
    }
  }

  double x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0, size_ = 1, inverse_ = 1;
  int columns_ = 1, rows_ = 1;
  std::vector<Entry> items_;    // in the grid's order
  std::vector<int> indexOf_;    // by item, its place in items_
  std::vector<Point> points_;   // cell by cell
  std::vector<int> cellPoint_;  // by cell, its first point; one more at the end
  std::vector<Level> levels_;
  std::int64_t work_ = 0;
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
};

// The ends of the lines 1..count: item 2 (k - 1) is the start of line k,
// the next item its end.
std::vector<PlotPoint> lineEnds(const LineTable& table) {
  std::vector<PlotPoint> ends;
  ends.reserve(2 * at(table.count));
  for (int k = 1; k <= table.count; ++k) {
    ends.push_back(entryPoint(table[k], false));
    ends.push_back(exitPoint(table[k], false));
  }
  return ends;
}

int entryItem(const OrderedLine& line) { return 2 * (line.slot - 1) + (line.reversed ? 1 : 0); }
int exitItem(const OrderedLine& line) { return 2 * (line.slot - 1) + (line.reversed ? 0 : 1); }

// With `directed`, a chain only goes on with a line that starts where the
// last one ends. `grid` holds the line ends.
Chains findChains(const LineTable& table, const EndGrid& grid, bool directed) {
  const int n = table.count;
  std::vector<bool> taken(at(n) + 1, false);
  // The line other than `slot` at `point` when exactly two line ends are
  // there and that line is not taken yet, with whether it starts there; 0
  // otherwise.
  auto onlyOther = [&](int point, int slot, bool& startsHere) {
    if (grid.endIndex(point) - grid.firstIndex(point) != 2) return 0;
    for (int index = grid.firstIndex(point); index < grid.endIndex(point); ++index) {
      const int item = grid.itemAt(index), other = item / 2 + 1;
      if (other == slot) continue;
      if (taken[at(other)]) return 0;
      startsHere = item % 2 == 0;
      return other;
    }
    return 0;
  };
  auto startPoint = [&](int slot) { return grid.pointAt(grid.indexOf(2 * (slot - 1))); };
  auto endPoint = [&](int slot) { return grid.pointAt(grid.indexOf(2 * (slot - 1) + 1)); };
  Chains chains;
  chains.lines.reserve(at(n));
  chains.first.reserve(at(n) + 1);
  std::vector<OrderedLine> before;
  for (int s = 1; s <= n; ++s) {
    if (taken[at(s)]) continue;
    taken[at(s)] = true;
    chains.first.push_back(static_cast<int>(chains.lines.size()));
    // Backwards from the start point: each line found ends where the chain
    // begins.
    before.clear();
    int point = startPoint(s), slot = s;
    bool startsHere = false;
    while (int other = onlyOther(point, slot, startsHere)) {
      if (directed && startsHere) break;
      taken[at(other)] = true;
      before.push_back(OrderedLine{other, startsHere});
      point = startsHere ? endPoint(other) : startPoint(other);
      slot = other;
    }
    chains.lines.insert(chains.lines.end(), before.rbegin(), before.rend());
    chains.lines.push_back(OrderedLine{s, false});
    point = endPoint(s);
    slot = s;
    while (int other = onlyOther(point, slot, startsHere)) {
      if (directed && !startsHere) break;
      taken[at(other)] = true;
      chains.lines.push_back(OrderedLine{other, !startsHere});
      point = startsHere ? endPoint(other) : startPoint(other);
      slot = other;
    }
  }
  chains.first.push_back(static_cast<int>(chains.lines.size()));
  const int m = chains.count();
  chains.loop.assign(at(m), false);
  chains.rotation.assign(at(m), 0);
  for (int c = 0; c < m; ++c) {
    chains.loop[at(c)] = chains.length(c) >= 2 && chains.entry(table, c, false) == chains.exit(table, c, false);
  }
  return chains;
}

// The line ends that the greedy step may enter a chain at, by their place
// in the grid: the two ends of an open chain, every point of a loop (the
// line starting there). The ends within an open chain, and the ends of a
// loop's lines, are never entered at.
struct ChainEnds {
  std::vector<int> chain;     // -1 for an end never entered at
  std::vector<int> link;      // open chain: the place of its other end; loop: the line starting here
  std::vector<char> lastEnd;  // open chain: whether this is its end (the chain is drawn reversed from it)
};

ChainEnds chainEnds(const Chains& chains, const EndGrid& grid) {
  ChainEnds ends;
  ends.chain.assign(at(grid.size()), -1);
  ends.link.assign(at(grid.size()), 0);
  ends.lastEnd.assign(at(grid.size()), 0);
  for (int c = 0; c < chains.count(); ++c) {
    if (chains.loop[at(c)]) {
      for (int k = 0; k < chains.length(c); ++k) {
        const int place = grid.indexOf(entryItem(chains.line(c, k)));
        ends.chain[at(place)] = c;
        ends.link[at(place)] = k;
      }
    } else {
      const int first = grid.indexOf(entryItem(chains.line(c, 0)));
      const int last = grid.indexOf(exitItem(chains.line(c, chains.length(c) - 1)));
      ends.chain[at(first)] = ends.chain[at(last)] = c;
      ends.link[at(first)] = last;
      ends.link[at(last)] = first;
      ends.lastEnd[at(last)] = 1;
    }
  }
  return ends;
}

// Greedy over the chains: the nearest chain end not yet drawn, from where
// the pen is. Of the chains that end at that point, one whose far end leads
// on to a chain not yet drawn is taken first: taking one that ends in a
// dead end would leave the others there to be reached by a pen-up move.
std::vector<OrderedLine> greedyOrder(Chains& chains, const ChainEnds& ends, EndGrid& grid, PlotPoint start) {
  const int m = chains.count();
  std::vector<OrderedLine> order;
  order.reserve(at(m));
  PlotPoint pen = start;
  // Whether an open chain drawn from the end at `place` ends where another
  // chain end not yet drawn is.
  auto leadsOn = [&](int place) {
    const int far = ends.link[at(place)], farPoint = grid.pointAt(far);
    const int own = (!grid.taken(place) && grid.pointAt(place) == farPoint) + !grid.taken(far);
    return grid.aliveAt(farPoint) > own;
  };
  for (int k = 0; k < m; ++k) {
    int place = grid.nearest(pen);
    int chain = ends.chain[at(place)];
    if (!chains.loop[at(chain)] && !leadsOn(place)) {
      // A few candidates are enough: where many chains meet (a fan of
      // rays), looking at all of them for every step would be quadratic.
      constexpr int kLookedAt = 8;
      const int point = grid.pointAt(place);
      int looked = 0;
      for (int other = grid.firstAliveIndex(point); other < grid.endIndex(point) && looked < kLookedAt; ++other) {
        const int otherChain = ends.chain[at(other)];
        if (grid.taken(other) || otherChain == chain) continue;
        ++looked;
        // A loop comes back to this point, which leads on to the dead end.
        if (chains.loop[at(otherChain)] || leadsOn(other)) {
          place = other;
          chain = otherChain;
          break;
        }
      }
    }
    bool reversed = false;
    if (chains.loop[at(chain)]) {
      chains.rotation[at(chain)] = ends.link[at(place)];
      for (int line = 0; line < chains.length(chain); ++line)
        grid.take(grid.indexOf(entryItem(chains.line(chain, line))));
      pen = grid.place(place);
    } else {
      reversed = ends.lastEnd[at(place)] != 0;
      grid.take(place);
      grid.take(ends.link[at(place)]);
      pen = grid.place(ends.link[at(place)]);
    }
    order.push_back(OrderedLine{chain, reversed});
  }
  return order;
}

// 2-opt on the open path of chains: for the pen-up move into place i, from
// the exit p of place i - 1 (or the start), the chains with an end near p
// are candidates for place j >= i: reversing places i..j replaces the
// moves p -> entry(i) and exit(j) -> entry(j + 1) by p -> exit(j) and
// entry(i) -> entry(j + 1). Moves are taken while they lower the cost and
// the budget lasts.
void improveOrder(const LineTable& table, const Chains& chains, const ChainEnds& ends, EndGrid& grid,
                  PlotPoint start, std::vector<OrderedLine>& order) {
  const std::size_t m = order.size();
  if (m < 3) return;
  constexpr std::size_t kCandidates = 8;
  constexpr int kRounds = 2;
  // Work: a candidate weighed and a place moved by a reversal count one
  // each.
  const std::int64_t budget = 40 * static_cast<std::int64_t>(m) + 10000;
  std::int64_t spent = 0;
  std::vector<int> placeOf(m);
  for (std::size_t k = 0; k < m; ++k) placeOf[at(order[k].slot)] = static_cast<int>(k);
  // The ends of each chain as laid out, looked up for every move.
  std::vector<std::pair<PlotPoint, PlotPoint>> endsOf(m);
  for (std::size_t c = 0; c < m; ++c) {
    endsOf[c] = {chains.entry(table, static_cast<int>(c), false), chains.exit(table, static_cast<int>(c), false)};
  }
  auto entry = [&](std::size_t k) {
    const auto& e = endsOf[at(order[k].slot)];
    return order[k].reversed ? e.second : e.first;
  };
  auto exit = [&](std::size_t k) {
    const auto& e = endsOf[at(order[k].slot)];
    return order[k].reversed ? e.first : e.second;
  };
  grid.takeAllBack();
  for (int place = 0; place < grid.size(); ++place) {
    if (ends.chain[at(place)] < 0) grid.take(place);
  }
  std::vector<EndGrid::Near> near;
  auto left = [&] { return budget - spent; };
  for (int round = 0; round < kRounds && left() > 0; ++round) {
    bool improved = false;
    for (std::size_t i = 0; i < m && left() > 0; ++i) {
      const PlotPoint p = i == 0 ? start : exit(i - 1);
      const double into = moveCost(distance(p, entry(i)));
      if (into == 0) continue;
      grid.nearest(p, kCandidates, near);
      for (const EndGrid::Near& candidate : near) {
        ++spent;
        const std::size_t j = at(placeOf[at(ends.chain[at(candidate.index)])]);
        // The end must be the exit of its chain as it is drawn now.
        if (j < i || !(grid.place(candidate.index) == exit(j))) continue;
        const double before = into + (j + 1 < m ? moveCost(distance(exit(j), entry(j + 1))) : 0.0);
        const double after = moveCost(std::sqrt(candidate.squared)) +
                             (j + 1 < m ? moveCost(distance(entry(i), entry(j + 1))) : 0.0);
        if (before - after <= 1e-9 * (before + 1.0)) continue;
        const std::int64_t length = static_cast<std::int64_t>(j - i + 1);
        if (length > left()) continue;
        spent += length;
        std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i), order.begin() + static_cast<std::ptrdiff_t>(j) + 1);
        for (std::size_t k = i; k <= j; ++k) {
          order[k].reversed = !order[k].reversed;
          placeOf[at(order[k].slot)] = static_cast<int>(k);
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
  EndGrid grid(lineEnds(table));
  Chains chains = findChains(table, grid, !reversible);
  const ChainEnds ends = chainEnds(chains, grid);
  // Ends within chains are never entered at; open chains that keep their
  // direction are entered at their start only.
  for (int place = 0; place < grid.size(); ++place) {
    if (ends.chain[at(place)] < 0 || (!reversible && ends.lastEnd[at(place)])) grid.take(place);
  }
  // Chain numbers stand in `slot` until the chains are laid out as lines.
  std::vector<OrderedLine> order = greedyOrder(chains, ends, grid, start);
  if (reversible) improveOrder(table, chains, ends, grid, start, order);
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
