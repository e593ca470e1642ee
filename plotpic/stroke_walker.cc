// The stroke walker: see stroke_walker.h.
#include "plotpic/stroke_walker.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <new>

#include "common/platform.h"
#include "plotpic/line_types.h"

namespace hpgl::plotpic {
namespace {

// Jobs on the way at once; the interpreter waits for the oldest when all
// are. A job is one stroke, tens of lines in a typical drawing.
constexpr std::uint64_t kJobs = 64;
// A helper that finds no job asks again this many times (some
// microseconds) before it sleeps: on a busy machine a spinning helper takes
// the processor from a thread with work, perhaps the interpreter's.
constexpr int kSpins = 500;

constexpr int kNotWalked = 0;
constexpr int kWalkedOwn = 1;      // by the thread that claimed it
constexpr int kTakenHere = 2;      // drawn directly by the interpreter's thread

// Waiting for another thread; never by giving up the processor (yielding):
// on a busy machine the thread would wait a whole time slice for it back.
void pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

bool finiteBox(const Bounds& box) {
  return std::isfinite(box.minX) && std::isfinite(box.minY) && std::isfinite(box.maxX) && std::isfinite(box.maxY);
}

}  // namespace

struct StrokeWalker::Walked {
  bool well = false;  // false: walking ran out of memory
  PieceStore out;
  long zeroLength = 0;
  std::size_t mostDots = 0;  // the stroke's dot points before it ended
  Point end;
  float endPhase = 0;
  StrokeDots<Point> dots;  // of a stroke that goes on after the job
};

struct StrokeWalker::Job {
  // Filled by the interpreter's thread before the job is published.
  Point start;
  float phase = 0;
  int lineType = 0;
  float patternLength = 0;
  bool lowered = false;
  bool endsStroke = false;
  std::vector<Point> targets;
  long vectorsAfter = 0;  // nextVector once the job is merged
  // Made by the thread that claimed it (a line of its own: the interpreter's
  // thread fills the next jobs meanwhile).
  alignas(64) Walked own;
  // kNotWalked, then kWalkedOwn, or kTakenHere (a walk is then dropped).
  alignas(64) std::atomic<int> walked{kNotWalked};
  // The number + 1 of the slot's last job whose claimer is done with it.
  std::atomic<std::uint64_t> released{0};
};

StrokeWalkerSettings StrokeWalkerSettings::forThisRun() {
  StrokeWalkerSettings settings;
  settings.helpers = helperThreadsOfThisRun();
  if (settings.helpers == 0) {
    settings.startAfter = std::numeric_limits<long>::max();
    settings.startAtOnce = std::numeric_limits<std::size_t>::max();
  }
  return settings;
}

StrokeWalker::StrokeWalker(PlotState& state, DrawingStore& store, Console& console,
                           const StrokeWalkerSettings& settings)
    : state_(state), store_(store), console_(console), slots_(new std::atomic<Job*>[kJobs]),
      helperDelay_(settings.helperDelayMicroseconds) {
  for (std::uint64_t k = 0; k < kJobs; ++k) slots_[k].store(freshJob(), std::memory_order_relaxed);
  chunks_ = &store_.vectors.chunks();
  for (unsigned i = 0; i < settings.helpers; ++i) helpers_.emplace_back([this] { help(); });
}

StrokeWalker::~StrokeWalker() {
  stopping_.store(true);
  wake_.fetch_add(1);
  wake_.notify_all();
  for (std::thread& helper : helpers_) helper.join();
}

// --- The interpreter's thread ------------------------------------------------

StrokeWalker::Job& StrokeWalker::slot(std::uint64_t number) const {
  return *slots_[number % kJobs].load(std::memory_order_relaxed);
}

StrokeWalker::Job* StrokeWalker::freshJob() {
  std::erase_if(retired_, [this](const Retired& r) {
    if (r.job->released.load(std::memory_order_acquire) < r.releasedAt) return false;
    spare_.push_back(r.job);
    return true;
  });
  if (!spare_.empty()) {
    Job* job = spare_.back();
    spare_.pop_back();
    return job;
  }
  jobObjects_.push_back(std::make_unique<Job>());
  return jobObjects_.back().get();
}

bool StrokeWalker::canOpen() const {
  // A pattern of length 0 fails in the direct drawing; a window, polygon
  // mode, relative pairs and symbols need what the job would change.
  const PlotState& s = state_;
  bool pattern = s.lineType == 0 ||
                 (s.lineType > 0 && s.lineType <= 6 && s.patternLength > 0 && std::isfinite(s.patternLength));
  return pattern && !open_ && positionOwner_ == kNone && phaseOwner_ == kNone && !s.window.active &&
         !s.polygon.recording() && !s.relativeMode && s.symbol == 0 && s.strokeDots.empty() && !broken_;
}

void StrokeWalker::open(bool lowered) {
  const std::uint64_t number = opened_;
  if (number - merged_ >= kJobs) wakeForWaitingJobs();
  while (number - merged_ >= kJobs) {
    mergeWalked();
    if (number - merged_ < kJobs) break;
    if (!takeHead()) pause();
  }
  Job* previous = &slot(number);
  if (number >= kJobs && previous->released.load(std::memory_order_acquire) < number - kJobs + 1) {
    // The slot's last job was taken from its claimer, who is still at it:
    // it keeps that object.
    retired_.push_back(Retired{previous, number - kJobs + 1});
    slots_[number % kJobs].store(freshJob(), std::memory_order_relaxed);
  }
  Job& job = slot(number);
  job.start = state_.position;
  job.phase = state_.patternPhase;
  job.lineType = state_.lineType;
  job.patternLength = state_.patternLength;
  job.lowered = lowered;
  job.endsStroke = false;
  job.targets.clear();
  job.walked.store(kNotWalked, std::memory_order_relaxed);
  // The next job's points go where a helper last read them: their lines
  // are claimed back while this job is read.
  const Job& next = slot(number + 1);
  const char* points = reinterpret_cast<const char*>(next.targets.data());
  std::size_t bytes = next.targets.capacity() * sizeof(Point);
  for (std::size_t offset = 0; offset < bytes; offset += 64) prefetchForWriting(points + offset);
  ++opened_;
  open_ = true;
  accepting_ = &job.targets;
  positionOwner_ = phaseOwner_ = number;
}

bool StrokeWalker::lower() {
  if (!canOpen()) {
    settle();
    return false;
  }
  open(true);
  return true;
}

bool StrokeWalker::drawOtherwise() {
  if (!open_ && canOpen()) {
    open(false);
    accepting_->push_back(state_.target);
    return true;
  }
  settle();
  return false;
}

void StrokeWalker::strokeEnds() {
  if (!open_) {
    // (A stroke drawn directly has had everything before it settled.)
    if (!state_.strokeDots.empty()) settle();
    return;
  }
  slot(opened_ - 1).endsStroke = true;
  publish();
}

void StrokeWalker::publish() {
  open_ = false;
  accepting_ = nullptr;
  published_.store(opened_, std::memory_order_release);
  // A sleeping helper is woken when jobs wait for one (a helper that went
  // to sleep just now is woken by a later job, or this thread walks the
  // jobs itself when it waits).
  wakeForWaitingJobs();
  // The jobs walked meanwhile are merged a few at a time.
  if (opened_ - merged_ >= 4) mergeWalked();
}

void StrokeWalker::wakeForWaitingJobs() {
  if (sleepers_.load(std::memory_order_relaxed) != 0 &&
      published_.load(std::memory_order_relaxed) - claimed_.load(std::memory_order_relaxed) >= 2) {
    wake_.fetch_add(1);
    wake_.notify_one();
  }
}

void StrokeWalker::settle() {
  if (broken_) return;
  if (open_) publish();
  // (Waiting, this thread publishes nothing that would wake a helper.)
  if (merged_ < opened_) wakeForWaitingJobs();
  while (merged_ < opened_) {
    mergeWalked();
    if (merged_ == opened_) break;
    if (!takeHead()) pause();
  }
}

void StrokeWalker::mergeWalked() {
  // (The open job is never published, so never walked.)
  while (merged_ < opened_ && !broken_ &&
         slot(merged_).walked.load(std::memory_order_acquire) != kNotWalked) {
    merge(slot(merged_), merged_, true);
  }
}

void StrokeWalker::merge(Job& job, std::uint64_t number, bool walked) {
  ++merged_;
  try {
    if (walked && fits(job)) {
      append(job);
      takeEnd(job, number);
    } else {
      drawDirectly(job, number);
    }
  } catch (...) {
    broken_ = true;
    throw;
  }
  while (penChangeHead_ < penChanges_.size() && penChanges_[penChangeHead_].afterJob == number) {
    long entry = penChanges_[penChangeHead_++].entry;
    store_.setPenChange(entry, PenChange{job.vectorsAfter, store_.penChange(entry).pen});
  }
  if (penChangeHead_ == penChanges_.size()) {
    penChanges_.clear();
    penChangeHead_ = 0;
  }
}

void StrokeWalker::takeEnd(Job& job, std::uint64_t number) {
  Walked& walked = job.own;
  if (positionOwner_ == number) {
    state_.position = walked.end;
    positionOwner_ = kNone;
  }
  if (phaseOwner_ == number) {
    state_.patternPhase = walked.endPhase;
    phaseOwner_ = kNone;
  }
  if (!job.endsStroke) state_.strokeDots = std::move(walked.dots);
}

bool StrokeWalker::numberLater(long entry) {
  if (merged_ == opened_) return false;
  penChanges_.push_back(PendingPenChange{opened_ - 1, entry});
  return true;
}

void StrokeWalker::drawDirectly(Job& job, std::uint64_t number) {
  PlotState& state = state_;
  // The state the stroke was read in; what has changed since (a later
  // move, phase, line type) is put back afterwards.
  const Point position = state.position;
  const Point next = state.target;  // (of a line the caller draws next)
  const float phase = state.patternPhase;
  const int lineType = state.lineType;
  const float patternLength = state.patternLength;
  state.position = job.start;
  state.patternPhase = job.phase;
  state.lineType = job.lineType;
  state.patternLength = job.patternLength;
  if (job.lowered) penLowered(state, store_);
  for (const Point& target : job.targets) {
    state.target = target;
    drawTo(state, store_, console_);
  }
  if (job.endsStroke) endStroke(state, store_, console_);
  job.vectorsAfter = state.nextVector;
  state.lineType = lineType;
  state.patternLength = patternLength;
  state.target = next;
  if (positionOwner_ == number) {
    positionOwner_ = kNone;
  } else {
    state.position = position;
  }
  if (phaseOwner_ == number) {
    phaseOwner_ = kNone;
  } else {
    state.patternPhase = phase;
  }
}

// --- Any thread ---------------------------------------------------------------

namespace {

// The walk of one job's stroke on `scratch` (whose stroke dots are empty
// and stay so) into `walked`, line by line, so that two walks can go in
// turns: their chains of dependent operations then overlap.
template <typename Job, typename Walked>
class StrokeRun {
 public:
  StrokeRun(const Job& job, Walked& walked, PlotState& scratch, PointSource* source)
      : job_(job), walked_(walked), scratch_(scratch), source_(source) {
    scratch.position = job.start;
    scratch.patternPhase = job.phase;
    scratch.lineType = job.lineType;
    scratch.patternLength = job.patternLength;
    scratch.nextVector = 0;
    scratch.zeroLengthCount = 0;
    // The pieces go into fresh room of this thread's, which the table
    // adopts as it lies when the job is merged: about three points a line.
    walked.out.restart(source, 8 * job.targets.size() + 16);
    // The points come from the interpreter's thread: they are asked for at
    // once instead of line by line.
    const char* points = reinterpret_cast<const char*>(job.targets.data());
    for (std::size_t offset = 0; offset < job.targets.size() * sizeof(Point); offset += 64) {
      __builtin_prefetch(points + offset);
    }
    if (job.lowered) penLowered(scratch, walked.out);
  }
  std::size_t lines() const { return job_.targets.size(); }
  void line(std::size_t i) {
    scratch_.target = job_.targets[i];
    drawTo(scratch_, walked_.out, progress_);
  }
  void finish() {
    walked_.mostDots = scratch_.strokeDots.size();
    if (job_.endsStroke) {
      endStroke(scratch_, walked_.out, progress_);
    } else {
      walked_.dots = std::move(scratch_.strokeDots);
      scratch_.strokeDots = StrokeDots<Point>{};
    }
    walked_.zeroLength = scratch_.zeroLengthCount;
    walked_.end = scratch_.position;
    walked_.endPhase = scratch_.patternPhase;
    walked_.well = true;
    walked_.out.giveBackRoom(source_);
  }
  // Only memory can run out here; the direct drawing meets it again.
  void fail() {
    scratch_.strokeDots = StrokeDots<Point>{};
    walked_.well = false;
    walked_.out.giveBackRoom(source_);
  }

 private:
  const Job& job_;
  Walked& walked_;
  PlotState& scratch_;
  PointSource* source_;
  NoProgress progress_;
};

template <typename Job, typename Walked>
void walk(const Job& job, Walked& walked, PlotState& scratch, PointSource* source) {
  StrokeRun<Job, Walked> run(job, walked, scratch, source);
  try {
    for (std::size_t i = 0; i < run.lines(); ++i) run.line(i);
    run.finish();
  } catch (...) {
    run.fail();
  }
}

// Two jobs' walks in turns.
template <typename Job, typename Walked>
void walkTwo(const Job& a, Walked& walkedA, PlotState& scratchA, PointSource* sourceA, const Job& b,
             Walked& walkedB, PlotState& scratchB, PointSource* sourceB) {
  StrokeRun<Job, Walked> first(a, walkedA, scratchA, sourceA);
  StrokeRun<Job, Walked> second(b, walkedB, scratchB, sourceB);
  try {
    std::size_t both = std::min(first.lines(), second.lines());
    for (std::size_t i = 0; i < both; ++i) {
      first.line(i);
      second.line(i);
    }
    for (std::size_t i = both; i < first.lines(); ++i) first.line(i);
    for (std::size_t i = both; i < second.lines(); ++i) second.line(i);
    first.finish();
    second.finish();
  } catch (...) {
    first.fail();
    second.fail();
  }
}

}  // namespace

bool StrokeWalker::walkTwo(Walking& one, Walking& other) {
  std::uint64_t claim = claimed_.load(std::memory_order_relaxed);
  if (claim + 2 > published_.load(std::memory_order_acquire)) return walkOne(one);
  // The objects are read before the claim: once claimed, a job may be
  // taken from its claimer, merged and its slot given another object.
  Job& a = *slots_[claim % kJobs].load(std::memory_order_acquire);
  Job& b = *slots_[(claim + 1) % kJobs].load(std::memory_order_acquire);
  if (!claimed_.compare_exchange_weak(claim, claim + 2, std::memory_order_acquire, std::memory_order_relaxed)) {
    return true;
  }
  if (helperDelay_ != 0) std::this_thread::sleep_for(std::chrono::microseconds(helperDelay_));
  plotpic::walkTwo(a, a.own, one.scratch, &one.source, b, b.own, other.scratch, &other.source);
  // A walk dropped (the interpreter's thread drew the job itself) gives
  // its room back: each is the last its source gave.
  int expected = kNotWalked;
  if (!a.walked.compare_exchange_strong(expected, kWalkedOwn, std::memory_order_seq_cst)) {
    a.own.out.giveBackAll(&one.source);
  }
  a.released.store(claim + 1, std::memory_order_release);
  expected = kNotWalked;
  if (!b.walked.compare_exchange_strong(expected, kWalkedOwn, std::memory_order_seq_cst)) {
    b.own.out.giveBackAll(&other.source);
  }
  b.released.store(claim + 2, std::memory_order_release);
  return true;
}

bool StrokeWalker::walkOne(Walking& walking) {
  std::uint64_t claim = claimed_.load(std::memory_order_relaxed);
  if (claim >= published_.load(std::memory_order_acquire)) return false;
  Job& job = *slots_[claim % kJobs].load(std::memory_order_acquire);  // (before the claim, as above)
  if (!claimed_.compare_exchange_weak(claim, claim + 1, std::memory_order_acquire, std::memory_order_relaxed)) {
    return true;
  }
  if (helperDelay_ != 0) std::this_thread::sleep_for(std::chrono::microseconds(helperDelay_));
  walk(job, job.own, walking.scratch, &walking.source);
  int expected = kNotWalked;
  if (!job.walked.compare_exchange_strong(expected, kWalkedOwn, std::memory_order_seq_cst)) {
    job.own.out.giveBackAll(&walking.source);
  }
  job.released.store(claim + 1, std::memory_order_release);
  return true;
}

bool StrokeWalker::takeHead() {
  // The next job to merge, not walked yet, is drawn here directly: claimed
  // when no helper has claimed it, else taken from the helper (which may not
  // be running at all; its walk is then dropped).
  const std::uint64_t number = merged_;
  if (number >= published_.load(std::memory_order_relaxed)) return false;
  Job& job = slot(number);
  std::uint64_t claim = number;
  const bool claimed = claimed_.compare_exchange_strong(claim, number + 1, std::memory_order_acq_rel);
  if (!claimed) {
    int expected = kNotWalked;
    if (!job.walked.compare_exchange_strong(expected, kTakenHere, std::memory_order_seq_cst)) return false;
  }
  merge(job, number, false);
  if (claimed) job.released.store(number + 1, std::memory_order_release);
  return true;
}

bool StrokeWalker::fits(Job& job) {
  // No check of the store's limit can fail within the job, and the box
  // merges as drawing would have widened it.
  const Walked& walked = job.own;
  const Bounds& box = walked.out.bounds;
  return walked.well && !store_.full(walked.out.count + walked.mostDots + 1) &&
         (box.empty || store_.bounds.empty || finiteBox(box));
}

void StrokeWalker::append(Job& job) {
  Walked& walked = job.own;
  PieceStore& out = walked.out;
  bool whole = true;
  try {
    // The points were made on another processor: copied here, they would
    // cross over to this one's cache, line by line.
    store_.vectors.adoptChains(out.points.data(), out.points.size(), out.starts.data(), out.count);
  } catch (const std::bad_alloc&) {
    // Then as drawing directly: vector after vector, each with its dot,
    // up to the one for which memory runs out.
    whole = false;
    std::size_t point = 0;
    for (std::size_t i = 0; i < out.count; ++i) {
      store_.appendVector(out.vector(i, point));
      if (++state_.nextVector % kProgressDotInterval == 0) console_.dot();
    }
  }
  if (whole) {
    const long before = state_.nextVector;
    state_.nextVector += static_cast<long>(out.count);
    for (long k = state_.nextVector / kProgressDotInterval - before / kProgressDotInterval; k > 0; --k) {
      console_.dot();
    }
  }
  const Bounds& box = walked.out.bounds;
  if (!box.empty) {
    if (store_.bounds.empty) {
      // The same offers in the same order as drawing directly.
      store_.bounds = box;
    } else {
      store_.extendBounds(box.minX, box.minY);
      store_.extendBounds(box.maxX, box.maxY);
    }
  }
  state_.zeroLengthCount += walked.zeroLength;
  job.vectorsAfter = state_.nextVector;
}

void StrokeWalker::help() {
  Walking one(chunks_), other(chunks_);
  int idle = 0;
  while (!stopping_.load(std::memory_order_relaxed)) {
    if (walkTwo(one, other)) {
      // Jobs left waiting after a walk: a sleeping helper is woken here
      // rather than by the interpreter's thread, which pays for it with
      // its reading.
      wakeForWaitingJobs();
      idle = 0;
      continue;
    }
    if (++idle < kSpins) {
      pause();
      continue;
    }
    std::uint32_t wake = wake_.load(std::memory_order_seq_cst);
    sleepers_.fetch_add(1, std::memory_order_seq_cst);
    if (claimed_.load(std::memory_order_seq_cst) >= published_.load(std::memory_order_seq_cst) &&
        !stopping_.load(std::memory_order_seq_cst)) {
      wake_.wait(wake, std::memory_order_seq_cst);
    }
    sleepers_.fetch_sub(1, std::memory_order_seq_cst);
    idle = 0;
  }
}

}  // namespace hpgl::plotpic
