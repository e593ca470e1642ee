// The vector section made by several threads: see block_output.h.
//
// Every thread, the calling one included, takes the next block number,
// makes that block in a buffer of its own and, once every block before it
// is written, writes it itself: the text then reaches the file from the
// cache of the processor that made it (copied from another processor's,
// the same writes took about twice as long). A thread whose turn is held
// up longer than making a block takes (on a busy machine the thread that
// has the block may be kept off its core for milliseconds) makes that
// block again and writes it; the thread that claims the write first writes,
// the other copy is dropped. So nobody waits for a thread to be woken or
// scheduled, and without helpers the calling thread makes and writes every
// block in turn.
#include "plotpic/block_output.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <mutex>
#include <optional>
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
constexpr std::size_t kPieceSize = std::size_t{1} << 16;

// A thread waits for a block taken by another as long as making one took
// it, but not less than this, before it makes that block itself.
constexpr double kLeastPatience = 0.00005;

// Threads whose turn comes after more blocks than this sleep until it
// comes closer.
constexpr std::size_t kAwakeAhead = 1;

// A hint to the core that this is a wait loop.
inline void pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// A block is still to be written, or its writing has been claimed (by the
// thread that made it, or by one that made it again).
enum : std::uint32_t { kPending = 0, kClaimed = 1 };

// A thread that makes and writes blocks: its buffer, and a second one
// for the blocks it makes again (made when first needed).
struct Maker {
  Maker(char* storage, std::size_t size, bool isCaller) : own(storage, size), caller(isCaller) {}
  TextBuffer own;
  bool caller;  // the calling thread (which reports the blocks written)
  std::unique_ptr<char[]> spareStorage;
  std::optional<TextBuffer> spare;
};

class BlockRun {
 public:
  BlockRun(OutputFile& out, std::string_view head, std::size_t blocks, std::size_t bufferSize, unsigned makers,
           const MakeBlock& make, const BlockWritten& written)
      : out_(out), blocks_(blocks), bufferSize_(bufferSize), make_(make), written_(written),
        states_(std::make_unique<std::atomic<std::uint32_t>[]>(blocks)),
        threads_(std::max(1u, static_cast<unsigned>(std::min<std::size_t>(makers, std::max<std::size_t>(blocks, 1))))),
        head_(head), offset_(head.size()) {
    for (std::size_t k = 0; k < blocks; ++k) states_[k].store(kPending, std::memory_order_relaxed);
    // One buffer per thread, side by side; their pages are made as they
    // are first written to, each by the thread that uses it.
    arena_.reset(static_cast<char*>(std::malloc(threads_ * bufferSize + kPieceSize)));
    if (arena_ == nullptr) throw std::bad_alloc();
    carry_ = arena_.get() + threads_ * bufferSize;
  }

  void run() {
    std::vector<std::thread> helpers;
    for (unsigned k = 1; k < threads_; ++k) {
      try {
        helpers.emplace_back([this, k] {
          Maker maker(arena_.get() + k * bufferSize_, bufferSize_, false);
          makeAndWrite(maker);
        });
      } catch (...) {
        break;  // fewer helpers, or none
      }
    }
    Maker caller(arena_.get(), bufferSize_, true);
    makeAndWrite(caller);
    // The blocks still on the way, and then the text that waits.
    if (awaitTurn(blocks_, caller)) writeTail();
    report();
    for (std::thread& helper : helpers) helper.join();
    report();
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  // A thread's work, the calling thread's (`caller`) included: it takes the
  // next block, makes it and, in its turn, writes it, until none is left.
  // The text thus reaches the file from the cache of the processor that
  // made it: copied from another processor's, the writes took twice as long.
  void makeAndWrite(Maker& maker) {
    for (;;) {
      if (failed_.load()) return;
      std::size_t block = next_.fetch_add(1);
      if (block >= blocks_) return;
      std::string_view text;
      if (!makeBlock(block, maker.own, text)) return;
      if (!awaitTurn(block, maker)) return;
      writeIfUnclaimed(block, text);
    }
  }

  bool makeBlock(std::size_t block, TextBuffer& buffer, std::string_view& text) {
    double start = monotonicSeconds();
    try {
      char* end = make_(block, buffer);
      text = std::string_view(buffer.begin(), static_cast<std::size_t>(end - buffer.begin()));
    } catch (...) {
      fail(std::current_exception(), block);
      return false;
    }
    makeSeconds_.store(monotonicSeconds() - start, std::memory_order_relaxed);
    return true;
  }

  // Waits until every block before `block` is written; a block that holds
  // the others up longer than making one takes (its thread may be kept
  // off its processor) is made and written here. False once a failure has
  // ended the series.
  bool awaitTurn(std::size_t block, Maker& maker) {
    std::size_t waitingFor = kNoBlock;
    double waitStart = 0;
    for (unsigned spins = 1;; ++spins) {
      const std::uint32_t progress = progress_.load(std::memory_order_acquire);
      if (failed_.load()) return false;
      std::size_t turn = turn_.load(std::memory_order_acquire);
      if (maker.caller) report(turn);
      if (turn >= block) return true;
      if (block - turn > kAwakeAhead) {
        // Far from its turn, a thread sleeps: awake, it would take a
        // processor from the threads at work on a busy machine.
        progress_.wait(progress, std::memory_order_acquire);
        waitingFor = kNoBlock;
        continue;
      }
      if (spins % 256 != 0) {
        pause();
        continue;
      }
      if (turn != waitingFor) {
        waitingFor = turn;
        waitStart = monotonicSeconds();
        continue;
      }
      if (states_[turn].load(std::memory_order_acquire) != kPending) continue;  // being written
      double patience = std::max(makeSeconds_.load(std::memory_order_relaxed), kLeastPatience);
      if (monotonicSeconds() - waitStart < patience) continue;
      if (!maker.spare) {
        maker.spareStorage = std::make_unique_for_overwrite<char[]>(bufferSize_);
        maker.spare.emplace(maker.spareStorage.get(), bufferSize_);
      }
      std::string_view text;
      if (!makeBlock(turn, *maker.spare, text)) return false;
      writeIfUnclaimed(turn, text);
      waitingFor = kNoBlock;
    }
  }

  // Writes the block when its turn has come and nobody else has claimed
  // it: what waits and the block up to the last multiple of kPieceSize in
  // it; its tail waits for the next block. A block that reaches no
  // multiple waits whole.
  void writeIfUnclaimed(std::size_t block, std::string_view text) {
    std::uint32_t expected = kPending;
    if (!states_[block].compare_exchange_strong(expected, kClaimed, std::memory_order_acq_rel)) return;
    // (turn_ is `block`: every block before it is written, and only this
    // thread writes it.)
    std::uint64_t start = offset_;
    offset_ += text.size();
    std::uint64_t boundary = offset_ / kPieceSize * kPieceSize;
    if (boundary > start || !head_.empty() || carrySize_ + text.size() > kPieceSize) {
      // A block that reaches no multiple is written whole with what waits.
      std::size_t cut = boundary > start ? static_cast<std::size_t>(boundary - start) : text.size();
      std::string_view parts[3] = {head_, std::string_view(carry_, carrySize_), text.substr(0, cut)};
      try {
        out_.writeParts(parts);
      } catch (...) {
        fail(std::current_exception(), block);
        return;
      }
      head_ = {};
      carrySize_ = 0;
      text.remove_prefix(cut);
    }
    std::memcpy(carry_ + carrySize_, text.data(), text.size());
    carrySize_ += text.size();
    turn_.store(block + 1, std::memory_order_release);
    wakeWaiting();
  }

  void wakeWaiting() {
    progress_.fetch_add(1, std::memory_order_release);
    progress_.notify_all();
  }

  void writeTail() {
    std::string_view parts[2] = {head_, std::string_view(carry_, carrySize_)};
    try {
      out_.writeParts(parts);
    } catch (...) {
      fail(std::current_exception(), blocks_);
    }
  }

  // The calling thread's: the blocks written until now, in order.
  void report(std::size_t turn) {
    for (; reported_ < turn; ++reported_) written_(reported_);
  }
  void report() { report(turn_.load(std::memory_order_acquire)); }

  // Keeps the failure of the earliest block and ends the series: nothing
  // after it is written, and the blocks nobody has taken yet are lost.
  void fail(std::exception_ptr failure, std::size_t block) {
    {
      std::lock_guard<std::mutex> lock(failureMutex_);
      if (!failure_ || block < failureBlock_) {
        failure_ = failure;
        failureBlock_ = block;
      }
    }
    next_.store(blocks_);
    failed_.store(true);
    wakeWaiting();
  }

  static constexpr std::size_t kNoBlock = std::numeric_limits<std::size_t>::max();


  OutputFile& out_;
  const std::size_t blocks_;
  const std::size_t bufferSize_;
  const MakeBlock& make_;
  const BlockWritten& written_;
  std::unique_ptr<std::atomic<std::uint32_t>[]> states_;
  const unsigned threads_;
  struct Free {
    void operator()(char* p) const { std::free(p); }
  };
  std::unique_ptr<char[], Free> arena_;

  alignas(64) std::atomic<std::size_t> next_{0};
  alignas(64) std::atomic<std::size_t> turn_{0};
  // Counts the blocks written and the failure, for the threads that sleep.
  std::atomic<std::uint32_t> progress_{0};
  std::atomic<bool> failed_{false};
  // How long making a block took last.
  std::atomic<double> makeSeconds_{0};
  std::mutex failureMutex_;
  std::exception_ptr failure_;
  std::size_t failureBlock_ = kNoBlock;

  // The writing thread's (the one whose turn it is): the head until it is
  // written, the file offset after what is written or waits, and the text
  // that waits (less than a piece).
  alignas(64) std::string_view head_;
  std::uint64_t offset_;
  char* carry_ = nullptr;
  std::size_t carrySize_ = 0;

  // The calling thread's: blocks reported as written.
  std::size_t reported_ = 0;
};

}  // namespace

void writeBlocks(OutputFile& out, std::string_view head, std::size_t blocks, std::size_t bufferSize,
                 unsigned makers, const MakeBlock& make, const BlockWritten& written) {
  BlockRun run(out, head, blocks, bufferSize, makers, make, written);
  run.run();
}

}  // namespace hpgl::plotpic
