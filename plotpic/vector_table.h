// The vector table: plotpic's vectors in drawing order, kept as the points
// of their chains. A vector that starts exactly (bit for bit) where the one
// before it ended, as every vector of a polyline after the first does,
// stores only its end point; a bit per vector tells which vectors start a
// chain of their own. A polyline thus costs 16 bytes per vector instead of
// 32. Vector i is still found in constant time: its end is point
// i + (the number of chain starts up to i), its start the point before.
//
// The points lie in blocks of one huge page each (2 MB), so that a table of
// a million vectors grows without copying what it holds and without the
// doubled peak of a growing array, and costs a few page faults.
#pragma once

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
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

// Blocks for a table whose pages were faulted in ahead of use, at a time
// the thread that fills the table would only have waited (clearing a
// fresh huge page, and on a busy machine gathering one, can take
// milliseconds). Blocks not taken are freed with the pool.
class BlockPool {
 public:
  BlockPool() = default;
  ~BlockPool() {
    for (void* block : ready_) std::free(block);
  }
  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;

  // Makes one more block ready; false when there is no memory for it.
  bool prepare() {
    void* block = allocateHugePageBlock(kHugePageBytes);
    if (block == nullptr) return false;
    for (std::size_t offset = 0; offset < kHugePageBytes; offset += 4096) static_cast<char*>(block)[offset] = 0;
    std::lock_guard<std::mutex> lock(mutex_);
    ready_.push_back(block);
    readyCount_.store(ready_.size(), std::memory_order_relaxed);
    return true;
  }
  // (Without a lock: a count that may be a moment old.)
  std::size_t ready() const { return readyCount_.load(std::memory_order_relaxed); }
  // A ready block, or nullptr.
  void* take() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ready_.empty()) return nullptr;
    void* block = ready_.back();
    ready_.pop_back();
    readyCount_.store(ready_.size(), std::memory_order_relaxed);
    return block;
  }

 private:
  std::mutex mutex_;
  std::vector<void*> ready_;
  std::atomic<std::size_t> readyCount_{0};
};

class VectorTable {
 public:
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // The points stored, and the room for more in the block being filled.
  std::size_t points() const { return used_ == 0 ? 0 : (used_ - 1) * kBlockSize + static_cast<std::size_t>(next_ - blocks_[used_ - 1].get()); }
  std::size_t roomInBlock() const { return static_cast<std::size_t>(blockEnd_ - next_); }
  static constexpr std::size_t pointsPerBlock() { return kBlockSize; }

  // Asks for the room of the next `points` points (of the current block)
  // to be made ready for writing.
  void prefetchRoom(std::size_t points) const {
    const Point* end = next_ + std::min<std::size_t>(points, static_cast<std::size_t>(blockEnd_ - next_));
    for (const Point* p = next_; p < end; p += 4) prefetchForWriting(p);
  }

  // New blocks come from the pool while one is ready (nullptr: none).
  void takeBlocksFrom(BlockPool* pool) { pool_ = pool; }

  // True when a vector from (x, y) continues the last one: it starts
  // exactly where that one ended.
  bool continuesAt(double x, double y) const {
    return size_ != 0 && sameBits(x, next_[-1].x) && sameBits(y, next_[-1].y);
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
  // before (the first vector always starts one). The room is made first:
  // should memory run out, nothing has changed.
  void appendChains(const Point* points, std::size_t pointCount, const std::uint64_t* starts, std::size_t count) {
    if (count == 0) return;
    // A first vector that continues the table's last one stores no start.
    std::size_t skip = continuesAt(points[0].x, points[0].y) ? 1 : 0;
    reserveRoom(pointCount - skip);
    for (std::size_t i = 0; i < count; ++i) {
      if ((size_ & 63) == 0) addStartsWord();
      if ((starts[i >> 6] >> (i & 63) & 1) != 0 && (i != 0 || skip == 0)) {
        starts_.back() |= std::uint64_t{1} << (size_ & 63);
      }
      ++size_;
    }
    for (std::size_t k = skip; k < pointCount;) {
      if (next_ == blockEnd_) nextBlock();
      std::size_t n = std::min(pointCount - k, static_cast<std::size_t>(blockEnd_ - next_));
      std::memcpy(static_cast<void*>(next_), points + k, n * sizeof(Point));
      next_ += n;
      k += n;
    }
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
    for (std::size_t k = 0; k < used_; ++k) {
      Point* block = blocks_[k].get();
      Point* end = k + 1 == used_ ? next_ : block + kBlockSize;
      for (Point* q = block; q != end; ++q) *q = f(*q);
    }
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
      block_ = end >> kBlockBits;
      next_ = &table_->point(end);
      blockEnd_ = table_->blocks_[block_].get() + kBlockSize;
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
      if (next_ == blockEnd_) {
        next_ = table_->blocks_[++block_].get();
        blockEnd_ = next_ + kBlockSize;
      }
      return next_++;
    }
    const VectorTable* table_;
    std::size_t index_;
    const Point* start_ = nullptr;
    const Point* end_ = nullptr;
    std::uint64_t starts_ = 0;  // the chain-start bits from index_ on
    std::size_t block_ = 0;
    const Point* next_ = nullptr;
    const Point* blockEnd_ = nullptr;
  };
  Iterator begin() const { return Iterator(this, 0); }
  // From vector i on.
  Iterator at(std::size_t i) const { return Iterator(this, i); }
  Iterator end() const { return Iterator(this, size_); }

 private:
  static constexpr std::size_t kBlockBits = std::countr_zero(kHugePageBytes / sizeof(Point));
  static constexpr std::size_t kBlockSize = std::size_t{1} << kBlockBits;
  static_assert(kBlockSize * sizeof(Point) == kHugePageBytes);

  struct Free {
    void operator()(Point* p) const { std::free(p); }
  };


  Point& point(std::size_t k) const { return blocks_[k >> kBlockBits][k & (kBlockSize - 1)]; }
  bool startsChain(std::size_t i) const { return (starts_[i >> 6] >> (i & 63) & 1) != 0; }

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

  void appendPoint(double x, double y) {
    if (next_ == blockEnd_) addBlock();
    next_->x = x;
    next_->y = y;
    ++next_;
  }

  // Blocks enough for `points` more points (allocated, not yet used).
  void reserveRoom(std::size_t points) {
    std::size_t room = static_cast<std::size_t>(blockEnd_ - next_) + (blocks_.size() - used_) * kBlockSize;
    while (room < points) {
      allocateBlock();
      room += kBlockSize;
    }
  }
  void nextBlock() {
    if (used_ == blocks_.size()) allocateBlock();
    next_ = blocks_[used_++].get();
    blockEnd_ = next_ + kBlockSize;
  }

  void addBlock() { nextBlock(); }

  void allocateBlock() {
    void* memory = pool_ != nullptr ? pool_->take() : nullptr;
    if (memory == nullptr) memory = allocateHugePageBlock(kHugePageBytes);
    if (memory == nullptr) throw std::bad_alloc();
    blocks_.emplace_back(static_cast<Point*>(memory));
  }

  std::vector<std::unique_ptr<Point[], Free>> blocks_;
  std::size_t used_ = 0;  // blocks_ taken into use (the others reserved)
  Point* next_ = nullptr;
  Point* blockEnd_ = nullptr;
  std::vector<std::uint64_t> starts_;      // bit i % 64 of word i / 64: vector i starts a chain
  std::vector<std::size_t> startsBefore_;  // chain starts in the words before
  std::size_t size_ = 0;
  BlockPool* pool_ = nullptr;
};

}  // namespace hpgl::plotpic
