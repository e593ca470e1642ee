// The stroke walker: patterned strokes cut into dashes on helper threads
// while the interpreter reads on. Cutting a line into pattern elements is a
// chain of dependent floating operations from element to element and from
// line to line; but every pen lift (a move) and every LT restarts the
// pattern, so the strokes of a patterned drawing can be walked
// independently of each other.
//
// The interpreter hands a stroke that starts from a known position and
// phase to the walker (lower, draw) instead of drawing it, and tells it of
// every move (strokeEnds, positionSet) and pattern restart (phaseReset). A
// job holds the stroke's points; a helper walks it into a PieceStore with
// the drawing code itself. The interpreter's thread alone merges the walked
// jobs into the drawing store, strictly in reading order, as if it had
// drawn them there: the same vectors, numbers, box, progress dots, counts
// and stroke dots. A job that might reach the store's limit, or whose box
// could not be merged exactly, is drawn again directly, so that a failure
// comes where it would have come. Before anything else touches the store or
// the walked state, settle merges every job. Waiting for the next job to
// merge while no helper has walked it (on a busy machine a helper may be
// off its processor for milliseconds), the interpreter's thread draws it
// directly itself; a helper's walk of it is then dropped.
//
// What a job makes depends only on its points, never on which thread walks
// it, so the output never depends on timing.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "common/console.h"
#include "plotpic/drawing_store.h"
#include "plotpic/plot_state.h"

namespace hpgl::plotpic {

struct StrokeWalkerSettings {
  // The walker starts once this many patterned lines were drawn directly:
  // a drawing too small to gain from the threads (their start and end, on
  // a busy machine a good part of a millisecond) never pays for them.
  long startAfter = 16384;
  // ... and only while this many bytes of the input are still to be read.
  std::size_t restAtLeast = 256 * 1024;
  // It starts at the first patterned line while this many bytes are still
  // to be read: so large an input pays for the threads many times over.
  std::size_t startAtOnce = 1024 * 1024;
  // Helper threads; with none, the interpreter's thread draws the jobs
  // itself when it settles (a way for the tests to force the path).
  unsigned helpers = 0;
  // Tests only: each helper waits this long after claiming a job, so that
  // the interpreter's thread takes jobs from helpers.
  unsigned helperDelayMicroseconds = 0;
  // The helpers the run may start (helperThreadsOfThisRun); none, and no
  // walker, on one processor.
  static StrokeWalkerSettings forThisRun();
};

class StrokeWalker {
 public:
  // The interpreter's state, store and console (only the interpreter's
  // thread touches them).
  StrokeWalker(PlotState& state, DrawingStore& store, Console& console, const StrokeWalkerSettings& settings);
  // Stops the helpers; jobs not settled are dropped.
  ~StrokeWalker();
  StrokeWalker(const StrokeWalker&) = delete;
  StrokeWalker& operator=(const StrokeWalker&) = delete;

  // PD lowers the pen at state.position: true when a new job takes the
  // stroke; otherwise the walker has settled and the caller draws.
  bool lower();
  // A line to state.target: true when the stroke's job takes it;
  // otherwise the walker has settled and the caller draws.
  bool draw() {
    if (accepting_ != nullptr && accepting_->size() < kMostJobLines) {
      accepting_->push_back(state_.target);
      return true;
    }
    return drawOtherwise();
  }
  // A move ends the stroke (before the caller's endStroke) and sets the
  // position.
  void strokeEnds();
  void positionSet() { positionOwner_ = kNone; }
  // PU, LT: the pattern restarts; the open job takes no more lines.
  void phaseReset() {
    phaseOwner_ = kNone;
    accepting_ = nullptr;
  }
  // A pen change made while strokes before it are still on the way: true
  // when the walker fills in the entry's first vector once they are drawn
  // (the caller leaves it 0); false when state.nextVector is current.
  bool numberLater(long entry);
  // Waits for every job: state, store and console are then what drawing
  // directly would have made. Does nothing once a job has failed.
  void settle();

 private:
  static constexpr std::uint64_t kNone = ~std::uint64_t{0};
  // A stroke longer than this is drawn directly from here on: the job would
  // keep all its pieces besides the store's, and one stroke is one job
  // anyway.
  static constexpr std::size_t kMostJobLines = 4096;
  struct Job;
  struct Walked;
  bool drawOtherwise();
  bool canOpen() const;
  void open(bool lowered);
  void publish();
  // Wakes a sleeping helper when two jobs or more wait for one.
  void wakeForWaitingJobs();
  // Merges the jobs walked so far, in order.
  void mergeWalked();
  // `walked`: by a helper (else drawn directly here).
  void merge(Job& job, std::uint64_t number, bool walked);
  void takeEnd(Job& job, std::uint64_t number);
  bool fits(Job& job);
  void append(Job& job);
  void drawDirectly(Job& job, std::uint64_t number);
  // A helper's state for one walk: the scratch state and the room the
  // pieces go to.
  struct Walking {
    explicit Walking(PointChunks* chunks) : source(chunks) {}
    PlotState scratch;
    PointSource source;
  };
  // A helper's: walks the next unclaimed job, if any.
  bool walkOne(Walking& walking);
  // A helper's: the next two jobs in turns, or one.
  bool walkTwo(Walking& one, Walking& other);
  // The interpreter's thread, waiting: draws the next job to merge itself
  // if no helper has walked it yet.
  bool takeHead();
  void help();

  PlotState& state_;
  DrawingStore& store_;
  Console& console_;
  // Job n is in slot n % kJobs. A slot whose job this thread took from its
  // claimer, who is not done with it yet, gets another Job object (the
  // claimer keeps the old one until it is).
  std::unique_ptr<std::atomic<Job*>[]> slots_;
  std::vector<std::unique_ptr<Job>> jobObjects_;  // all of them
  struct Retired {
    Job* job;
    std::uint64_t releasedAt;  // its `released` when the claimer is done
  };
  std::vector<Retired> retired_;
  std::vector<Job*> spare_;
  Job& slot(std::uint64_t number) const;
  Job* freshJob();
  // The interpreter's thread's.
  std::uint64_t merged_ = 0;   // jobs merged
  std::uint64_t opened_ = 0;   // jobs opened (the open one included)
  bool open_ = false;          // job opened_ - 1 is being filled
  std::vector<Point>* accepting_ = nullptr;  // ... and takes more lines, here
  bool broken_ = false;        // a job failed: nothing more is settled
  std::uint64_t positionOwner_ = kNone;  // the job whose end is the position
  std::uint64_t phaseOwner_ = kNone;     // the job whose end is the phase
  struct PendingPenChange {
    std::uint64_t afterJob;
    long entry;
  };
  std::vector<PendingPenChange> penChanges_;  // in order, from penChangeHead_ on
  std::size_t penChangeHead_ = 0;
  // Shared, on cache lines of their own.
  alignas(64) std::atomic<std::uint64_t> published_{0};
  alignas(64) std::atomic<std::uint64_t> claimed_{0};
  alignas(64) std::atomic<std::uint32_t> wake_{0};
  std::atomic<std::uint32_t> sleepers_{0};
  std::atomic<bool> stopping_{false};
  unsigned helperDelay_;  // microseconds
  PointChunks* chunks_ = nullptr;  // the table's
  std::vector<std::thread> helpers_;
};

}  // namespace hpgl::plotpic
