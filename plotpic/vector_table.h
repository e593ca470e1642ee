// The vector table: plotpic's vectors in drawing order, kept as the points
// of their chains. A vector that starts exactly (bit for bit) where the one
// before it ended, as every vector of a polyline after the first does,
// stores only its end point; a bit per vector tells which vectors start a
// chain of their own. A polyline thus costs 16 bytes per vector instead of
// 32. Vector i is still found directly: its end is point i + (the number
// of chain starts up to i), its start the point before.
//
// The points lie in chunks of 256 KB cut from huge pages (2 MB), so that a
// table of a million vectors grows without copying what it holds and
// without the doubled peak of a growing array, and costs a few page faults.
// Points made on other threads (the stroke walker's pieces) in chunks of
// their own are taken in as they lie: runs of points between the runs of
// the table's own (a point is found by a binary search over the runs).
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>
#include <vector>

#include "common/platform.h"
#include "plotpic/point.h"

namespace hpgl::plotpic {

// Asks for a line to be written soon (its copies elsewhere given up).
inline void prefetchForWriting(const void* p) {
#if defined(__x86_64__)
  asm volatile("prefetchw %0" : : "m"(*static_cast<const char*>(p)));
#else
  __builtin_prefetch(p, 1);
#endif
}

}  // namespace hpgl::plotpic

namespace hpgl::plotpic {

struct VectorEntry {
  double x1, y1, x2, y2;
};

// Room for `more` elements beyond the vector's size, growing by doubling
// (room made for exactly what is asked would be made again at every call).
template <typename Vector>
void roomFor(Vector& v, std::size_t more) {
  if (v.capacity() - v.size() < more) v.reserve(std::max(2 * v.capacity(), v.size() + more));
}

// Memory for points made on other threads and then taken into the table
// as they lie (VectorTable::adoptChains): chunks of huge pages, handed out
// to any thread, kept until the table ends.
class PointChunks {
 public:
  static constexpr std::size_t kChunkPoints = 16384;  // 256 KB
  // Room for at least `points` points (`got` of them): a chunk, or for
  // more a block of its own. Throws std::bad_alloc without memory.
  Point* take(std::size_t points, std::size_t& got) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (points > kChunkPoints) {
      std::size_t bytes = (points * sizeof(Point) + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
      Point* block = keep(bytes);
      got = bytes / sizeof(Point);
      return block;
    }
    if (static_cast<std::size_t>(end_ - next_) < kChunkPoints) {
      next_ = keep(kHugePageBytes);
      end_ = next_ + kHugePageBytes / sizeof(Point);
    }
    Point* chunk = next_;
    next_ += kChunkPoints;
    got = kChunkPoints;
    return chunk;
  }

 private:
  struct Free {
    void operator()(Point* p) const { std::free(p); }
  };
  Point* keep(std::size_t bytes) {
    roomFor(blocks_, 1);
    void* memory = allocateHugePageBlock(bytes);
    if (memory == nullptr) throw std::bad_alloc();
    blocks_.emplace_back(static_cast<Point*>(memory));
    return blocks_.back().get();
  }
  std::mutex mutex_;
  std::vector<std::unique_ptr<Point[], Free>> blocks_;
  Point* next_ = nullptr;
  Point* end_ = nullptr;
};

// One thread's way into the chunks: points are taken one run after the
// other from its current chunk, and a run's unused end can be given back.
class PointSource {
 public:
  explicit PointSource(PointChunks* chunks) : chunks_(chunks) {}
  Point* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(end_ - next_)) {
      std::size_t got = 0;
      Point* room = chunks_->take(n, got);
      next_ = room;
      end_ = room + got;
    }
    Point* run = next_;
    next_ += n;
    return run;
  }
  // The run that ends at `taken` (the last one taken) only uses its points
  // up to `used`.
  void giveBack(Point* used, Point* taken) {
    if (taken == next_) next_ = used;
  }

 private:
  PointChunks* chunks_;
  Point* next_ = nullptr;
  Point* end_ = nullptr;
};

// A vector's allocator: from a PointSource (never freed one by one: the
// chunks end with the table), or, without one, the usual heap.
struct PointAllocator {
  using value_type = Point;
  using propagate_on_container_copy_assignment = std::true_type;
  using propagate_on_container_move_assignment = std::true_type;
  using propagate_on_container_swap = std::true_type;
  template <typename U>
  struct rebind {
    static_assert(std::is_same_v<U, Point>);
    using other = PointAllocator;
  };
  PointSource* source = nullptr;
  Point* allocate(std::size_t n) { return source != nullptr ? source->allocate(n) : std::allocator<Point>().allocate(n); }
  void deallocate(Point* p, std::size_t n) {
    if (source == nullptr) std::allocator<Point>().deallocate(p, n);
  }
  bool operator==(const PointAllocator& other) const { return source == other.source; }
};

using PointVector = std::vector<Point, PointAllocator>;

// The points lie in runs: the table's own blocks, filled in turn, and the
// runs it adopted. A run of its own ends where an adopted run comes
// between.
class VectorTable {
 public:
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // The points stored.
  std::size_t points() const { return runPoints_ + static_cast<std::size_t>(next_ - runBegin_); }

  // The memory of all points: the table's own blocks are chunks of it too,
  // and adoptChains takes points made in it as they lie.
  PointChunks& chunks() { return *chunks_; }

  // True when a vector from (x, y) continues the last one: it starts
  // exactly where that one ended.
  bool continuesAt(double x, double y) const {
    if (size_ == 0) return false;
    const Point& last = next_ != runBegin_ ? next_[-1] : *lastOfRuns_;
    return sameBits(x, last.x) && sameBits(y, last.y);
  }

  // Inline, so that the coordinates come in registers: loading a vector
  // that was just stored piecewise costs a stall per vector. `continues`
  // is continuesAt(x1, y1).
  [[gnu::always_inline]] void push_back(double x1, double y1, double x2, double y2, bool continues) {
    if ((size_ & 63) == 0) addStartsWord();
    if (!continues) {
      starts_.back() |= std::uint64_t{1} << (size_ & 63);
      appendPoint(x1, y1);
    }
    appendPoint(x2, y2);
    ++size_;
  }
  void push_back(const VectorEntry& v) { push_back(v.x1, v.y1, v.x2, v.y2, continuesAt(v.x1, v.y1)); }

  // Appends `count` vectors given as their chains, as push_back would store
  // them one after the other: `points` (pointCount of them) holds the
  // chains' points, bit i % 64 of starts[i / 64] tells whether vector i
  // starts a chain (its start is the next point) or continues the one
  // before (the first vector always starts one). The points stay where
  // they lie, in memory that lives as long as the table (its chunks()):
  // nothing is copied. Should memory run out, nothing has changed.
  void adoptChains(Point* points, std::size_t pointCount, const std::uint64_t* starts, std::size_t count) {
    if (count == 0) return;
    std::size_t skip = continuesAt(points[0].x, points[0].y) ? 1 : 0;
    roomFor(runs_, 2);
    reserveStarts(count);
    appendStarts(starts, count, skip);
    closeRun();
    if (pointCount > skip) addRun(points + skip, points + pointCount);
  }

  static bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

  VectorEntry operator[](std::size_t i) const {
    std::size_t end = endPointOf(i);
    const Point& a = point(end - 1);
    const Point& b = point(end);
    return VectorEntry{a.x, a.y, b.x, b.y};
  }

  // Applies f to every point (the quarter turn); what is one point of two
  // vectors stays one.
  template <typename F>
  void transformPoints(F&& f) {
    for (const Run& run : runs_) {
      for (Point* q = run.begin; q != run.end; ++q) *q = f(*q);
    }
    for (Point* q = runBegin_; q != next_; ++q) *q = f(*q);
  }

  // Reads the vectors in order, point after point.
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = VectorEntry;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = VectorEntry;
    Iterator(const VectorTable* table, std::size_t index) : table_(table), index_(index) {
      if (index_ >= table_->size_) return;
      std::size_t end = table_->endPointOf(index_);
      start_ = &table_->point(end - 1);
      run_ = table_->runOf(end);
      next_ = &table_->point(end);
      runEnd_ = table_->runEnd(run_);
      end_ = read();
      starts_ = table_->starts_[index_ >> 6] >> (index_ & 63);
    }
    // The points are read where they lie, long since stored: copies kept
    // here would be loaded back right after being stored.
    VectorEntry operator*() const { return VectorEntry{start_->x, start_->y, end_->x, end_->y}; }
    Iterator& operator++() {
      if (++index_ >= table_->size_) return *this;
      starts_ = (index_ & 63) == 0 ? table_->starts_[index_ >> 6] : starts_ >> 1;
      start_ = (starts_ & 1) != 0 ? read() : end_;
      end_ = read();
      return *this;
    }
    bool operator==(const Iterator& other) const { return index_ == other.index_; }

   private:
    const Point* read() {
      if (next_ == runEnd_) {
        next_ = table_->runBegin(++run_);
        runEnd_ = table_->runEnd(run_);
      }
      return next_++;
    }
    const VectorTable* table_;
    std::size_t index_;
    const Point* start_ = nullptr;
    const Point* end_ = nullptr;
    std::uint64_t starts_ = 0;  // the chain-start bits from index_ on
    std::size_t run_ = 0;
    const Point* next_ = nullptr;
    const Point* runEnd_ = nullptr;
  };
  Iterator begin() const { return Iterator(this, 0); }
  // From vector i on.
  Iterator at(std::size_t i) const { return Iterator(this, i); }
  Iterator end() const { return Iterator(this, size_); }

 private:
  static constexpr std::size_t kBlockSize = PointChunks::kChunkPoints;
  // A run of points that no later point joins; the points of the run being
  // filled, [runBegin_, next_), come after all of them.
  struct Run {
    Point* begin;
    Point* end;
    std::size_t first;  // the number of its first point
  };

  // Run k, the one being filled for k == runs_.size().
  const Point* runBegin(std::size_t k) const { return k < runs_.size() ? runs_[k].begin : runBegin_; }
  const Point* runEnd(std::size_t k) const { return k < runs_.size() ? runs_[k].end : next_; }
  // The run that holds point k.
  std::size_t runOf(std::size_t k) const {
    if (k >= runPoints_) return runs_.size();
    auto after = std::upper_bound(runs_.begin(), runs_.end(), k, [](std::size_t p, const Run& r) { return p < r.first; });
    return static_cast<std::size_t>(after - runs_.begin()) - 1;
  }
  const Point& point(std::size_t k) const {
    std::size_t run = runOf(k);
    return run < runs_.size() ? runs_[run].begin[k - runs_[run].first] : runBegin_[k - runPoints_];
  }

  // Vector i ends at this point and starts at the one before.
  std::size_t endPointOf(std::size_t i) const {
    std::size_t word = i >> 6;
    std::uint64_t upToI = starts_[word] & (~std::uint64_t{0} >> (63 - (i & 63)));
    return i + startsBefore_[word] + static_cast<std::size_t>(std::popcount(upToI));
  }

  void addStartsWord() {
    startsBefore_.push_back(starts_.empty() ? 0 : startsBefore_.back() + std::popcount(starts_.back()));
    starts_.push_back(0);
  }
  void reserveStarts(std::size_t count) {
    std::size_t words = (size_ + count + 63) / 64 - starts_.size();
    roomFor(starts_, words);
    roomFor(startsBefore_, words);
  }
  // The chain-start bits of `count` vectors (the room is reserved), as
  // many at once as fit the table's word; with `skip`, the first
  // continues the table's last vector.
  void appendStarts(const std::uint64_t* starts, std::size_t count, std::size_t skip) {
    for (std::size_t i = 0; i < count;) {
      if ((size_ & 63) == 0) addStartsWord();
      const std::size_t offset = size_ & 63;
      const std::size_t take = std::min<std::size_t>(64 - offset, count - i);
      // Bits i to i + take - 1 of the given ones.
      const std::size_t word = i >> 6, shift = i & 63;
      std::uint64_t bits = starts[word] >> shift;
      if (shift != 0 && shift + take > 64) bits |= starts[word + 1] << (64 - shift);
      if (take < 64) bits &= (std::uint64_t{1} << take) - 1;
      if (i == 0 && skip != 0) bits &= ~std::uint64_t{1};
      starts_.back() |= bits << offset;
      size_ += take;
      i += take;
    }
  }

  // Ends the run being filled (the room reserved in runs_); the next
  // points of the table's own go on in the same block.
  void closeRun() {
    if (next_ == runBegin_) return;
    addRun(runBegin_, next_);
    runBegin_ = next_;
  }
  void addRun(Point* begin, Point* end) {
    runs_.push_back(Run{begin, end, runPoints_});
    runPoints_ += static_cast<std::size_t>(end - begin);
    lastOfRuns_ = end - 1;
  }

  void appendPoint(double x, double y) {
    if (next_ == blockEnd_) addBlock();
    next_->x = x;
    next_->y = y;
    ++next_;
  }

  // The next block of its own; the run being filled ends with the last.
  void nextBlock() {
    if (used_ == blocks_.size()) allocateBlock();
    closeRun();
    next_ = runBegin_ = blocks_[used_++];
    blockEnd_ = next_ + kBlockSize;
  }

  void addBlock() {
    roomFor(runs_, 1);
    nextBlock();
  }

  // A chunk, shared out of the huge pages with the points made elsewhere:
  // what the helpers have faulted in serves this thread too.
  void allocateBlock() {
    roomFor(blocks_, 1);
    std::size_t got = 0;
    blocks_.push_back(chunks_->take(kBlockSize, got));
  }

  std::vector<Point*> blocks_;  // (chunks_ holds their memory)
  std::size_t used_ = 0;  // blocks_ taken into use (the others reserved)
  Point* next_ = nullptr;
  Point* blockEnd_ = nullptr;
  std::vector<Run> runs_;
  std::size_t runPoints_ = 0;     // the points of runs_
  Point* runBegin_ = nullptr;     // the run being filled
  Point* lastOfRuns_ = nullptr;   // the last point of runs_
  std::vector<std::uint64_t> starts_;      // bit i % 64 of word i / 64: vector i starts a chain
  std::vector<std::size_t> startsBefore_;  // chain starts in the words before
  std::size_t size_ = 0;
  // (Apart, so that the table can be moved.)
  std::unique_ptr<PointChunks> chunks_ = std::make_unique<PointChunks>();
};

}  // namespace hpgl::plotpic
