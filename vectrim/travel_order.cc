// The travel-saving order: see travel_order.h.
//
// The line ends are bucketed once into a grid of about two ends per cell
// (a counting sort by cell, then each cell's few ends sorted by place), so
// that the ends at one place form one point with its ends together. Its
// columns and rows are of equal width, or, on an axis where the ends crowd
// into a small part, have their edges at quantiles of a sample, so that a
// dense part of a drawing is not left in a few cells. The points give the
// chains; the chains' ends are then searched for from the pen: first in
// the pen's cell and the eight around it, then ring by ring. Counts of the
// ends not yet drawn per cell, per block of 8 x 8 cells, per block of 8 x 8
// blocks and so on let a search whose neighbourhood is drawn already climb
// a level and cross the emptied part in a few steps, so that the last lines
// cost no more than the first. Ties in distance go to the end first in the
// grid's order, so the order depends on nothing but the table.
#include "vectrim/travel_order.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>

#include "common/platform.h"
#include "vectrim/helper_threads.h"

namespace hpgl::vectrim {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

std::size_t at(int k) { return static_cast<std::size_t>(k); }
double squared(double v) { return v * v; }
double distance(PlotPoint a, PlotPoint b) { return std::sqrt(squared(a.x - b.x) + squared(a.y - b.y)); }

// The working memory of one order: its tables are taken one after the
// other from large blocks and given back all at once when the order is
// made. A large drawing's tables are fresh memory, and the kernel's fault
// for every 4 KB page of them cost about as much as the greedy step's
// searches; the blocks are aligned to 2 MB and marked for the kernel's
// huge pages where it has them, so that one fault maps 2 MB.
class Arena {
 public:
  // `expected`: about the bytes the order will take, for the first block.
  explicit Arena(std::size_t expected) : expected_(expected) {}
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  ~Arena() {
    for (const Block& block : blocks_) std::free(block.base);
  }

  void* take(std::size_t bytes, std::size_t align) {
    std::size_t offset = (used_ + align - 1) / align * align;
    if (blocks_.empty() || offset + bytes > blocks_.back().size) {
      const std::size_t wanted = std::max({bytes, expected_, blocks_.empty() ? 0 : 2 * blocks_.back().size});
      const std::size_t size = (wanted + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
      char* base = static_cast<char*>(allocateHugePageBlock(size));
      if (base == nullptr) throw std::bad_alloc();
      blocks_.push_back(Block{base, size});
      offset = 0;
    }
    used_ = offset + bytes;
    return blocks_.back().base + offset;
  }

  bool holds(const void* p) const {
    return std::any_of(blocks_.begin(), blocks_.end(), [p](const Block& block) {
      return !std::less<const void*>()(p, block.base) && std::less<const void*>()(p, block.base + block.size);
    });
  }

 private:
  struct Block {
    char* base;
    std::size_t size;
  };
  std::vector<Block> blocks_;
  std::size_t expected_, used_ = 0;
};

// The arena of the order being made on this thread, if any.
thread_local Arena* currentArena = nullptr;

// Takes from the current arena; outside an order, from the heap. Memory
// of the arena is given back with it.
template <typename T>
struct WorkAllocator {
  using value_type = T;
  WorkAllocator() = default;
  template <typename U>
  WorkAllocator(const WorkAllocator<U>&) {}
  T* allocate(std::size_t n) {
    if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_alloc();
    void* p = currentArena != nullptr ? currentArena->take(n * sizeof(T), alignof(T)) : ::operator new(n * sizeof(T));
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t) {
    if (currentArena == nullptr || !currentArena->holds(p)) ::operator delete(p);
  }
  template <typename U>
  bool operator==(const WorkAllocator<U>&) const {
    return true;
  }
};

template <typename T>
using WorkVector = std::vector<T, WorkAllocator<T>>;

// The same for the grid's large tables, which are sized without being
// cleared and then cleared in parts: at a million lines, clearing them on
// one thread took a third of the grid's making. (Not clearing those that
// are written whole anyway was slower: their first touch then fell to
// writes in no order.)
template <typename T>
struct UnclearedAllocator : WorkAllocator<T> {
  UnclearedAllocator() = default;
  template <typename U>
  UnclearedAllocator(const UnclearedAllocator<U>&) {}
  template <typename U>
  void construct(U*) noexcept {
    static_assert(std::is_trivially_copyable_v<U> && std::is_trivially_destructible_v<U>);
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
template <typename T>
using GridVector = std::vector<T, UnclearedAllocator<T>>;

// Gives a table's memory back.
template <typename Vector>
void giveBack(Vector& v) {
  Vector().swap(v);
}

// The threads a large plan's steps are shared over: each step cut into
// `count()` ranges, done by the calling thread and helpers, whichever
// claims a range first. Every step writes only what its own ranges own,
// and the ranges are cut by nothing but the sizes, so the plan is the same
// in any number of parts, whichever thread makes which. The steps follow
// each other closely: the helpers wait for the next one awake for a while
// (a thread woken from sleep took 50-150 microseconds to begin a step),
// then, or when told that none follows soon, asleep. Helpers allocate
// nothing: the tables are made by the calling thread, whose arena they
// belong to.
class PlanParts {
 public:
  static constexpr unsigned kMost = 4;
  explicit PlanParts(unsigned parts) : parts_(std::clamp(parts, 1u, kMost)) {
    if (parts_ == 1) return;
    helpers_ = std::make_unique<HelperThreads>(parts_ - 1);
    for (unsigned k = 1; k < parts_; ++k) jobs_[k] = helpers_->add([this] { help(); });
  }
  PlanParts(const PlanParts&) = delete;
  PlanParts& operator=(const PlanParts&) = delete;
  ~PlanParts() {
    if (parts_ == 1) return;
    stopping_.store(true, std::memory_order_relaxed);
    state_.fetch_add(kNextStep, std::memory_order_release);
    state_.notify_all();
    for (unsigned k = 1; k < parts_; ++k) {
      try {
        helpers_->finish(jobs_[k]);
      } catch (...) {
        // help() raises nothing.
      }
    }
  }

  unsigned count() const { return parts_; }

  // body(part) for every part; returns when all are done, raising the
  // failure of the lowest part that failed.
  template <typename Body>
  void each(Body&& body) {
    if (parts_ == 1) {
      body(0u);
      return;
    }
    using Plain = std::remove_reference_t<Body>;
    const std::uint64_t step =
        publish(const_cast<void*>(static_cast<const void*>(&body)),
                [](void* b, unsigned k) { (*static_cast<Plain*>(b))(k); }, parts_);
    runParts(step);
    awaitStep();
  }

  // No step follows soon: the helpers wait asleep, not awake. (Awake
  // beside a thread at work, they made it slower.)
  void rest() { resting_.store(true, std::memory_order_relaxed); }

  // The first of part k's ranges when 0..total - 1 is cut evenly.
  std::int64_t evenCut(std::int64_t total, unsigned k) const { return total * k / parts_; }
  // body(part, from, to) for 0..total - 1 cut evenly, `to` excluded.
  template <typename Body>
  void even(std::int64_t total, Body&& body) {
    each([&](unsigned k) { body(k, static_cast<int>(evenCut(total, k)), static_cast<int>(evenCut(total, k + 1))); });
  }
  // body(part, from, to) for 0..count - 1 cut where `first` (count + 1
  // ascending offsets of what each one holds) passes even shares.
  template <typename Body>
  void byShares(const int* first, int count, Body&& body) {
    int cuts[kMost + 1];
    cuts[0] = 0;
    cuts[parts_] = count;
    const std::int64_t total = first[count] - first[0];
    for (unsigned k = 1; k < parts_; ++k) {
      const std::int64_t share = first[0] + evenCut(total, k);
      cuts[k] = std::max(cuts[k - 1], static_cast<int>(std::lower_bound(first, first + count, share) - first));
    }
    each([&](unsigned k) { body(k, cuts[k], cuts[k + 1]); });
  }

 private:
  // state_: the step's number above the low 16 bits, its number of parts
  // in bits 8-15, the next part to claim in bits 0-7; helpers learn all of
  // a step from it.
  static constexpr std::uint64_t kPartMask = 0xff, kCountShift = 8, kStepMask = ~std::uint64_t{0xffff},
                                 kNextStep = 0x10000;
  // About 50-100 microseconds of waiting awake.
  static constexpr unsigned kSpins = 1u << 14;
  static void pause() { __builtin_ia32_pause(); }

  // A step of `parts` parts, made by call(body, part); returns its state
  // with no part claimed.
  std::uint64_t publish(void* body, void (*call)(void*, unsigned), unsigned parts) {
    resting_.store(false, std::memory_order_relaxed);
    body_ = body;
    call_ = call;
    stepParts_ = parts;
    finished_.store(0, std::memory_order_relaxed);
    const std::uint64_t step =
        (state_.load(std::memory_order_relaxed) & kStepMask) + kNextStep + (std::uint64_t{parts} << kCountShift);
    state_.store(step, std::memory_order_release);
    state_.notify_all();
    return step;
  }

  // Waits for the parts of the step other threads claimed: done soon,
  // unless their thread was preempted; raises the lowest part's failure.
  void awaitStep() {
    for (unsigned spins = 0;; ++spins) {
      const unsigned done = finished_.load(std::memory_order_acquire);
      if (done == stepParts_) break;
      if (spins < kSpins)
        pause();
      else
        finished_.wait(done, std::memory_order_acquire);
    }
    for (unsigned k = 0; k < stepParts_; ++k) {
      if (failures_[k]) std::rethrow_exception(std::exchange(failures_[k], nullptr));
    }
  }

  // Claims and makes parts of `step` while it has parts left.
  void runParts(std::uint64_t step) {
    const unsigned parts = static_cast<unsigned>((step >> kCountShift) & kPartMask);
    std::uint64_t seen = state_.load(std::memory_order_relaxed);
    for (;;) {
      const unsigned k = static_cast<unsigned>(seen & kPartMask);
      if ((seen & ~kPartMask) != (step & ~kPartMask) || k >= parts) return;
      if (!state_.compare_exchange_weak(seen, seen + 1, std::memory_order_acquire, std::memory_order_relaxed))
        continue;
      try {
        call_(body_, k);
      } catch (...) {
        failures_[k] = std::current_exception();
      }
      if (finished_.fetch_add(1, std::memory_order_acq_rel) + 1 == parts) finished_.notify_one();
      seen = state_.load(std::memory_order_relaxed);
    }
  }

  void help() {
    std::uint64_t last = 0;
    for (;;) {
      std::uint64_t now = state_.load(std::memory_order_acquire);
      for (unsigned spins = 0; (now & kStepMask) == (last & kStepMask); ++spins) {
        if (spins < kSpins && !resting_.load(std::memory_order_relaxed))
          pause();
        else
          state_.wait(now, std::memory_order_acquire);
        now = state_.load(std::memory_order_acquire);
      }
      if (stopping_.load(std::memory_order_relaxed)) return;
      last = now;
      runParts(now);
    }
  }

  unsigned parts_;
  std::unique_ptr<HelperThreads> helpers_;
  std::size_t jobs_[kMost] = {};
  std::atomic<std::uint64_t> state_{0};
  std::atomic<unsigned> finished_{0};
  std::atomic<bool> stopping_{false};
  std::atomic<bool> resting_{false};
  // The step's work, set before it is published; stepParts_ is read by
  // the publishing thread only.
  void* body_ = nullptr;
  void (*call_)(void*, unsigned) = nullptr;
  unsigned stepParts_ = 0;
  std::exception_ptr failures_[kMost];
};

// What a pen-up move costs the improvement: its length, and for lifting
// and lowering the pen as much as a move of 10 mm (400 plotter units), so
// that a move is not split into two shorter ones with a lift more.
constexpr double kLiftCost = 400;
double moveCost(double length) { return length > 0 ? length + kLiftCost : 0.0; }

// The line ends that the greedy step may enter a chain at, by their index
// in the grid: the two ends of an open chain, every point of a loop (the
// line starting there). The ends within an open chain, and the ends of a
// loop's lines, are never entered at.
struct ChainEnd {
  enum Kind : std::int8_t { kNone, kStart, kEnd, kLoop };
  int chain = -1;
  int link = 0;  // open chain: the index of its other end; loop: the line starting here
  // Where the chain entered here ends, and that end's point: known with
  // the end, the pen's next place and the other end's bookkeeping need
  // not wait for the other end's record.
  float exitX = 0, exitY = 0;
  int exitPoint = 0;
  Kind kind = kNone;
  // Whether other chains are entered where this one ends, before any is
  // drawn; without that the far end never leads on.
  bool mayLeadOn = true;
};

// Stretches of one axis: of equal width where a sample of the values
// spreads over them, else with edges at quantiles of the sample, so that a
// dense part of a drawing gets narrow stretches and a sparse part wide
// ones. A value's stretch is looked up in a table of evenly spaced
// buckets, each knowing the stretch of its left end, and found from there.
class Stretches {
 public:
  // Up to `count` stretches from lo to hi.
  void build(std::vector<float>& sample, int count, double lo, double hi) {
    edges_.assign(1, lo);
    const std::int64_t samples = static_cast<std::int64_t>(sample.size());
    const double width = (hi - lo) / count;
    // A stretch of equal width holding more than eight times its share of
    // the sample means a dense part.
    bool even = true;
    if (count > 1 && width > 0) {
      std::vector<int> held(static_cast<std::size_t>(count), 0);
      for (float v : sample) {
        const double t = (v - lo) / width;
        const int k = t >= 0 ? (t < count ? static_cast<int>(t) : count - 1) : 0;
        if (++held[static_cast<std::size_t>(k)] > 8 * samples / count + 8) even = false;
      }
    }
    if (even) {
      for (int c = 1; c < count; ++c) {
        const double edge = lo + c * width;
        if (edge > edges_.back() && edge < hi) edges_.push_back(edge);
      }
    } else {
      std::sort(sample.begin(), sample.end());
      for (int c = 1; c < count; ++c) {
        const double edge = sample[static_cast<std::size_t>(c * samples / count)];
        if (edge > edges_.back() && edge < hi) edges_.push_back(edge);
      }
    }
    edges_.push_back(hi);
    even_ = even;
    last_ = this->count() - 1;
    perStretch_ = hi > lo ? this->count() / (hi - lo) : 0;
    if (!(perStretch_ < kInfinity)) perStretch_ = 0;
    const int buckets = 2 * this->count();
    origin_ = lo;
    inverse_ = hi > lo ? buckets / (hi - lo) : 0;
    if (!(inverse_ < kInfinity)) inverse_ = 0;
    firstOfBucket_.resize(static_cast<std::size_t>(buckets) + 1);
    int stretch = 0;
    for (int b = 0; b <= buckets; ++b) {
      const double left = inverse_ > 0 ? lo + b / inverse_ : lo;
      while (stretch + 1 < this->count() && edges_[static_cast<std::size_t>(stretch) + 1] <= left) ++stretch;
      firstOfBucket_[static_cast<std::size_t>(b)] = stretch;
    }
  }

  int count() const { return static_cast<int>(edges_.size()) - 1; }
  // The first edge of stretch k; edge(count()) is the last value.
  double edge(int k) const { return edges_[static_cast<std::size_t>(k)]; }

  // The stretch of v: the last whose first edge is at or below v (the
  // first for anything below).
  int stretchOf(double v) const {
    const int last = last_;
    if (last == 0) return 0;
    if (even_) {
      // Stretches of equal width: v's is found from its place, give or
      // take one for rounding.
      const double u = (v - origin_) * perStretch_;
      int k = u >= 0 ? (u < last ? static_cast<int>(u) : last) : 0;
      const double* edges = edges_.data();
      while (k < last && edges[k + 1] <= v) ++k;
      while (k > 0 && edges[k] > v) --k;
      return k;
    }
    return unevenStretchOf(v);
  }

 private:
  // Stretches at quantiles: from the bucket of v.
  __attribute__((noinline)) int unevenStretchOf(double v) const {
    const int last = last_;
    const double t = (v - origin_) * inverse_;
    const int buckets = static_cast<int>(firstOfBucket_.size()) - 1;
    const int b = t >= 0 ? (t < buckets ? static_cast<int>(t) : buckets - 1) : 0;
    int lo = firstOfBucket_[static_cast<std::size_t>(b)], hi = firstOfBucket_[static_cast<std::size_t>(b) + 1];
    // A dense bucket holds many edges: halve them first.
    while (hi - lo > 8) {
      const int mid = lo + (hi - lo + 1) / 2;
      if (edge(mid) <= v)
        lo = mid;
      else
        hi = mid - 1;
    }
    // Rounding may put v in a neighbouring bucket: step to the right one.
    while (lo < last && edge(lo + 1) <= v) ++lo;
    while (lo > 0 && edge(lo) > v) --lo;
    return lo;
  }

  std::vector<double> edges_;        // by stretch, its first edge; one more at the end
  std::vector<int> firstOfBucket_;   // by bucket, the stretch of its left end; one more at the end
  double origin_ = 0, inverse_ = 0;  // buckets per unit
  bool even_ = false;                // of equal width
  int last_ = 0;                     // count() - 1
  double perStretch_ = 0;            // stretches per unit, when even
};

// Items (line ends, numbered from 0) in a uniform grid. An item is known
// by its index in the grid's order (cell by cell, within a cell by x, y and
// number), so that the data of items near each other lies together. The
// items at one place form a point; an item may be taken (drawn), which the
// counts of its point, cell and blocks follow. Ties in distance go to the
// lower index. Beside each item the grid keeps its chain end, which the
// greedy step reads with it.
class EndGrid {
 public:
  // The ends of lines 1..count: item 2 (k - 1) is the start of line k, the
  // next item its end.
  explicit EndGrid(const LineTable& table) {
    PlanParts one(1);
    build(table, one);
  }
  // The same made in parts; the open lists are made in the same parts
  // later, so `parts` must live as long as the grid.
  EndGrid(const LineTable& table, PlanParts& parts) : parts_(&parts) { build(table, parts); }

  int size() const { return static_cast<int>(slots_.size()); }
  // The other item at the point of `item` when the point holds exactly
  // two; -1 otherwise. Kept by item, so that following a chain, which goes
  // from line to line by number, reads nothing in the grid.
  int partnerOf(int item) const { return partner_[at(item)]; }
  // Once the chains are found, nothing reads the partners.
  void forgetPartners() { giveBack(partner_); }
  int indexOf(int item) const { return indexOf_[at(item)]; }
  int pointAt(int index) const { return slots_[at(index)].point; }
  ChainEnd& end(int index) { return slots_[at(index)].end; }
  const ChainEnd& end(int index) const { return slots_[at(index)].end; }
  PlotPoint placeOfPoint(int point) const {
    const Point& q = points_[at(point)];
    return PlotPoint{static_cast<double>(q.x), static_cast<double>(q.y)};
  }
  PlotPoint location(int index) const {
    const Point& q = points_[at(slots_[at(index)].point)];
    return PlotPoint{static_cast<double>(q.x), static_cast<double>(q.y)};
  }
  // A point's items are those at firstIndex(point) up to endIndex(point)
  // (after settle(), followed by items taken for good).
  int firstIndex(int point) const { return pointFirst_[at(point)]; }
  int endIndex(int point) const { return pointFirst_[at(point) + 1]; }
  int aliveAt(int point) const { return points_[at(point)].alive; }
  int itemsAt(int point) const { return endIndex(point) - firstIndex(point); }

  bool taken(int index) const { return taken_[at(index)] != 0; }
  void take(int index) { take(index, slots_[at(index)].point); }
  // The same, with the item's point known.
  void take(int index, int point) {
    if (taken_[at(index)]) return;
    taken_[at(index)] = 1;
    Point& q = points_[at(point)];
    // The cursor stays on the first item not taken: while the point has
    // one, it is within the point's items, so their end need not be read.
    if (--q.alive > 0) {
      while (taken_[at(q.cursor)]) ++q.cursor;
    }
    const int cell = q.cell;
    --cells_[at(cell)].alive;
    const int cy = cell / columns_, cx = cell - cy * columns_;
    for (std::size_t l = 1; l < levels_.size(); ++l) {
      const int shift = 3 * static_cast<int>(l);
      Level& level = levels_[l];
      --level.count[at((cy >> shift) * level.columns + (cx >> shift))];
    }
  }

  // The items taken now (the ends within chains) stay taken for good:
  // where many points have only such items, the points are dropped from
  // the cells, so that no search steps over them again. Their items get
  // point -1 and join the range of the point before them, where the
  // cursor steps over them as over any taken item. Numbers of points
  // change: `exitPoint` of the chain ends follows.
  void settle() {
    const int count = static_cast<int>(points_.size());
    const auto dropped = std::count_if(points_.begin(), points_.end(), [](const Point& q) { return q.alive == 0; });
    if (dropped < count / 16 + 1) return;
    int kept = 0, from = cells_[0].firstPoint;
    const int cellCount = static_cast<int>(cells_.size()) - 1;
    for (int c = 0; c < cellCount; ++c) {
      const int to = cells_[at(c) + 1].firstPoint;
      cells_[at(c)].firstPoint = kept;
      for (int point = from; point < to; ++point) {
        const int first = pointFirst_[at(point)], end = pointFirst_[at(point) + 1];
        const int number = points_[at(point)].alive == 0 ? -1 : kept;
        for (int index = first; index < end; ++index) slots_[at(index)].point = number;
        if (number < 0) continue;
        points_[at(kept)] = points_[at(point)];
        pointFirst_[at(kept)] = first;
        ++kept;
      }
      from = to;
    }
    cells_[at(cellCount)].firstPoint = kept;
    pointFirst_[at(kept)] = size();
    points_.resize(at(kept));
    pointFirst_.resize(at(kept) + 1);
    for (int index = 0; index < size(); ++index) {
      ChainEnd& end = slots_[at(index)].end;
      if (end.kind == ChainEnd::kStart || end.kind == ChainEnd::kEnd) end.exitPoint = slots_[at(end.link)].point;
      if (end.kind == ChainEnd::kLoop) end.exitPoint = slots_[at(index)].point;
      // A chain whose far end is taken for good (one that keeps its
      // direction) leads on from a point that may be gone: its ends there
      // are all taken, so it never does.
      if (end.exitPoint < 0) end.mayLeadOn = false;
    }
  }

  // The first item of `point` not taken; -1 when all are.
  int firstAlive(int point) const { return points_[at(point)].alive > 0 ? points_[at(point)].cursor : -1; }

  // The item not taken nearest to p, as its index; -1 when every item is
  // taken.
  int nearest(PlotPoint p) {
    int best = -1;
    double bestSquared = kInfinity;
    // Most ends are found in the pen's cell and the eight around it: those
    // are looked at first, without the rings' bookkeeping, and the general
    // search runs only when an end beyond them could be nearer.
    const double beyond = nearestAround(p, best, bestSquared);
    if (beyond == kInfinity || (best >= 0 && beyond > bestSquared)) return best;
    auto visit = [&](int point) {
      const double d = squaredDistanceTo(p, point);
      const int index = points_[at(point)].cursor;
      if (best < 0 || d < bestSquared || (d == bestSquared && index < best)) {
        best = index;
        bestSquared = d;
      }
    };
    auto bound = [&] { return best < 0 ? kInfinity : bestSquared; };
    // The general search goes on from the second ring of cells.
    search(p, visit, bound, 2);
    return best;
  }

  // The same by looking at every point: the slow form, for the tests.
  int nearestOfAll(PlotPoint p) const {
    int best = -1;
    double bestSquared = kInfinity;
    for (int point = 0; point < static_cast<int>(points_.size()); ++point) {
      if (points_[at(point)].alive == 0) continue;
      const double d = squaredDistanceTo(p, point);
      const int index = points_[at(point)].cursor;
      if (best < 0 || d < bestSquared || (d == bestSquared && index < best)) {
        best = index;
        bestSquared = d;
      }
    }
    return best;
  }

  struct Near {
    double squared;
    int index;
    int point;
    bool operator<(const Near& other) const {
      return squared < other.squared || (squared == other.squared && index < other.index);
    }
  };
  // Up to `k` items not taken nearest to p, nearest first, among those in
  // p's cell and the eight around it. `k` is small: the list is kept
  // in order by insertion.
  // The nearest items, nearest first, at most kMostNear of them.
  static constexpr std::size_t kMostNear = 8;
  struct NearList {
    Near items[kMostNear];
    std::size_t size = 0;
    const Near* begin() const { return items; }
    const Near* end() const { return items + size; }
  };
  void nearest(PlotPoint p, std::size_t k, NearList& out) {
    out.size = 0;
    k = std::min(k, kMostNear);
    if (k == 0) return;
    auto bound = [&] { return out.size < k ? kInfinity : out.items[k - 1].squared; };
    // Called for every point looked at: kept inline in the cell loop.
    auto visit = [&](int point) __attribute__((always_inline)) {
      const double d = squaredDistanceTo(p, point);
      for (int index = firstAlive(point); index < pointFirst_[at(point) + 1]; ++index) {
        if (taken_[at(index)]) continue;
        const Near candidate{d, index, point};
        // The point's later items have higher indexes.
        if (out.size == k && !(candidate < out.items[k - 1])) break;
        std::size_t place = out.size < k ? out.size++ : k - 1;
        for (; place > 0 && candidate < out.items[place - 1]; --place) out.items[place] = out.items[place - 1];
        out.items[place] = candidate;
      }
    };
    auto cellAt = [&](int gx, int gy) __attribute__((always_inline)) { visitCell(gx, gy, visit); };
    visitAround(p, cellAt, bound);
  }

  // The improvement's lists (listOpenEnds, after settle() of a
  // reversible order): the chain ends, cell by cell in index order, with
  // what the improvement weighs of them. The improvement takes nothing, and
  // gives back what the greedy step took, so the lists stay as they are.
  // nearestOpen() finds in them the same items, nearest first, for the
  // same counted work as nearest(p, k, out) on the grid with only the ends
  // within chains taken, without reading points, cursors and taken marks;
  // an item is known by its place in the lists, which follows its index.
  struct OpenEnd {
    float x, y;
    int chain;
    int index;  // in the grid
  };
  struct OpenNear {
    double squared;
    int end;  // into the open lists
    // Without branches: the outcome is as good as random.
    bool operator<(const OpenNear& other) const {
      return (squared < other.squared) | ((squared == other.squared) & (end < other.end));
    }
  };
  struct OpenNearList {
    OpenNear items[kMostNear];
    std::size_t size = 0;
    const OpenNear* begin() const { return items; }
    const OpenNear* end() const { return items + size; }
  };
  const OpenEnd& openEnd(int end) const { return openEnds_[at(end)]; }
  void nearestOpen(PlotPoint p, std::size_t k, OpenNearList& out) {
    out.size = 0;
    k = std::min(k, kMostNear);
    if (k == 0) return;
    auto bound = [&] { return out.size < k ? kInfinity : out.items[k - 1].squared; };
    auto cellAt = [&](int gx, int gy) __attribute__((always_inline)) {
      const OpenCell* cell = &openCells_[at(gy * columns_ + gx)];
      work_ += cell->work;
      const int last = (cell + 1)->first;
      for (int end = cell->first; end < last; ++end) {
        const OpenEnd& e = openEnds_[at(end)];
        double d = squared(p.x - static_cast<double>(e.x)) + squared(p.y - static_cast<double>(e.y));
        if (!(d <= kInfinity)) d = kInfinity;
        const OpenNear candidate{d, end};
        if (out.size == k && !(candidate < out.items[k - 1])) continue;
        std::size_t place = out.size < k ? out.size++ : k - 1;
        for (; place > 0 && candidate < out.items[place - 1]; --place) out.items[place] = out.items[place - 1];
        out.items[place] = candidate;
      }
    };
    visitAround(p, cellAt, bound);
  }

  // Makes the open lists from the grid as it stands.
  // The chain ends are the items not taken when the grid is settled; they
  // are found by their kind, so that the lists can be made after the greedy
  // step has taken them too. In parts of cells, each counting its ends,
  // then listing them in its own place.
  void listOpenEnds(PlanParts& parts) {
    const int cellCount = static_cast<int>(cells_.size()) - 1;
    // Exactly as many as there are chain ends: the lists may live beside
    // the whole grid, and growing them by doubling cost a million lines up
    // to 48 MB at once.
    std::size_t ends = 0;
    for (const Slot& slot : slots_) ends += slot.end.kind != ChainEnd::kNone;
    openCells_.resize(at(cellCount) + 1);
    openEnds_.clear();
    if (parts.count() == 1) {
      openEnds_.reserve(ends);
      for (int c = 0; c < cellCount; ++c) {
        OpenCell& open = openCells_[at(c)];
        open = OpenCell{static_cast<int>(openEnds_.size()), 1};
        int lastPoint = -1;
        eachOpenEnd(c, [&](int point, int index) {
          const Point& q = points_[at(point)];
          openEnds_.push_back(OpenEnd{q.x, q.y, slots_[at(index)].end.chain, index});
          open.work += point != lastPoint;
          lastPoint = point;
        });
      }
      openCells_[at(cellCount)] = OpenCell{static_cast<int>(openEnds_.size()), 0};
      return;
    }
    int endsBy[PlanParts::kMost + 1] = {};
    parts.even(cellCount, [&](unsigned part, int from, int to) {
      int held = 0;
      for (int c = from; c < to; ++c) eachOpenEnd(c, [&](int, int) { ++held; });
      endsBy[part + 1] = held;
    });
    for (unsigned k = 1; k <= parts.count(); ++k) endsBy[k] += endsBy[k - 1];
    // The cells hold every chain end once the grid is settled.
    openEnds_.reserve(ends);
    openEnds_.resize(at(endsBy[parts.count()]));
    parts.even(cellCount, [&](unsigned part, int from, int to) {
      int next = endsBy[part];
      for (int c = from; c < to; ++c) {
        OpenCell& open = openCells_[at(c)];
        open = OpenCell{next, 1};
        int lastPoint = -1;
        eachOpenEnd(c, [&](int point, int index) {
          const Point& q = points_[at(point)];
          openEnds_[at(next++)] = OpenEnd{q.x, q.y, slots_[at(index)].end.chain, index};
          open.work += point != lastPoint;
          lastPoint = point;
        });
      }
    });
    openCells_[at(cellCount)] = OpenCell{endsBy[parts.count()], 0};
  }
  void listOpenEnds() {
    PlanParts one(1);
    listOpenEnds(one);
  }

  // After the greedy step, for the improvement, which reads the open lists
  // and the grid's stretches only: the open lists in place of the arrays
  // only the greedy step reads, those that making the lists does not read
  // given back first. (A million lines: the lists then take the place of
  // the grid instead of coming on top of it.)
  void openInPlaceOfGrid() {
    giveBack(taken_);
    giveBack(partner_);
    giveBack(indexOf_);
    std::vector<Level>().swap(levels_);
    if (parts_ != nullptr)
      listOpenEnds(*parts_);
    else
      listOpenEnds();
    giveBack(slots_);
    giveBack(points_);
    giveBack(pointFirst_);
    giveBack(cells_);
  }

  // Asks for the slot at `index`, or for a point's place and items, to be
  // read into the cache.
  void prefetchSlot(int index) const { __builtin_prefetch(&slots_[at(index)]); }
  void prefetchPoint(int point) const {
    __builtin_prefetch(&points_[at(point)]);
    __builtin_prefetch(&pointFirst_[at(point)]);
  }

  // Cells and points looked at by the searches so far.
  std::int64_t work() const { return work_; }

  // Asks for the cells around p and for `point` to be read into the cache.
  // The search from p that follows finds its cell known.
  void prefetchAround(PlotPoint p, int point) {
    int cx, cy;
    if (point >= 0) {
      // p is the point's place: its cell is known.
      const int cell = points_[at(point)].cell;
      cy = cell / columns_;
      cx = cell - cy * columns_;
    } else {
      cx = columnOf(std::clamp(p.x, x0_, x1_));
      cy = rowOf(std::clamp(p.y, y0_, y1_));
    }
    known_ = KnownCell{p, cx, cy, true};
    const int left = std::max(cx - 1, 0), right = std::min(cx + 1, columns_ - 1);
    for (int gy = std::max(cy - 1, 0), top = std::min(cy + 1, rows_ - 1); gy <= top; ++gy) {
      __builtin_prefetch(&cells_[at(gy * columns_ + left)]);
      __builtin_prefetch(&cells_[at(gy * columns_ + right) + 1]);
    }
  }

 private:
  struct Point {
    float x, y;
    int alive;   // its items not taken
    int cursor;  // the first item not taken, while there is one
    int cell;
  };
  // One more at the end holds the end of the last cell's points.
  struct Cell {
    int firstPoint;
    int alive;
  };
  // A level of counts: level l counts the items not taken per block of
  // 8^l x 8^l cells (level 0, the cells themselves, counts in cells_).
  struct Level {
    int columns, rows;
    std::vector<int> count;
  };
  // A search that finds nothing within this many rings of a level goes on
  // a level up.
  static constexpr int kRingsPerLevel = 3;

  // Visits (cellAt(column, row)) p's cell and those of the eight around
  // it that may hold a point within bound() (a squared distance).
  template <typename CellAt, typename Bound>
  void visitAround(PlotPoint p, CellAt& cellAt, Bound& bound) {
    const double px = std::clamp(p.x, x0_, x1_), py = std::clamp(p.y, y0_, y1_);
    const int cx = columnOf(px), cy = rowOf(py);
    // From the pen to its cell's sides, a little less against rounding.
    auto gap = [&](double d) { return std::max(0.0, d - margin_); };
    const double toLeft = squared(gap(px - columnEdges_.edge(cx))), toRight = squared(gap(columnEdges_.edge(cx + 1) - px));
    const double toLow = squared(gap(py - rowEdges_.edge(cy))), toHigh = squared(gap(rowEdges_.edge(cy + 1) - py));
    const bool left = cx > 0, right = cx + 1 < columns_;
    // Row by row from below, each from the left: the order decides the
    // bound each cell is weighed against.
    cellAt(cx, cy);
    if (cy > 0) {
      if (left && toLeft + toLow <= bound()) cellAt(cx - 1, cy - 1);
      if (toLow <= bound()) cellAt(cx, cy - 1);
      if (right && toRight + toLow <= bound()) cellAt(cx + 1, cy - 1);
    }
    if (left && toLeft <= bound()) cellAt(cx - 1, cy);
    if (right && toRight <= bound()) cellAt(cx + 1, cy);
    if (cy + 1 < rows_) {
      if (left && toLeft + toHigh <= bound()) cellAt(cx - 1, cy + 1);
      if (toHigh <= bound()) cellAt(cx, cy + 1);
      if (right && toRight + toHigh <= bound()) cellAt(cx + 1, cy + 1);
    }
  }

  // The nearest point with items not taken among those of p's cell and
  // the eight around it, a row of three cells after the other: its first
  // item not taken in `best`, its squared distance in `bestSquared` (best
  // stays -1 when there is none). Returns the least squared distance from
  // p to the cells beyond them, infinity when there are none. Looking at
  // every point of a row costs less than weighing which cells to skip;
  // whole rows are skipped where the pen's row has a nearer point. Of
  // equal distances the lower point number wins, which is the lower index.
  double nearestAround(PlotPoint p, int& best, double& bestSquared) {
    const double px = std::clamp(p.x, x0_, x1_), py = std::clamp(p.y, y0_, y1_);
    const bool known = known_.valid && p == known_.at;
    const int cx = known ? known_.column : columnOf(px), cy = known ? known_.row : rowOf(py);
    const int left = std::max(cx - 1, 0), right = std::min(cx + 1, columns_ - 1);
    const int bottom = std::max(cy - 1, 0), rows = std::min(cy + 1, rows_ - 1) - bottom + 1;
    // The rows' bounds first, and a request for each row's points, so that
    // the three rows are read from memory at once rather than in turn.
    int first[3], end[3];
    for (int r = 0; r < rows; ++r) {
      const std::size_t row = at((bottom + r) * columns_);
      first[r] = cells_[row + at(left)].firstPoint;
      end[r] = cells_[row + at(right) + 1].firstPoint;
      __builtin_prefetch(points_.data() + first[r]);  // may be the end: only asked for
    }
    int bestPoint = -1;
    double least = kInfinity;
    auto visitRow = [&](int r) {
      for (int point = first[r]; point < end[r]; ++point) {
        const Point& q = points_[at(point)];
        if (q.alive == 0) continue;
        double d = squared(p.x - static_cast<double>(q.x)) + squared(p.y - static_cast<double>(q.y));
        d = d <= kInfinity ? d : kInfinity;
        if (bestPoint < 0 || d < least || (d == least && point < bestPoint)) {
          least = d;
          bestPoint = point;
        }
      }
    };
    // The pen's row first; a row beside it is skipped when all of it lies
    // farther than the nearest point found.
    auto gap = [&](double d) { return std::max(0.0, d - margin_); };
    const int middle = cy - bottom;
    visitRow(middle);
    if (middle > 0 && !(bestPoint >= 0 && squared(gap(py - rowEdges_.edge(cy))) > least)) visitRow(middle - 1);
    if (middle + 1 < rows && !(bestPoint >= 0 && squared(gap(rowEdges_.edge(cy + 1) - py)) > least)) visitRow(middle + 1);
    if (bestPoint >= 0) {
      best = points_[at(bestPoint)].cursor;
      bestSquared = least;
      // The caller reads the chosen end's record next.
      __builtin_prefetch(&slots_[at(best)]);
    }
    return beyondAround(px, py, cx, cy);
  }

  // The least squared distance from (px, py) in cell (cx, cy) to the cells
  // beyond the eight around it; infinity when there are none.
  double beyondAround(double px, double py, int cx, int cy) const {
    auto gap = [&](double d) { return std::max(0.0, d - margin_); };
    double beyond = kInfinity;
    if (cx >= 2) beyond = std::min(beyond, gap(px - columnEdges_.edge(cx - 1)));
    if (cx + 2 < columns_) beyond = std::min(beyond, gap(columnEdges_.edge(cx + 2) - px));
    if (cy >= 2) beyond = std::min(beyond, gap(py - rowEdges_.edge(cy - 1)));
    if (cy + 2 < rows_) beyond = std::min(beyond, gap(rowEdges_.edge(cy + 2) - py));
    return beyond == kInfinity ? kInfinity : squared(beyond);
  }

  template <typename Visit>
  void visitCell(int gx, int gy, Visit& visit) {
    ++work_;
    const Cell& cell = cells_[at(gy * columns_ + gx)];
    if (cell.alive == 0) return;
    const int end = (&cell + 1)->firstPoint;
    for (int point = cell.firstPoint; point < end; ++point) {
      if (points_[at(point)].alive == 0) continue;
      ++work_;
      visit(point);
    }
  }


  double squaredDistanceTo(PlotPoint p, int point) const {
    const Point& q = points_[at(point)];
    const double d = squared(p.x - static_cast<double>(q.x)) + squared(p.y - static_cast<double>(q.y));
    return d <= kInfinity ? d : kInfinity;
  }

  int columnOf(double x) const { return columnEdges_.stretchOf(x); }
  int rowOf(double y) const { return rowEdges_.stretchOf(y); }

  void build(const LineTable& table, PlanParts& parts) {
    const int n = 2 * std::max(0, table.count);
    auto placeOf = [&](int item) {
      const LineRecord& line = table[item / 2 + 1];
      return item % 2 == 0 ? std::pair{line.x1, line.y1} : std::pair{line.x2, line.y2};
    };
    // The box in parts, each from its first line on, the parts' boxes then
    // taken in order as one pass from the first line takes the lines (the
    // first of equal values stays, and so does a first value that compares
    // with nothing).
    struct Box {
      float minX, minY, maxX, maxY;
      bool any = false;
    };
    Box boxes[PlanParts::kMost];
    parts.even(std::max(0, table.count), [&](unsigned part, int from, int to) {
      Box box{};
      for (int k = from + 1; k <= to; ++k) {
        const LineRecord& line = table[k];
        if (k == from + 1) box = Box{line.x1, line.y1, line.x1, line.y1, true};
        box.minX = std::min({box.minX, line.x1, line.x2}), box.maxX = std::max({box.maxX, line.x1, line.x2});
        box.minY = std::min({box.minY, line.y1, line.y2}), box.maxY = std::max({box.maxY, line.y1, line.y2});
      }
      boxes[part] = box;
    });
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool any = false;
    for (unsigned part = 0; part < parts.count(); ++part) {
      const Box& box = boxes[part];
      if (!box.any) continue;
      if (!any) {
        minX = box.minX, minY = box.minY, maxX = box.maxX, maxY = box.maxY;
        any = true;
        continue;
      }
      minX = std::min(minX, box.minX), maxX = std::max(maxX, box.maxX);
      minY = std::min(minY, box.minY), maxY = std::max(maxY, box.maxY);
    }
    x0_ = minX;
    y0_ = minY;
    x1_ = maxX;
    y1_ = maxY;
    margin_ = 1e-9 * (std::max({std::abs(x0_), std::abs(x1_), std::abs(y0_), std::abs(y1_)}) + 1);
    // About two items per cell: columns and rows as for square cells over
    // the drawing's box, at least as wide as its length over the cells, so
    // that a thin drawing gets no more cells than items. Their edges lie at
    // quantiles of a sample of the items, so that a dense part of the
    // drawing gets narrow columns and rows and a sparse part wide ones.
    const double cells = std::max(1.0, n / 2.0), width = x1_ - x0_, height = y1_ - y0_;
    double size = std::max(std::sqrt(width * height / cells), std::max(width, height) / cells);
    if (!(size > 0 && size < kInfinity)) size = 1;
    {
      const int columns = static_cast<int>(std::min(width / size, cells)) + 1;
      const int rows = static_cast<int>(std::min(height / size, cells)) + 1;
      // Eight samples per stretch place its edges well enough.
      const int samples = static_cast<int>(std::min<std::int64_t>(n, 8 * std::int64_t{std::max(columns, rows)} + 64));
      std::vector<float> xs(at(samples)), ys(at(samples));
      for (int k = 0; k < samples; ++k) {
        const auto p = placeOf(static_cast<int>(static_cast<std::int64_t>(k) * n / samples));
        xs[at(k)] = p.first;
        ys[at(k)] = p.second;
      }
      columnEdges_.build(xs, columns, x0_, x1_);
      rowEdges_.build(ys, rows, y0_, y1_);
    }
    columns_ = columnEdges_.count();
    rows_ = rowEdges_.count();
    const int cellCount = columns_ * rows_;
    const unsigned partCount = parts.count();

    // Counting sort by cell, of the items with their places, so that the
    // sort within a cell reads nothing elsewhere. Each part counts its
    // items per cell and places them after those of the parts before it,
    // so that a cell's items stay in the order of their numbers.
    struct Placed {
      float x, y;
      int item;
      bool operator<(const Placed& o) const {
        return x < o.x || (x == o.x && (y < o.y || (y == o.y && item < o.item)));
      }
    };
    auto cellOf = [&](std::pair<float, float> p) { return rowOf(p.second) * columns_ + columnOf(p.first); };
    WorkVector<int> cellFirst(at(cellCount) + 1);
    WorkVector<Placed> placed(at(n));
    {
      WorkVector<int> cellOfItem(at(n));
      // By part, its count and then its next place in each cell.
      WorkVector<int> fill(at(partCount) * at(cellCount), 0);
      parts.even(n, [&](unsigned part, int from, int to) {
        int* own = fill.data() + at(part) * at(cellCount);
        for (int i = from; i < to; ++i) ++own[cellOfItem[at(i)] = cellOf(placeOf(i))];
      });
      std::int64_t heldBy[PlanParts::kMost] = {};
      parts.even(cellCount, [&](unsigned part, int from, int to) {
        std::int64_t held = 0;
        for (unsigned k = 0; k < partCount; ++k) {
          const int* own = fill.data() + at(k) * at(cellCount);
          for (int c = from; c < to; ++c) held += own[c];
        }
        heldBy[part] = held;
      });
      for (unsigned k = 1; k < partCount; ++k) heldBy[k] += heldBy[k - 1];
      parts.even(cellCount, [&](unsigned part, int from, int to) {
        int next = part == 0 ? 0 : static_cast<int>(heldBy[part - 1]);
        for (int c = from; c < to; ++c) {
          cellFirst[at(c)] = next;
          for (unsigned k = 0; k < partCount; ++k) {
            int& own = fill[at(k) * at(cellCount) + at(c)];
            const int count = own;
            own = next;
            next += count;
          }
        }
      });
      cellFirst[at(cellCount)] = n;
      parts.even(n, [&](unsigned part, int from, int to) {
        int* own = fill.data() + at(part) * at(cellCount);
        for (int i = from; i < to; ++i) {
          const auto p = placeOf(i);
          placed[at(own[cellOfItem[at(i)]]++)] = Placed{p.first, p.second, i};
        }
      });
    }
    // Each cell's items sorted by place; the points are counted in parts
    // of about equal items, numbered, then made.
    int pointsBy[PlanParts::kMost + 1] = {};
    int cutBy[PlanParts::kMost + 1] = {};
    parts.byShares(cellFirst.data(), cellCount, [&](unsigned part, int from, int to) {
      cutBy[part + 1] = to;
      int points = 0;
      for (int c = from; c < to; ++c) {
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
        for (auto i = first; i < last; ++i) points += i == first || i->x != (i - 1)->x || i->y != (i - 1)->y;
      }
      pointsBy[part + 1] = points;
    });
    for (unsigned k = 1; k <= partCount; ++k) pointsBy[k] += pointsBy[k - 1];
    const int pointCount = pointsBy[partCount];
    // Sized here, cleared in parts.
    slots_.resize(at(n));
    taken_.resize(at(n));
    indexOf_.resize(at(n));
    points_.resize(at(pointCount));
    pointFirst_.resize(at(pointCount) + 1);
    cells_.resize(at(cellCount) + 1);
    partner_.resize(at(n));
    parts.even(n, [&](unsigned, int from, int to) {
      std::fill(slots_.begin() + from, slots_.begin() + to, Slot{});
      std::fill(taken_.begin() + from, taken_.begin() + to, std::uint8_t{0});
      std::fill(indexOf_.begin() + from, indexOf_.begin() + to, 0);
      std::fill(partner_.begin() + from, partner_.begin() + to, -1);
    });
    parts.even(pointCount + 1, [&](unsigned, int from, int to) {
      std::fill(points_.begin() + std::min(from, pointCount), points_.begin() + std::min(to, pointCount), Point{});
      std::fill(pointFirst_.begin() + from, pointFirst_.begin() + to, 0);
    });
    parts.even(cellCount + 1, [&](unsigned, int from, int to) {
      std::fill(cells_.begin() + from, cells_.begin() + to, Cell{});
    });
    parts.each([&](unsigned part) {
      int point = pointsBy[part] - 1;
      for (int c = cutBy[part]; c < cutBy[part + 1]; ++c) {
        const auto first = placed.begin() + cellFirst[at(c)], last = placed.begin() + cellFirst[at(c) + 1];
        // Nothing is taken yet: a point's cursor is on its first item.
        cells_[at(c)] = Cell{point + 1, static_cast<int>(last - first)};
        for (auto i = first; i < last; ++i) {
          const int index = static_cast<int>(i - placed.begin());
          if (i == first || i->x != (i - 1)->x || i->y != (i - 1)->y) {
            points_[at(++point)] = Point{i->x, i->y, 0, index, c};
            pointFirst_[at(point)] = index;
          }
          ++points_[at(point)].alive;
          slots_[at(index)].point = point;
          indexOf_[at(i->item)] = index;
        }
      }
    });
    cells_[at(cellCount)] = Cell{pointCount, 0};
    pointFirst_[at(pointCount)] = n;
    parts.even(pointCount, [&](unsigned, int from, int to) {
      for (int point = from; point < to; ++point) {
        const int first = pointFirst_[at(point)];
        if (pointFirst_[at(point) + 1] - first != 2) continue;
        const int a = placed[at(first)].item, b = placed[at(first) + 1].item;
        partner_[at(a)] = b;
        partner_[at(b)] = a;
      }
    });
    levels_.push_back(Level{columns_, rows_, {}});
    for (int columns = columns_, rows = rows_; at(columns) * at(rows) > 64;) {
      columns = (columns + 7) / 8;
      rows = (rows + 7) / 8;
      levels_.push_back(Level{columns, rows, std::vector<int>(at(columns) * at(rows), 0)});
    }
    countBlocks(parts);
  }

 public:
  // Takes for good every item whose chain end `never` rejects. In parts:
  // the marks first, then, when any was taken, the counts of points, cells
  // and blocks, as take() one after the other would leave them.
  template <typename Never>
  void takeEvery(Never&& never, PlanParts& parts) {
    if (parts.count() == 1) {
      // One after the other: most drawings have few such ends.
      for (int index = 0; index < size(); ++index) {
        if (never(slots_[at(index)].end)) take(index);
      }
      return;
    }
    bool takenBy[PlanParts::kMost] = {};
    parts.even(size(), [&](unsigned part, int from, int to) {
      bool taken = false;
      for (int index = from; index < to; ++index) {
        if (taken_[at(index)] || !never(slots_[at(index)].end)) continue;
        taken_[at(index)] = 1;
        taken = true;
      }
      takenBy[part] = taken;
    });
    if (!std::any_of(takenBy, takenBy + parts.count(), [](bool taken) { return taken; })) return;
    parts.even(static_cast<std::int64_t>(points_.size()), [&](unsigned, int from, int to) {
      for (int p = from; p < to; ++p) countPoint(p);
    });
    countCells(parts);
  }

 private:
  // visit(point, index) for the chain ends of cell c, in index order.
  template <typename Visit>
  void eachOpenEnd(int c, Visit&& visit) const {
    for (int point = cells_[at(c)].firstPoint; point < cells_[at(c) + 1].firstPoint; ++point) {
      for (int index = pointFirst_[at(point)]; index < pointFirst_[at(point) + 1]; ++index) {
        if (slots_[at(index)].end.kind != ChainEnd::kNone) visit(point, index);
      }
    }
  }

  // A point's count of items not taken and its cursor on the first of
  // them (where it has none, the cursor is never read).
  void countPoint(int p) {
    Point& q = points_[at(p)];
    const int first = pointFirst_[at(p)], end = pointFirst_[at(p) + 1];
    q.alive = 0;
    q.cursor = first;
    for (int index = end - 1; index >= first; --index) {
      if (taken_[at(index)]) continue;
      ++q.alive;
      q.cursor = index;
    }
  }

  // The counts of cells from those of their points, then of the blocks.
  void countCells(PlanParts& parts) {
    const int cellCount = static_cast<int>(cells_.size()) - 1;
    cells_[at(cellCount)].alive = 0;
    parts.even(cellCount, [&](unsigned, int from, int to) {
      for (int c = from; c < to; ++c) {
        int alive = 0;
        for (int p = cells_[at(c)].firstPoint; p < cells_[at(c) + 1].firstPoint; ++p) alive += points_[at(p)].alive;
        cells_[at(c)].alive = alive;
      }
    });
    countBlocks(parts);
  }

  // The counts of the blocks of cells, level by level, from the cells'.
  void countBlocks(PlanParts& parts) {
    for (std::size_t l = 1; l < levels_.size(); ++l) {
      Level& level = levels_[l];
      const Level& below = levels_[l - 1];
      // By rows of blocks, each of its own part.
      auto countRows = [&](unsigned, int from, int to) {
        std::fill(level.count.begin() + from * level.columns, level.count.begin() + to * level.columns, 0);
        for (int y = from * 8; y < std::min(below.rows, to * 8); ++y) {
          int* counts = level.count.data() + at((y >> 3) * level.columns);
          if (l == 1) {
            const Cell* row = cells_.data() + at(y * columns_);
            for (int x = 0; x < below.columns; ++x) counts[x >> 3] += row[x].alive;
          } else {
            const int* row = below.count.data() + at(y * below.columns);
            for (int x = 0; x < below.columns; ++x) counts[x >> 3] += row[x];
          }
        }
      };
      if (l == 1)
        parts.even(level.rows, countRows);
      else
        countRows(0, 0, level.rows);
    }
  }

  int countAt(std::size_t l, int x, int y) const {
    return l == 0 ? cells_[at(y * columns_ + x)].alive : levels_[l].count[at(y * levels_[l].columns + x)];
  }

  // The least squared distance from p (inside the grid's box) to the cells
  // of columns lo..hi - 1 and rows bottom..top - 1, a little less so that
  // rounding never hides a nearer point.
  double boxSquared(double px, double py, int lo, int hi, int bottom, int top) const {
    const double left = columnEdges_.edge(lo), right = columnEdges_.edge(std::min(hi, columns_));
    const double low = rowEdges_.edge(bottom), high = rowEdges_.edge(std::min(top, rows_));
    const double dx = std::max({0.0, left - px, px - right}), dy = std::max({0.0, low - py, py - high});
    return squared(std::max(0.0, dx - margin_)) + squared(std::max(0.0, dy - margin_));
  }

  // Calls visit(point) for points with items not taken, ring by ring around
  // p from ring `firstRing` of cells on, until the rings left lie farther
  // than bound() (a squared distance).
  template <typename Visit, typename Bound>
  void search(PlotPoint p, Visit&& visit, Bound&& bound, int firstRing = 0) {
    // Bounds are measured from p moved into the grid's box: no point of
    // the box is nearer to p than to that place.
    const double px = std::clamp(p.x, x0_, x1_), py = std::clamp(p.y, y0_, y1_);
    const int cx = columnOf(px), cy = rowOf(py);
    for (std::size_t l = 0; l < levels_.size(); ++l) {
      const int shift = 3 * static_cast<int>(l);
      const Level& level = levels_[l];
      const int ux = cx >> shift, uy = cy >> shift;
      const int rings = std::max({ux, level.columns - 1 - ux, uy, level.rows - 1 - uy});
      bool climb = false;
      for (int r = l == 0 ? firstRing : 0; r <= rings; ++r) {
        if (r > 0) {
          // Ring r lies outside the square of the rings within it.
          const double inner = ringSquared(px, py, ux, uy, r, shift, level);
          if (inner > bound()) return;
          if (r > kRingsPerLevel && l + 1 < levels_.size() && bound() == kInfinity) {
            climb = true;
            break;
          }
        }
        // A side of the ring wholly farther than the nearest point found is
        // passed over at once.
        auto beyondBound = [&](double side) {
          const double reach = bound(), gap = std::max(0.0, side - margin_);
          return reach < kInfinity && gap * gap > reach;
        };
        const int xLo = std::max(0, ux - r), xHi = std::min(level.columns - 1, ux + r);
        for (int gy : {uy - r, uy + r}) {
          if (gy < 0 || gy >= level.rows) continue;
          if (r > 0 && beyondBound(gy < uy ? py - rowEdges_.edge((gy + 1) << shift) : rowEdges_.edge(gy << shift) - py))
            continue;
          for (int gx = xLo; gx <= xHi; ++gx) scan(l, gx, gy, px, py, visit, bound);
          if (r == 0) break;
        }
        if (r == 0) continue;
        const int yLo = std::max(0, uy - r + 1), yHi = std::min(level.rows - 1, uy + r - 1);
        for (int gx : {ux - r, ux + r}) {
          if (gx < 0 || gx >= level.columns) continue;
          if (beyondBound(gx < ux ? px - columnEdges_.edge((gx + 1) << shift) : columnEdges_.edge(gx << shift) - px))
            continue;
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
    auto side = [&](double d) { least = std::min(least, std::max(0.0, d - margin_)); };
    if (ux - r >= 0) side(px - columnEdges_.edge((ux - r + 1) << shift));
    if (ux + r < level.columns) side(columnEdges_.edge((ux + r) << shift) - px);
    if (uy - r >= 0) side(py - rowEdges_.edge((uy - r + 1) << shift));
    if (uy + r < level.rows) side(rowEdges_.edge((uy + r) << shift) - py);
    return least == kInfinity ? kInfinity : least * least;
  }

  template <typename Visit, typename Bound>
  void scan(std::size_t l, int gx, int gy, double px, double py, Visit& visit, Bound& bound) {
    // Counts first, then the box: an empty cell or block costs one read,
    // and before anything is found every box is within reach.
    ++work_;
    if (countAt(l, gx, gy) == 0) return;
    if (l == 0) {
      const double reach = bound();
      if (reach < kInfinity && boxSquared(px, py, gx, gx + 1, gy, gy + 1) > reach) return;
      visitCell(gx, gy, visit);
      return;
    }
    const Level& below = levels_[l - 1];
    const int shift = 3 * static_cast<int>(l - 1);
    const int xEnd = std::min(below.columns, (gx + 1) * 8), yEnd = std::min(below.rows, (gy + 1) * 8);
    for (int y = gy * 8; y < yEnd; ++y) {
      for (int x = gx * 8; x < xEnd; ++x) {
        if (countAt(l - 1, x, y) == 0) continue;
        const double reach = bound();
        if (reach < kInfinity && boxSquared(px, py, x << shift, (x + 1) << shift, y << shift, (y + 1) << shift) > reach)
          continue;
        scan(l - 1, x, y, px, py, visit, bound);
      }
    }
  }

  double x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0, margin_ = 0;
  Stretches columnEdges_, rowEdges_;
  // The cell of the place last given to prefetchAround.
  struct KnownCell {
    PlotPoint at;
    int column = 0, row = 0;
    bool valid = false;
  } known_;
  int columns_ = 1, rows_ = 1;
  // By index:
  struct Slot {
    int point;
    ChainEnd end;
  };
  GridVector<Slot> slots_;
  GridVector<std::uint8_t> taken_;  // kept apart: the searches test it for a few items at a time
  GridVector<int> partner_;  // by item
  GridVector<int> indexOf_;  // by item
  // By point, cell by cell:
  GridVector<Point> points_;
  GridVector<int> pointFirst_;  // its first index; one more at the end
  GridVector<Cell> cells_;
  std::vector<Level> levels_;
  std::int64_t work_ = 0;
  // The open lists (listOpenEnds): by cell, one more at the end.
  struct OpenCell {
    int first;  // into openEnds_
    int work;   // what a visit counts: one, and one per point with an end not taken
  };
  WorkVector<OpenCell> openCells_;
  WorkVector<OpenEnd> openEnds_;
  PlanParts* parts_ = nullptr;
};

// Chains: the pass's lines cut into maximal paths through points where
// exactly two lines meet, each path with its lines in drawing order. The
// order is made of whole chains, so that a curve is never entered in its
// middle; where more lines meet, the greedy step picks the continuation.
// A loop, a chain that ends where it starts, may be entered at any of its
// points: `rotation` is the line it starts with.
struct Chains {
  WorkVector<OrderedLine> lines;  // chain after chain
  WorkVector<int> first;          // by chain, into lines; one more at the end
  WorkVector<bool> loop;          // by chain
  WorkVector<int> rotation;       // by chain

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
    const OrderedLine* own = &line(chain, 0);
    if (!reversed) {
      // Lines r..n - 1, then 0..r - 1.
      out.insert(out.end(), own + r, own + n);
      out.insert(out.end(), own, own + r);
      return;
    }
    // Lines r - 1 down to 0, then n - 1 down to r, each turned round.
    auto turned = [](OrderedLine l) { return OrderedLine{l.slot, !l.reversed}; };
    for (int k = r - 1; k >= 0; --k) out.push_back(turned(own[k]));
    for (int k = n - 1; k >= r; --k) out.push_back(turned(own[k]));
  }
};

int entryItem(const OrderedLine& line) { return 2 * (line.slot - 1) + (line.reversed ? 1 : 0); }
int exitItem(const OrderedLine& line) { return 2 * (line.slot - 1) + (line.reversed ? 0 : 1); }

// With `directed`, a chain only goes on with a line that starts where the
// last one ends. `grid` holds the line ends.
Chains findChains(const LineTable& table, const EndGrid& grid, bool directed) {
  const int n = table.count;
  WorkVector<bool> taken(at(n) + 1, false);
  // The line other than that of the line end `item` at its point, when
  // exactly two line ends are there and that line is not taken yet, with
  // whether it starts there; 0 otherwise.
  auto onlyOther = [&](int item, bool& startsHere) {
    const int partner = grid.partnerOf(item), other = partner / 2 + 1;
    if (partner < 0 || partner / 2 == item / 2 || taken[at(other)]) return 0;
    startsHere = partner % 2 == 0;
    return other;
  };
  auto startItem = [](int slot) { return 2 * (slot - 1); };
  auto endItem = [](int slot) { return 2 * (slot - 1) + 1; };
  Chains chains;
  chains.lines.reserve(at(n));
  chains.first.reserve(at(n) + 1);
  WorkVector<OrderedLine> before;
  for (int s = 1; s <= n; ++s) {
    if (taken[at(s)]) continue;
    taken[at(s)] = true;
    chains.first.push_back(static_cast<int>(chains.lines.size()));
    // Backwards from the start point: each line found ends where the chain
    // begins.
    before.clear();
    int item = startItem(s);
    bool startsHere = false;
    while (int other = onlyOther(item, startsHere)) {
      if (directed && startsHere) break;
      taken[at(other)] = true;
      before.push_back(OrderedLine{other, startsHere});
      item = startsHere ? endItem(other) : startItem(other);
    }
    chains.lines.insert(chains.lines.end(), before.rbegin(), before.rend());
    chains.lines.push_back(OrderedLine{s, false});
    item = endItem(s);
    while (int other = onlyOther(item, startsHere)) {
      if (directed && !startsHere) break;
      taken[at(other)] = true;
      chains.lines.push_back(OrderedLine{other, !startsHere});
      item = startsHere ? endItem(other) : startItem(other);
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

// Chains of about equal lines in each part: a chain's ends are its own.
// The ends lie at random in the grid, each found through its slot, then
// its point: in a grid far larger than the caches, the slots of the chains
// a few ahead are asked for first, the points of those nearer then, so
// that the reads of several chains wait for memory together instead of
// one after the other (a million lines: 150 -> 55 ms; no gain at 32766).
void enterChainEnds(const Chains& chains, EndGrid& grid, PlanParts& parts) {
  auto floats = [](PlotPoint p) { return std::pair{static_cast<float>(p.x), static_cast<float>(p.y)}; };
  constexpr int kSlotsAhead = 16, kPointsAhead = 8;
  const bool askAhead = grid.size() >= 2 * kLeastLinesInParts;
  auto endItems = [&](int c, int& first, int& last) {
    first = entryItem(chains.line(c, 0));
    last = exitItem(chains.line(c, chains.length(c) - 1));
  };
  parts.byShares(chains.first.data(), chains.count(), [&](unsigned, int from, int to) {
  for (int c = from; c < to; ++c) {
    if (askAhead && c + kSlotsAhead < to) {
      int first, last;
      endItems(c + kSlotsAhead, first, last);
      grid.prefetchSlot(grid.indexOf(first));
      grid.prefetchSlot(grid.indexOf(last));
    }
    if (askAhead && c + kPointsAhead < to) {
      int first, last;
      endItems(c + kPointsAhead, first, last);
      grid.prefetchPoint(grid.pointAt(grid.indexOf(first)));
      grid.prefetchPoint(grid.pointAt(grid.indexOf(last)));
    }
    if (chains.loop[at(c)]) {
      for (int k = 0; k < chains.length(c); ++k) {
        const int index = grid.indexOf(entryItem(chains.line(c, k)));
        const auto [x, y] = floats(grid.location(index));
        grid.end(index) = ChainEnd{c, k, x, y, grid.pointAt(index), ChainEnd::kLoop};
      }
    } else {
      const int first = grid.indexOf(entryItem(chains.line(c, 0)));
      const int last = grid.indexOf(exitItem(chains.line(c, chains.length(c) - 1)));
      const auto [firstX, firstY] = floats(grid.location(first));
      const auto [lastX, lastY] = floats(grid.location(last));
      const int firstPoint = grid.pointAt(first), lastPoint = grid.pointAt(last);
      // A far end alone at its point (or there with the near end only)
      // never leads on: most ends, where lines do not meet.
      const int own = firstPoint == lastPoint ? 2 : 1;
      const bool firstLeadsOn = grid.itemsAt(firstPoint) > own, lastLeadsOn = grid.itemsAt(lastPoint) > own;
      grid.end(first) = ChainEnd{c, last, lastX, lastY, lastPoint, ChainEnd::kStart, lastLeadsOn};
      grid.end(last) = ChainEnd{c, first, firstX, firstY, firstPoint, ChainEnd::kEnd, firstLeadsOn};
    }
  }
  });
}
void enterChainEnds(const Chains& chains, EndGrid& grid) {
  PlanParts one(1);
  enterChainEnds(chains, grid, one);
}

// The entry and exit of each place of the path, kept as the floats read.
struct PathEnds {
  float x1, y1, x2, y2;
};

// Greedy over the chains: the nearest chain end not yet drawn, from where
// the pen is. Of the chains that end at that point, one whose far end leads
// on to a chain not yet drawn is taken first: taking one that ends in a
// dead end would leave the others there to be reached by a pen-up move.
// With `lookAtAll`, each nearest end is found by looking at every end, as
// the tests' reference.
WorkVector<OrderedLine> greedyOrder(Chains& chains, EndGrid& grid, PlotPoint start, WorkVector<PathEnds>& path,
                                    bool lookAtAll = false) {
  const int m = chains.count();
  WorkVector<OrderedLine> order;
  order.reserve(at(m));
  path.clear();
  path.reserve(at(m));
  PlotPoint pen = start;
  // Whether an open chain drawn from the end at `index` ends where another
  // chain end not yet drawn is.
  auto leadsOnNow = [&](int index) {
    const int far = grid.end(index).link, farPoint = grid.end(index).exitPoint;
    const int own = (!grid.taken(index) && grid.pointAt(index) == farPoint) + !grid.taken(far);
    return grid.aliveAt(farPoint) > own;
  };
  auto leadsOn = [&](int index) { return grid.end(index).mayLeadOn && leadsOnNow(index); };
  for (int k = 0; k < m; ++k) {
    int index = lookAtAll ? grid.nearestOfAll(pen) : grid.nearest(pen);
    // Only another end at the point can be taken instead.
    if (grid.end(index).kind != ChainEnd::kLoop && grid.aliveAt(grid.pointAt(index)) > 1 && !leadsOn(index)) {
      // A few candidates are enough: where many chains meet (a fan of
      // rays), looking at all of them for every step would be quadratic.
      constexpr int kLookedAt = 8;
      const int point = grid.pointAt(index), chain = grid.end(index).chain;
      int looked = 0;
      // The point holds the nearest end, so it has an end not taken.
      for (int other = grid.firstAlive(point); other >= 0 && other < grid.endIndex(point) && looked < kLookedAt;
           ++other) {
        if (grid.taken(other) || grid.end(other).chain == chain) continue;
        ++looked;
        // A loop comes back to this point, which leads on to the dead end.
        if (grid.end(other).kind == ChainEnd::kLoop || leadsOn(other)) {
          index = other;
          break;
        }
      }
    }
    const ChainEnd end = grid.end(index);
    // The next search's cells, and the far end's point, come in while the
    // ends are taken.
    grid.prefetchAround(PlotPoint{end.exitX, end.exitY}, end.exitPoint);
    const PlotPoint entry = grid.location(index);
    if (end.kind == ChainEnd::kLoop) {
      chains.rotation[at(end.chain)] = end.link;
      for (int line = 0; line < chains.length(end.chain); ++line)
        grid.take(grid.indexOf(entryItem(chains.line(end.chain, line))));
    } else {
      grid.take(index);
      grid.take(end.link, end.exitPoint);
    }
    pen = PlotPoint{end.exitX, end.exitY};
    order.push_back(OrderedLine{end.chain, end.kind == ChainEnd::kEnd});
    path.push_back(PathEnds{static_cast<float>(entry.x), static_cast<float>(entry.y), end.exitX, end.exitY});
  }
  return order;
}

// 2-opt on the open path of chains: for the pen-up move into place i, from
// the exit p of place i - 1 (or the start), the chains with an end near p
// are candidates for place j >= i: reversing places i..j replaces the
// moves p -> entry(i) and exit(j) -> entry(j + 1) by p -> exit(j) and
// entry(i) -> entry(j + 1). Moves are taken while they pay and the budget
// lasts: a reversal costs work by its length, and the improvement ends
// where the gain over the last stretch of work falls below a small share
// of an average pen-up move per unit of work.
void improveOrder(EndGrid& grid, PlotPoint start, WorkVector<OrderedLine>& order, WorkVector<PathEnds>& path) {
  const std::size_t m = order.size();
  if (m < 3) return;
  constexpr std::size_t kCandidates = 8;
  constexpr int kRounds = 2;
  // Work: a cell or point looked at by a search, a candidate weighed and a
  // place moved by a reversal count one each.
  const std::int64_t budget = 40 * static_cast<std::int64_t>(m) + 10000;
  // What pays: each stretch of kWindow units of work must gain a
  // ten-thousandth of the path's average pen-up move per unit (the lift's
  // cost counts in the gain). On shuffled lines the greedy order is nearly
  // as good as the moves make it, and the budget went into reversals of
  // half the path for a few units each; there the improvement now ends
  // after its first stretch, while on drawings where the moves still gain
  // (nested parts, sparse pens) it goes on to the budget.
  constexpr double kShareOfMovePerWork = 0.0001;
  constexpr std::int64_t kWindow = 65536;
  const std::int64_t searched = grid.work();
  std::int64_t spent = 0;
  WorkVector<int> placeOf(m);
  for (std::size_t k = 0; k < m; ++k) placeOf[at(order[k].slot)] = static_cast<int>(k);
  // The path's entries and exits lie in path order, so that walking the
  // path reads them one after the other.
  auto entry = [&](std::size_t k) { return PlotPoint{path[k].x1, path[k].y1}; };
  auto exit = [&](std::size_t k) { return PlotPoint{path[k].x2, path[k].y2}; };
  double travel = distance(start, entry(0));
  for (std::size_t k = 1; k < m; ++k) travel += distance(exit(k - 1), entry(k));
  const double average = travel / static_cast<double>(m);
  const double perWork = kShareOfMovePerWork * average;
  EndGrid::OpenNearList near;
  auto used = [&] { return spent + (grid.work() - searched); };
  auto left = [&] { return budget - used(); };
  std::int64_t windowStart = 0;
  double windowGain = 0;
  bool paying = true;
  for (int round = 0; round < kRounds && left() > 0 && paying; ++round) {
    bool improved = false;
    for (std::size_t i = 0; i < m && left() > 0; ++i) {
      if (used() - windowStart >= kWindow) {
        if (windowGain < perWork * static_cast<double>(used() - windowStart)) {
          paying = false;
          break;
        }
        windowStart = used();
        windowGain = 0;
      }
      const PlotPoint p = i == 0 ? start : exit(i - 1);
      const double into = moveCost(distance(p, entry(i)));
      if (into == 0) continue;
      grid.nearestOpen(p, kCandidates, near);
      // The candidate that saves most.
      double bestGain = 0;
      std::size_t bestJ = 0;
      for (const EndGrid::OpenNear& candidate : near) {
        ++spent;
        const EndGrid::OpenEnd& end = grid.openEnd(candidate.end);
        const std::size_t j = at(placeOf[at(end.chain)]);
        // The end must be the exit of its chain as it is drawn now.
        if (j < i || !(PlotPoint{end.x, end.y} == exit(j))) continue;
        const double before = into + (j + 1 < m ? moveCost(distance(exit(j), entry(j + 1))) : 0.0);
        const double after = moveCost(std::sqrt(candidate.squared)) +
                             (j + 1 < m ? moveCost(distance(entry(i), entry(j + 1))) : 0.0);
        const double gain = before - after;
        if (gain <= 1e-9 * (before + 1.0) || static_cast<std::int64_t>(j - i + 1) > left()) continue;
        if (gain > bestGain) {
          bestGain = gain;
          bestJ = j;
        }
      }
      if (bestGain == 0) continue;
      spent += static_cast<std::int64_t>(bestJ - i + 1);
      windowGain += bestGain;
      // Places i..bestJ in reverse, each chain turned round: one pass from
      // both ends inwards.
      auto turned = [](OrderedLine l) { return OrderedLine{l.slot, !l.reversed}; };
      auto turnedEnds = [](PathEnds e) { return PathEnds{e.x2, e.y2, e.x1, e.y1}; };
      OrderedLine* lines = order.data();
      PathEnds* ends = path.data();
      std::size_t a = i, b = bestJ;
      for (; a < b; ++a, --b) {
        const OrderedLine atA = lines[a], atB = lines[b];
        const PathEnds endsA = ends[a], endsB = ends[b];
        lines[a] = turned(atB);
        lines[b] = turned(atA);
        ends[a] = turnedEnds(endsB);
        ends[b] = turnedEnds(endsA);
        placeOf[at(atB.slot)] = static_cast<int>(a);
        placeOf[at(atA.slot)] = static_cast<int>(b);
      }
      if (a == b) {
        lines[a] = turned(lines[a]);
        ends[a] = turnedEnds(ends[a]);
      }
      improved = true;
    }
    if (!improved) break;
  }
}

}  // namespace

namespace {

// Makes `arena` the current one for as long as it lives (none: the heap).
class ArenaInUse {
 public:
  explicit ArenaInUse(Arena* arena) : outer_(currentArena) { currentArena = arena; }
  ArenaInUse(const ArenaInUse&) = delete;
  ArenaInUse& operator=(const ArenaInUse&) = delete;
  ~ArenaInUse() { currentArena = outer_; }

 private:
  Arena* outer_;
};

}  // namespace

// The plan's tables live in its own arena (or the heap), whichever thread
// made them: that arena is the current one while they are made, used and
// given back.
//
// Plans made on helper threads, ahead of the ordering, live side by side, and each arena
// keeps a block of 2 MB in memory (six pens' plans took 12 MB more): an
// arena serves a plan only while no other plan lives.
std::atomic<int> plansAlive{0};

struct TravelPlan::State {
  State() { alone = plansAlive.fetch_add(1) == 0; }
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  std::unique_ptr<Arena> arena;
  // The grid's open lists are made in its parts after the greedy step.
  std::unique_ptr<PlanParts> parts;
  std::optional<EndGrid> grid;
  std::optional<Chains> chains;
  // The greedy step's order of chains (their numbers in `slot`) and its
  // path, once made.
  std::optional<WorkVector<OrderedLine>> order;
  std::optional<WorkVector<PathEnds>> path;
  PlotPoint start;
  bool alone = true;
  bool reversible = true;
  ~State() {
    {
      ArenaInUse use(arena.get());
      path.reset();
      order.reset();
      chains.reset();
      grid.reset();
    }
    plansAlive.fetch_sub(1);
  }
};

TravelPlan::TravelPlan() = default;
TravelPlan::~TravelPlan() = default;
TravelPlan::TravelPlan(TravelPlan&&) noexcept = default;
TravelPlan& TravelPlan::operator=(TravelPlan&&) noexcept = default;

TravelPlan planTravel(const LineTable& table, bool reversible, unsigned parts) {
  TravelPlan plan;
  if (table.count <= 0) return plan;
  plan.state_ = std::make_unique<TravelPlan::State>();
  TravelPlan::State& state = *plan.state_;
  state.reversible = reversible;
  // The order's tables take about 250 bytes per line. Beyond some 16,000
  // lines the heap serves them: a run of that size has its heap prepared
  // for huge pages and kept (prepareHeap), and there an arena was measured
  // no faster at 32766 lines, slower at 20,000 (13.7 ms against 12.6) and
  // 3.5 MB larger; at a million lines the huge pages were slower than the
  // heap (2.3 s against 1.9 s). Below some 4,000 lines the heap serves them
  // too: it hands the same memory to pass after pass without new faults,
  // where each arena would clear a fresh 2 MB page (a drawing of 400
  // sections of 10 lines took 36 ms instead of 11). Between them the
  // arena's few faults of 2 MB win (14,000 lines: 9.9 ms against 11.3).
  constexpr std::size_t kLeastForArena = std::size_t{1} << 20, kMostForArena = std::size_t{4} << 20;
  const std::size_t expected = 250 * static_cast<std::size_t>(table.count);
  if (state.alone && expected >= kLeastForArena && expected <= kMostForArena)
    state.arena = std::make_unique<Arena>(expected);
  ArenaInUse use(state.arena.get());
  PlanParts& inParts = *(state.parts = std::make_unique<PlanParts>(parts));
  EndGrid& grid = state.grid.emplace(table, inParts);
  Chains& chains = state.chains.emplace(findChains(table, grid, !reversible));
  grid.forgetPartners();
  enterChainEnds(chains, grid, inParts);
  // Ends within chains are never entered at; open chains that keep their
  // direction are entered at their start only.
  grid.takeEvery(
      [reversible](const ChainEnd& end) {
        return end.kind == ChainEnd::kNone || (!reversible && end.kind == ChainEnd::kEnd);
      },
      inParts);
  grid.settle();
  // A plan of a reversible order of not too many lines has its open lists
  // made by a helper while the greedy step runs; larger ones make them in
  // parts after it, in place of the grid.
  // The helpers are next needed for the open lists, after the greedy step.
  inParts.rest();
  return plan;
}

PlotPoint orderGreedily(TravelPlan& plan, PlotPoint start) {
  if (!plan.state_) return start;
  TravelPlan::State& state = *plan.state_;
  ArenaInUse use(state.arena.get());
  state.start = start;
  WorkVector<PathEnds>& path = state.path.emplace();
  state.order.emplace(greedyOrder(*state.chains, *state.grid, start, path));
  return path.empty() ? start : PlotPoint{path.back().x2, path.back().y2};
}

std::vector<OrderedLine> finishOrder(TravelPlan& plan) {
  if (!plan.state_) return {};
  TravelPlan::State& state = *plan.state_;
  std::vector<OrderedLine> lines;
  {
    ArenaInUse use(state.arena.get());
    EndGrid& grid = *state.grid;
    Chains& chains = *state.chains;
    WorkVector<OrderedLine>& order = *state.order;
    lines.reserve(chains.lines.size());
    if (state.reversible) {
      grid.openInPlaceOfGrid();
      improveOrder(grid, state.start, order, *state.path);
    }
    for (const OrderedLine& chain : order) chains.layOut(chain.slot, chain.reversed, lines);
  }
  // The plan is spent: its memory goes now.
  plan.state_.reset();
  return lines;
}

std::vector<OrderedLine> travelOrder(TravelPlan& plan, PlotPoint start) {
  orderGreedily(plan, start);
  return finishOrder(plan);
}

std::vector<OrderedLine> travelOrder(const LineTable& table, PlotPoint start, bool reversible) {
  TravelPlan plan = planTravel(table, reversible);
  return travelOrder(plan, start);
}
int testing::improvementSearchDifferences(const LineTable& table, int places, unsigned seed) {
  if (table.count <= 0) return 0;
  EndGrid grid(table);
  Chains chains = findChains(table, grid, false);
  enterChainEnds(chains, grid);
  for (int place = 0; place < grid.size(); ++place) {
    if (grid.end(place).kind == ChainEnd::kNone) grid.take(place);
  }
  grid.settle();
  grid.listOpenEnds();
  std::vector<PlotPoint> from;
  for (int index = 0; index < grid.size(); ++index) {
    if (!grid.taken(index)) from.push_back(grid.location(index));
  }
  // Places around the drawing, inside and outside its box, some on the
  // ends' coordinates.
  double x0 = kInfinity, y0 = kInfinity, x1 = -kInfinity, y1 = -kInfinity;
  for (PlotPoint p : from) x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  std::uint64_t state = seed * 6364136223846793005ULL + 1442695040888963407ULL;
  auto random = [&] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state >> 11) / 9007199254740992.0;
  };
  for (int k = 0; k < places && !from.empty(); ++k) {
    const double w = x1 - x0 + 1, h = y1 - y0 + 1;
    PlotPoint p{x0 - w / 4 + random() * w * 1.5, y0 - h / 4 + random() * h * 1.5};
    if (k % 3 == 0) p.x = from[static_cast<std::size_t>(random() * static_cast<double>(from.size()))].x;
    from.push_back(p);
  }
  int differences = 0;
  EndGrid::NearList plain;
  EndGrid::OpenNearList open;
  for (std::size_t wanted : {std::size_t{3}, EndGrid::kMostNear}) {
  for (PlotPoint p : from) {
    const std::int64_t before = grid.work();
    grid.nearest(p, wanted, plain);
    const std::int64_t plainWork = grid.work() - before;
    grid.nearestOpen(p, wanted, open);
    bool same = grid.work() - before - plainWork == plainWork && plain.size == open.size;
    for (std::size_t k = 0; same && k < plain.size; ++k) {
      const EndGrid::Near& a = plain.items[k];
      const EndGrid::OpenEnd& b = grid.openEnd(open.items[k].end);
      same = a.squared == open.items[k].squared && grid.end(a.index).chain == b.chain &&
             grid.placeOfPoint(a.point) == PlotPoint{b.x, b.y};
    }
    differences += !same;
  }
  }
  return differences;
}

int testing::greedySearchDifferences(const LineTable& table, PlotPoint start, bool reversible) {
  if (table.count <= 0) return 0;
  // By looking at every end, and by the grid's searches.
  WorkVector<OrderedLine> orders[2];
  for (int way = 0; way < 2; ++way) {
    EndGrid grid(table);
    Chains chains = findChains(table, grid, !reversible);
    enterChainEnds(chains, grid);
    for (int place = 0; place < grid.size(); ++place) {
      const ChainEnd::Kind kind = grid.end(place).kind;
      if (kind == ChainEnd::kNone || (!reversible && kind == ChainEnd::kEnd)) grid.take(place);
    }
    grid.settle();
    WorkVector<PathEnds> path;
    orders[way] = greedyOrder(chains, grid, start, path, way == 0);
  }
  int differences = orders[0].size() == orders[1].size() ? 0 : 1;
  for (std::size_t k = 0; k < std::min(orders[0].size(), orders[1].size()); ++k)
    differences += orders[0][k].slot != orders[1][k].slot || orders[0][k].reversed != orders[1][k].reversed;
  return differences;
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
