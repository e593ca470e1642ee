// The picture writer's second thread: see output_thread.h.
#include "plotpic/output_thread.h"

#include <new>
#include <utility>

namespace hpgl::plotpic {
namespace {

// Buffers in the pool of the thread: one being filled, the others written
// or waiting to be.
constexpr std::size_t kThreadBuffers = 4;

}  // namespace

OutputThread::OutputThread(bool threaded, std::size_t bufferSize) {
  buffers_.push_back(std::make_unique_for_overwrite<char[]>(bufferSize));
  if (threaded) {
    // Short of memory or threads, the writer works as it would without.
    try {
      while (buffers_.size() < kThreadBuffers) buffers_.push_back(std::make_unique_for_overwrite<char[]>(bufferSize));
      thread_ = std::thread([this] { work(); });
    } catch (...) {
      buffers_.resize(1);
    }
  }
  for (auto& b : buffers_) free_.push_back(b.get());
}

OutputThread::~OutputThread() {
  if (!thread_.joinable()) return;
  waitForAll();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

char* OutputThread::buffer() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return !free_.empty() || failure_; });
  if (failure_) std::rethrow_exception(failure_);
  char* b = free_.back();
  free_.pop_back();
  return b;
}

void OutputThread::write(OutputFile& out, char* buffer, std::size_t size) {
  hand(Task{[&out, buffer, size] { out.write(std::string_view(buffer, size)); }, buffer});
}

void OutputThread::run(std::function<void()> task) { hand(Task{std::move(task), nullptr}); }

void OutputThread::hand(Task task) {
  if (!thread_.joinable()) {
    // The buffer is free again also when the write fails.
    struct Release {
      OutputThread* self;
      char* buffer;
      ~Release() {
        if (buffer != nullptr) self->free_.push_back(buffer);
      }
    } release{this, task.buffer};
    task.action();
    return;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  if (failure_) {
    if (task.buffer != nullptr) free_.push_back(task.buffer);
    std::rethrow_exception(failure_);
  }
  tasks_.push_back(std::move(task));
  lock.unlock();
  changed_.notify_all();
}

void OutputThread::finish() {
  if (!thread_.joinable()) return;
  waitForAll();
  std::lock_guard<std::mutex> lock(mutex_);
  if (failure_) std::rethrow_exception(failure_);
}

void OutputThread::waitForAll() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return tasks_.empty() && !busy_; });
}

void OutputThread::work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !tasks_.empty() || stopping_; });
    if (tasks_.empty()) return;
    Task task = std::move(tasks_.front());
    tasks_.pop_front();
    // After a failure the task is dropped: a call never made.
    if (!failure_) {
      busy_ = true;
      lock.unlock();
      std::exception_ptr failure;
      try {
        task.action();
      } catch (...) {
        failure = std::current_exception();
      }
      task.action = nullptr;
      lock.lock();
      busy_ = false;
      if (failure) failure_ = failure;
    }
    if (task.buffer != nullptr) free_.push_back(task.buffer);
    changed_.notify_all();
  }
}

}  // namespace hpgl::plotpic
