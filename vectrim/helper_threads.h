// Helper threads for the pen passes: jobs queued by one thread (the owner)
// are run by up to a few helpers in the order queued, and the owner takes
// their results in that order. A job nobody has taken yet when the owner
// needs it is run by the owner itself, so the owner never waits for a
// helper to be scheduled, and with no helpers it runs every job in turn.
// A job's failure is raised in the owner when it takes that job.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace hpgl::vectrim {

class HelperThreads {
 public:
  // Starts no thread yet: the helpers start with the first job.
  explicit HelperThreads(unsigned helpers) : wanted_(helpers) {}
  HelperThreads(const HelperThreads&) = delete;
  HelperThreads& operator=(const HelperThreads&) = delete;
  // Jobs not begun are dropped; running ones are waited for.
  ~HelperThreads();

  // Queues `job`; returns its number, counted from 0.
  std::size_t add(std::function<void()> job);
  // Whether job `number` is done (then finish returns at once).
  bool done(std::size_t number);
  // Job `number` done, by this thread if no helper began it; raises its
  // failure.
  void finish(std::size_t number);

 private:
  enum class State { kQueued, kRunning, kDone };
  struct Job {
    std::function<void()> run;
    State state = State::kQueued;
    std::exception_ptr failure;
  };
  void help();
  static void runJob(Job& job);

  unsigned wanted_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable queued_, finished_;
  // Owned here, so that a job stays in place while the list grows.
  std::vector<std::unique_ptr<Job>> jobs_;
  std::size_t nextForHelpers_ = 0;
  bool stopping_ = false;
};

// Below this many lines a step is not cut into parts: starting the threads
// would cost about what they save.
inline constexpr int kLeastLinesInParts = 1 << 17;

// Calls body(part, from, to) for first..last cut into `parts` ranges of
// nearly equal size, numbered from 0 in order: part 0 on this thread, the
// others on parts - 1 helpers; returns when all are done, raising the
// failure of the lowest part that failed. body must write nothing that
// another part touches.
void inParts(int first, int last, unsigned parts, const std::function<void(unsigned part, int from, int to)>& body);

}  // namespace hpgl::vectrim
