// The vector section made by several threads: see block_output.h.
//
// The calling thread is the writer. Helper threads make blocks ahead of it;
// the writer makes a block itself when nobody has taken it yet, and also
// when the helper that took it is late (on a busy machine a thread can be
// kept off its core for milliseconds): the block is then made twice, and
// the first copy done is written. So the writer never waits for a thread
// to be woken or scheduled, and without helpers it makes and writes every
// block in turn.
//
// A helper takes a free buffer before it takes the next block number, so
// the lowest block not yet written always has a buffer or is not taken yet.
// The writer keeps at most one buffer back, the one whose tail waits for
// the next block.
#include "plotpic/block_output.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace hpgl::plotpic {

char* TextBuffer::grow(char* p, std::size_t bytes) {
  auto used = static_cast<std::size_t>(p - data_);
  std::size_t capacity = std::max(2 * capacity_, used + bytes);
  auto larger = std::make_unique_for_overwrite<char[]>(capacity);
  std::memcpy(larger.get(), data_, used);
  grown_ = std::move(larger);
  data_ = grown_.get();
  capacity_ = capacity;
  return data_ + used;
}

namespace {

// Writes end where the file reaches a multiple of this.
constexpr std::size_t kPieceSize = std::size_t{1} << 18;

// The writer makes a block taken by a helper itself after waiting for it
// as long as making one took it, but not before this.
constexpr double kLeastPatience = 0.00005;

// A hint to the core that this is a wait loop.
inline void pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// A block's state: being made, made by a helper, made by the writer
// itself (the helper's copy is dropped), or lost to a failure (its own or
// one before it).
enum : std::uint32_t { kPending = 0, kMade = 1, kMadeByWriter = 2, kLost = 3 };

struct Slot {
  std::atomic<std::uint32_t> state{kPending};
  TextBuffer* buffer = nullptr;
  std::size_t size = 0;
};

class BlockRun {
 public:
  BlockRun(OutputFile& out, std::string_view head, std::size_t blocks, std::size_t bufferSize, unsigned makers,
           const MakeBlock& make, const BlockWritten& written)
      : out_(out), head_(head), blocks_(blocks), make_(make), written_(written),
        slots_(std::make_unique<Slot[]>(blocks)), poolSize_(std::max(makers, 1u) + 3), offset_(head.size()) {
    // The buffers lie side by side; their pages are made as they are first
    // written to.
    arena_.reset(static_cast<char*>(std::malloc(poolSize_ * bufferSize)));
    if (arena_ == nullptr) throw std::bad_alloc();
    for (std::size_t k = 0; k < poolSize_; ++k) {
      pool_.push_back(std::make_unique<TextBuffer>(arena_.get() + k * bufferSize, bufferSize));
    }
    // Taken from the back: the first buffers first.
    for (std::size_t k = poolSize_; k > 0; --k) free_.push_back(pool_[k - 1].get());
  }

  void run(unsigned makers) {
    std::vector<std::thread> helpers;
    for (unsigned k = 1; k < makers && k < blocks_; ++k) {
      try {
        helpers.emplace_back([this] { makeBlocks(); });
      } catch (...) {
        break;  // fewer helpers, or none
      }
    }
    try {
      writeAll();
    } catch (...) {
      fail(std::current_exception(), 0);
    }
    for (std::thread& helper : helpers) helper.join();
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  // A free buffer; nullptr once a failure has ended the series, or at once
  // when `wait` is false and none is free.
  TextBuffer* acquire(bool wait) {
    std::unique_lock<std::mutex> lock(poolMutex_);
    if (wait) freed_.wait(lock, [this] { return !free_.empty() || failed_.load(); });
    if (failed_.load() || free_.empty()) return nullptr;
    TextBuffer* buffer = free_.back();
    free_.pop_back();
    return buffer;
  }

  void release(TextBuffer* buffer) {
    if (buffer == nullptr) return;
    {
      std::lock_guard<std::mutex> lock(poolMutex_);
      free_.push_back(buffer);
    }
    freed_.notify_one();
  }

  // A helper thread: blocks in the order they are taken, until none is
  // left to take.
  void makeBlocks() {
    for (;;) {
      TextBuffer* buffer = acquire(true);
      if (buffer == nullptr) return;
      std::size_t block = next_.fetch_add(1);
      if (block >= blocks_) {
        release(buffer);
        return;
      }
      Slot& slot = slots_[block];
      std::uint32_t expected = kPending;
      try {
        char* end = make_(block, *buffer);
        slot.buffer = buffer;
        slot.size = static_cast<std::size_t>(end - buffer->begin());
        // The writer may have made the block itself meanwhile.
        if (!slot.state.compare_exchange_strong(expected, kMade, std::memory_order_acq_rel)) release(buffer);
      } catch (...) {
        if (slot.state.compare_exchange_strong(expected, kLost, std::memory_order_acq_rel)) {
          fail(std::current_exception(), block);
        } else {
          release(buffer);
        }
      }
    }
  }

  // Every block in order: made here when nobody else has it ready in time.
  void writeAll() {
    double makeSeconds = 0;
    for (std::size_t block = 0; block < blocks_; ++block) {
      Slot& slot = slots_[block];
      TextBuffer* own = nullptr;
      std::size_t ownSize = 0;
      double waitStart = 0;
      for (unsigned spins = 1; slot.state.load(std::memory_order_acquire) == kPending; ++spins) {
        bool untaken = next_.load() <= block;
        if (!untaken) {
          // A helper has it: wait awake for a while.
          if (spins % 256 != 0) {
            pause();
            continue;
          }
          double now = monotonicSeconds();
          if (waitStart == 0) waitStart = now;
          if (now - waitStart < std::max(makeSeconds, kLeastPatience)) continue;
        }
        TextBuffer* buffer = acquire(false);
        if (buffer == nullptr) {
          if (failed_.load()) return;
          continue;  // every buffer busy: the helper's copy comes first
        }
        // Untaken blocks before this one are written, so the next one to
        // take is this one.
        if (untaken) {
          std::size_t expected = block;
          next_.compare_exchange_strong(expected, block + 1);
        }
        double start = monotonicSeconds();
        char* end;
        try {
          end = make_(block, *buffer);
        } catch (...) {
          fail(std::current_exception(), block);
          return;
        }
        makeSeconds = monotonicSeconds() - start;
        std::uint32_t expected = kPending;
        if (slot.state.compare_exchange_strong(expected, kMadeByWriter, std::memory_order_acq_rel)) {
          own = buffer;
          ownSize = static_cast<std::size_t>(end - buffer->begin());
        } else {
          release(buffer);
        }
        break;
      }
      std::uint32_t state = slot.state.load(std::memory_order_acquire);
      if (state == kLost) return;
      if (state == kMade) {
        own = slot.buffer;
        ownSize = slot.size;
      }
      if (!writeBlock(block, own, ownSize)) return;
      written_(block);
    }
    writeTail();
  }

  // Writes what is due with the block, up to the last multiple of
  // kPieceSize in it; its tail waits. A block that reaches no multiple is
  // written whole with what waits, so that the writer never keeps more than
  // one buffer back. False when the series has ended.
  bool writeBlock(std::size_t block, TextBuffer* buffer, std::size_t size) {
    std::string_view text(buffer->begin(), size);
    std::uint64_t start = offset_;
    offset_ += text.size();
    std::uint64_t boundary = offset_ / kPieceSize * kPieceSize;
    std::size_t cut = boundary > start ? static_cast<std::size_t>(boundary - start) : text.size();
    std::string_view parts[3] = {head_, tail_, text.substr(0, cut)};
    try {
      out_.writeParts(parts);
    } catch (...) {
      fail(std::current_exception(), block);
      return false;
    }
    head_ = {};
    release(held_);
    held_ = nullptr;
    tail_ = text.substr(cut);
    if (tail_.empty()) {
      release(buffer);
    } else {
      held_ = buffer;
    }
    return true;
  }

  void writeTail() {
    std::string_view parts[2] = {head_, tail_};
    try {
      out_.writeParts(parts);
    } catch (...) {
      fail(std::current_exception(), blocks_);
    }
    release(held_);
    held_ = nullptr;
  }

  // Keeps the failure of the earliest block and ends the series: the blocks
  // nobody has taken yet are lost, and helpers waiting for a buffer wake up.
  void fail(std::exception_ptr failure, std::size_t block) {
    {
      std::lock_guard<std::mutex> lock(failureMutex_);
      if (!failure_ || block < failureBlock_) {
        failure_ = failure;
        failureBlock_ = block;
      }
    }
    next_.store(blocks_);
    {
      std::lock_guard<std::mutex> lock(poolMutex_);
      failed_.store(true);
    }
    freed_.notify_all();
  }

  OutputFile& out_;
  std::string_view head_;
  const std::size_t blocks_;
  const MakeBlock& make_;
  const BlockWritten& written_;
  std::unique_ptr<Slot[]> slots_;

  // The buffers.
  const std::size_t poolSize_;
  struct Free {
    void operator()(char* p) const { std::free(p); }
  };
  std::unique_ptr<char[], Free> arena_;
  std::vector<std::unique_ptr<TextBuffer>> pool_;
  std::mutex poolMutex_;
  std::condition_variable freed_;
  std::vector<TextBuffer*> free_;

  alignas(64) std::atomic<std::size_t> next_{0};
  std::atomic<bool> failed_{false};
  std::mutex failureMutex_;
  std::exception_ptr failure_;
  std::size_t failureBlock_ = std::numeric_limits<std::size_t>::max();

  // The writer's: the file offset after what it has written or holds back,
  // the text that waits for the next block and the buffer it lies in.
  alignas(64) std::uint64_t offset_;
  std::string_view tail_;
  TextBuffer* held_ = nullptr;
};

}  // namespace

void writeBlocks(OutputFile& out, std::string_view head, std::size_t blocks, std::size_t bufferSize,
                 unsigned makers, const MakeBlock& make, const BlockWritten& written) {
  BlockRun run(out, head, blocks, bufferSize, makers, make, written);
  run.run(makers);
}

}  // namespace hpgl::plotpic
