// The picture writer's second thread: it carries out the file writes (and
// the progress dots between them) in the order they were handed over, while
// the writer makes the next piece of text in another buffer, so that making
// the text and the kernel's copying of it overlap. Without the thread (small
// pictures, or no thread or buffers to be had) there is one buffer and
// every task is carried out at once, as a plain call.
//
// A task that fails ends the series: later tasks are dropped, as the calls
// after a failing one would never have been made, and the failure is raised
// in the writer's thread by the next run or write, or by finish.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "common/platform.h"

namespace hpgl::plotpic {

// Its data has cache lines of its own: the writer's variables beside it
// would be claimed back and forth between the two cores.
class alignas(64) OutputThread {
 public:
  OutputThread(bool threaded, std::size_t bufferSize);
  // Waits for the handed-over tasks; a failure among them is not raised
  // (the writer is ending through a failure of its own).
  ~OutputThread();
  OutputThread(const OutputThread&) = delete;
  OutputThread& operator=(const OutputThread&) = delete;

  bool threaded() const { return thread_.joinable(); }

  // A buffer to fill; waits while all are being written.
  char* buffer();
  // Hands over the first `size` bytes of a buffer from buffer() to be
  // written to `out`; the buffer is free again once they are.
  void write(OutputFile& out, char* buffer, std::size_t size);
  // Hands over a task.
  void run(std::function<void()> task);
  // Waits for every task; raises the failure of one that failed.
  void finish();

 private:
  struct Task {
    std::function<void()> action;
    char* buffer = nullptr;  // returned to the free ones after the action
  };
  void hand(Task task);
  void work();
  void waitForAll();

  std::vector<std::unique_ptr<char[]>> buffers_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<char*> free_;
  std::deque<Task> tasks_;
  bool busy_ = false;
  bool stopping_ = false;
  std::exception_ptr failure_;
  std::thread thread_;
};

}  // namespace hpgl::plotpic
