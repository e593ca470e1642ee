// Helper threads for the pen passes: see helper_threads.h.
#include "vectrim/helper_threads.h"

#include <algorithm>
#include <cstdint>
#include <utility>


namespace hpgl::vectrim {

HelperThreads::~HelperThreads() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  queued_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void HelperThreads::runJob(Job& job) {
  try {
    job.run();
  } catch (...) {
    job.failure = std::current_exception();
  }
  // What the job held (its copies of the lines) goes as soon as it is done.
  job.run = nullptr;
}

std::size_t HelperThreads::add(std::function<void()> job) {
  std::size_t number;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::make_unique<Job>());
    jobs_.back()->run = std::move(job);
    number = jobs_.size() - 1;
  }
  queued_.notify_one();
  // A helper that cannot be started leaves its share to the others, or to
  // the owner.
  while (threads_.size() < wanted_) {
    try {
      threads_.emplace_back([this] { help(); });
    } catch (...) {
      wanted_ = static_cast<unsigned>(threads_.size());
    }
  }
  return number;
}

void HelperThreads::help() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    queued_.wait(lock, [this] { return stopping_ || nextForHelpers_ < jobs_.size(); });
    if (stopping_) return;
    Job& job = *jobs_[nextForHelpers_++];
    if (job.state != State::kQueued) continue;  // the owner took it
    job.state = State::kRunning;
    lock.unlock();
    runJob(job);
    lock.lock();
    job.state = State::kDone;
    finished_.notify_all();
  }
}

bool HelperThreads::done(std::size_t number) {
  std::lock_guard<std::mutex> lock(mutex_);
  return jobs_[number]->state == State::kDone;
}

void HelperThreads::finish(std::size_t number) {
  std::unique_lock<std::mutex> lock(mutex_);
  Job& job = *jobs_[number];
  if (job.state == State::kQueued) {
    job.state = State::kRunning;
    lock.unlock();
    runJob(job);
    lock.lock();
    job.state = State::kDone;
  }
  finished_.wait(lock, [&] { return job.state == State::kDone; });
  if (job.failure) {
    std::exception_ptr failure = std::exchange(job.failure, nullptr);
    std::rethrow_exception(failure);
  }
}

void inParts(int first, int last, unsigned parts, const std::function<void(unsigned part, int from, int to)>& body) {
  const std::int64_t lines = static_cast<std::int64_t>(last) - first + 1;
  if (lines <= 0) return;
  parts = static_cast<unsigned>(std::clamp<std::int64_t>(parts, 1, lines));
  auto bound = [&](unsigned k) { return static_cast<int>(first + lines * k / parts); };
  if (parts == 1) {
    body(0, first, last);
    return;
  }
  HelperThreads helpers(parts - 1);
  std::vector<std::size_t> jobs;
  for (unsigned k = 1; k < parts; ++k) {
    const int from = bound(k), to = bound(k + 1) - 1;
    jobs.push_back(helpers.add([&body, k, from, to] { body(k, from, to); }));
  }
  // A failure of the first range waits for the helpers' ranges too: they
  // read what the caller owns.
  std::exception_ptr failure;
  try {
    body(0, first, bound(1) - 1);
  } catch (...) {
    failure = std::current_exception();
  }
  for (std::size_t job : jobs) {
    try {
      helpers.finish(job);
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace hpgl::vectrim
