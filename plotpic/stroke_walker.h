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
// the drawing code itself. Walked jobs enter the drawing store strictly in
// reading order, each by the thread that walked it or by the one that
// entered the job before it (whoever holds the store's turn): the same
// vectors, numbers, box, progress dots and counts as drawing directly. The
// interpreter's thread then takes over each job's end (position, phase,
// stroke dots). A job that might reach the store's limit, or whose box
// could not be merged exactly, stops the entering: from there on the
// interpreter's thread merges the jobs itself, drawing such a job again
// directly, so that a failure comes where it would have come. Before
// anything else touches the store, the console or the walked state, settle
// waits for every job.
//
// What a job makes depends only on its points, never on which thread walks
// or enters it, so the output never depends on timing.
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
  // a small drawing never pays for the threads.
  long startAfter = 4096;
  // Helper threads; with none, the interpreter's thread walks the jobs
  // itself when it settles (the tests' way of forcing the path).
  unsigned helpers = 0;
  // Tests only: each helper waits this long after claiming a job, so that
  // the interpreter's thread stands in for it.
  unsigned helperDelayMicroseconds = 0;
  // At most 3 helpers, and no more than the processors the run may use
  // leave beside the interpreter's; none (and no walker) on one processor.
  static StrokeWalkerSettings forThisRun();
};

class StrokeWalker {
 public:
  // The interpreter's state, store and console; the walker uses them only
  // for jobs, in reading order.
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
  // Takes over the jobs entered so far (and merges those left to it).
  void takeEntered();
  void takeOver(Job& job, std::uint64_t number);
  void takeEnd(Job& job, std::uint64_t number);
  bool fits(Job& job);
  Walked& resultOf(Job& job);
  void append(Job& job);
  void drawDirectly(Job& job, std::uint64_t number);
  // Walks the next unclaimed job, if any, and enters what is ready.
  bool walkOne(PlotState& scratch);
  // A helper's: the next two jobs in turns, or one.
  bool walkTwo(PlotState& scratch, PlotState& second);
  // The interpreter's thread's walk of a job that holds up the entering.
  bool standIn();
  void enterReady();
  void enter(Job& job);
  void help();

  PlotState& state_;
  DrawingStore& store_;
  Console& console_;
  std::unique_ptr<Job[]> jobs_;
  // The interpreter's thread's.
  std::uint64_t taken_ = 0;    // jobs taken over
  std::uint64_t opened_ = 0;   // jobs opened (the open one included)
  bool open_ = false;          // job opened_ - 1 is being filled
  std::vector<Point>* accepting_ = nullptr;  // ... and takes more lines, here
  bool broken_ = false;        // a job failed: nothing more is settled
  std::uint64_t positionOwner_ = kNone;  // the job whose end is the position
  std::uint64_t phaseOwner_ = kNone;     // the job whose end is the phase
  std::unique_ptr<PlotState> scratch_;   // for walking on this thread
  std::unique_ptr<Walked> standInWalk_;  // of job standInJob_ until taken over
  bool standingIn_ = false;
  std::uint64_t standInJob_ = 0;
  struct PendingPenChange {
    std::uint64_t afterJob;
    long entry;
  };
  std::vector<PendingPenChange> penChanges_;  // in order, from penChangeHead_ on
  std::size_t penChangeHead_ = 0;
  // The entering's, under enterLock_.
  bool stopped_ = false;  // a job was left to the interpreter's thread
  // Shared, on cache lines of their own.
  alignas(64) std::atomic<std::uint64_t> published_{0};
  alignas(64) std::atomic<std::uint64_t> claimed_{0};
  alignas(64) std::atomic<std::uint64_t> entered_{0};
  alignas(64) std::atomic<bool> enterLock_{false};
  alignas(64) std::atomic<std::uint32_t> wake_{0};
  std::atomic<std::uint32_t> sleepers_{0};
  std::atomic<bool> stopping_{false};
  unsigned helperDelay_;  // microseconds
  // Table blocks made ready by waiting threads; one at a time.
  BlockPool blocks_;
  std::atomic<bool> preparing_{false};
  void prepareBlock();
  std::vector<std::thread> helpers_;
};

}  // namespace hpgl::plotpic
