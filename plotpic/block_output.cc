// The vector section made by several threads: see block_output.h.
//
// A thread takes a free buffer before it takes the next block number, so
// the lowest block not yet written always has a buffer (or is not taken
// yet, and a buffer will come free): the writer never waits for a block
// that cannot be made. The writer keeps at most one buffer back, the one
// whose tail waits for the next block.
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

// The longest wait for a block in which the writer stays awake.
constexpr double kAwakeSeconds = 0.002;

// A hint to the core that this is a wait loop.
inline void pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// A block's state: being made, made, or lost to a failure (its own or one
// before it).
enum : std::uint32_t { kPending = 0, kMade = 1, kLost = 2 };

struct Slot {
  std::atomic<std::uint32_t> state{kPending};
  TextBuffer* buffer = nullptr;
  std::size_t size = 0;
};

class BlockRun {
 public:
  BlockRun(OutputFile& out, std::string_view head, std::size_t blocks, std::size_t bufferSize, unsigned makers,
           const MakeBlock& make, const BlockWritten& written)
      : out_(out), head_(head), blocks_(blocks), bufferSize_(bufferSize), make_(make), written_(written),
        slots_(std::make_unique<Slot[]>(blocks)), awake_(std::thread::hardware_concurrency() > makers),
        poolSize_(std::max(makers, 1u) + 3), offset_(head.size()) {
    // The buffers lie side by side; their pages are made as they are first
    // written to.
    arena_.reset(static_cast<char*>(std::malloc(poolSize_ * bufferSize_)));
    if (arena_ == nullptr) throw std::bad_alloc();
    for (std::size_t k = 0; k < poolSize_; ++k) {
      pool_.push_back(std::make_unique<TextBuffer>(arena_.get() + k * bufferSize_, bufferSize_));
    }
    // Taken from the back: the first buffers first.
    for (std::size_t k = poolSize_; k > 0; --k) free_.push_back(pool_[k - 1].get());
  }

  void run(unsigned makers) {
    std::thread writer;
    try {
      writer = std::thread([this] { writeAll(); });
    } catch (...) {
      // No second thread: each block is written as soon as it is made.
    }
    try {
      if (writer.joinable()) {
        startHelpers(makers);
        makeBlocks(true);
      } else {
        writeInTurn();
      }
    } catch (...) {
      fail(std::current_exception(), 0);
    }
    if (writer.joinable()) writer.join();
    for (std::thread& helper : helpers_) helper.join();
    reportWritten();
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  void startHelpers(unsigned makers) {
    for (unsigned k = 1; k < makers && k < blocks_; ++k) {
      try {
        helpers_.emplace_back([this] { makeBlocks(false); });
      } catch (...) {
        break;
      }
    }
  }

  TextBuffer* acquire() {
    std::unique_lock<std::mutex> lock(poolMutex_);
    freed_.wait(lock, [this] { return !free_.empty() || failed_.load(); });
    if (failed_.load()) return nullptr;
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

  // Makes one block into a free buffer; false when there is none left to
  // make (or a failure ended the series).
  bool makeOne(std::size_t& block) {
    TextBuffer* buffer = acquire();
    if (buffer == nullptr) return false;
    block = next_.fetch_add(1);
    if (block >= blocks_) {
      release(buffer);
      return false;
    }
    Slot& slot = slots_[block];
    slot.buffer = buffer;
    try {
      slot.size = static_cast<std::size_t>(make_(block, *buffer) - buffer->begin());
      slot.state.store(kMade, std::memory_order_release);
    } catch (...) {
      fail(std::current_exception(), block);
      slot.state.store(kLost, std::memory_order_release);
    }
    slot.state.notify_all();
    return true;
  }

  void makeBlocks(bool ownThread) {
    for (std::size_t block; makeOne(block);) {
      if (ownThread) reportWritten();
    }
  }

  // Waits until the block's state is no longer kPending. Blocks follow
  // one another within a fraction of a millisecond: the writer waits for
  // them awake, as a thread put to sleep may take as long to wake up again
  // (the core it ran on may be idle and in a sleeping state by then).
  // On a machine with no core to spare, it sleeps at once.
  void awaitMade(Slot& slot) const {
    double start = 0;
    for (unsigned spins = 1; slot.state.load(std::memory_order_acquire) == kPending; ++spins) {
      if (!awake_) {
        slot.state.wait(kPending, std::memory_order_acquire);
      } else if (spins % 1024 != 0) {
        pause();
        continue;
      }
      double now = monotonicSeconds();
      if (start == 0) start = now;
      if (now - start > kAwakeSeconds) {
        slot.state.wait(kPending, std::memory_order_acquire);
      }
    }
  }

  // The writer thread: every block in order.
  void writeAll() {
    for (std::size_t block = 0; block < blocks_; ++block) {
      Slot& slot = slots_[block];
      awaitMade(slot);
      if (!writeBlock(block)) return;
    }
    writeTail();
  }

  // Without a writer thread: make a block, write it, and so on.
  void writeInTurn() {
    for (std::size_t block; makeOne(block);) {
      if (!writeBlock(block)) return;
      reportWritten();
    }
    writeTail();
  }

  // Writes what is due with the block, up to the last multiple of
  // kPieceSize in it; its tail waits. A block that reaches no multiple is
  // written whole with what waits, so that the writer never keeps more than
  // one buffer back. False when the series has ended.
  bool writeBlock(std::size_t block) {
    Slot& slot = slots_[block];
    if (slot.state.load(std::memory_order_acquire) != kMade) return false;
    std::string_view text(slot.buffer->begin(), slot.size);
    std::uint64_t start = offset_;
    offset_ += text.size();
    std::uint64_t boundary = offset_ / kPieceSize * kPieceSize;
    std::size_t cut = boundary > start ? static_cast<std::size_t>(boundary - start) : text.size();
    std::string_view parts[3] = {head_, tail_, text.substr(0, cut)};
    try {
      out_.writeParts(parts);
    } catch (...) {
      fail(std::current_exception(), block);
      release(slot.buffer);
      return false;
    }
    head_ = {};
    release(held_);
    held_ = nullptr;
    tail_ = text.substr(cut);
    if (tail_.empty()) {
      release(slot.buffer);
    } else {
      held_ = slot.buffer;
    }
    writtenCount_.store(block + 1, std::memory_order_release);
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

  // The written blocks not reported yet, on run's thread.
  void reportWritten() {
    std::size_t written = writtenCount_.load(std::memory_order_acquire);
    while (reported_ < written) written_(reported_++);
  }

  // Keeps the failure of the earliest block and ends the series: the blocks
  // nobody has taken yet are lost, and threads waiting for a buffer or a
  // block wake up.
  void fail(std::exception_ptr failure, std::size_t block) {
    {
      std::lock_guard<std::mutex> lock(failureMutex_);
      if (!failure_ || block < failureBlock_) {
        failure_ = failure;
        failureBlock_ = block;
      }
    }
    std::size_t untaken = std::min(next_.exchange(blocks_), blocks_);
    for (std::size_t k = untaken; k < blocks_; ++k) {
      slots_[k].state.store(kLost, std::memory_order_release);
      slots_[k].state.notify_all();
    }
    {
      std::lock_guard<std::mutex> lock(poolMutex_);
      failed_.store(true);
    }
    freed_.notify_all();
  }

  OutputFile& out_;
  std::string_view head_;
  const std::size_t blocks_;
  const std::size_t bufferSize_;
  const MakeBlock& make_;
  const BlockWritten& written_;
  std::unique_ptr<Slot[]> slots_;
  // Whether the writer may wait for a block awake: the machine has a core
  // for it besides the makers.
  const bool awake_;

  // The buffers.
  const std::size_t poolSize_;
  std::mutex poolMutex_;
  std::condition_variable freed_;
  struct Free {
    void operator()(char* p) const { std::free(p); }
  };
  std::unique_ptr<char[], Free> arena_;
  std::vector<std::unique_ptr<TextBuffer>> pool_;
  std::vector<TextBuffer*> free_;
  std::vector<std::thread> helpers_;

  alignas(64) std::atomic<std::size_t> next_{0};
  alignas(64) std::atomic<std::size_t> writtenCount_{0};
  std::atomic<bool> failed_{false};
  std::mutex failureMutex_;
  std::exception_ptr failure_;
  std::size_t failureBlock_ = std::numeric_limits<std::size_t>::max();

  // The writer's: the file offset after what has been handed to it, the
  // text that waits for the next block and the buffer it lies in.
  alignas(64) std::uint64_t offset_;
  std::string_view tail_;
  TextBuffer* held_ = nullptr;
  // run's thread's: blocks reported as written.
  std::size_t reported_ = 0;
};

}  // namespace

void writeBlocks(OutputFile& out, std::string_view head, std::size_t blocks, std::size_t bufferSize,
                 unsigned makers, const MakeBlock& make, const BlockWritten& written) {
  BlockRun run(out, head, blocks, bufferSize, makers, make, written);
  run.run(makers);
}

}  // namespace hpgl::plotpic
