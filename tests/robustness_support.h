// Helpers of the robustness tests: run a built program with a time limit
// and measure its peak memory, and count what the programs wrote. A program
// that does not end in time is killed and reported as such, so a hang
// fails its test instead of stalling the suite.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "tests/run_program.h"

namespace hpgl::testing {

inline const std::string kVectrimProgram = VECTRIM_PATH;
inline const std::string kPlotpicProgram = PLOTPIC_PATH;

// The sanitizers slow the programs down by up to twenty times and map far
// more memory; limits are scaled by these factors.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr double kTimeFactor = 20;
inline constexpr bool kSanitized = true;
#else
inline constexpr double kTimeFactor = 1;
inline constexpr bool kSanitized = false;
#endif

struct LimitedResult {
  std::string console;
  int exitStatus = -1;   // -1 when killed or ended by a signal
  int signal = 0;        // the signal that ended it, 0 if none
  bool timedOut = false;
  double seconds = 0;
  long peakKilobytes = 0;
};

inline double nowSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Runs `program` in `workDir` with standard input from `inputFile`
// (/dev/null by default), killing it after `seconds` (scaled for the
// sanitizers).
inline LimitedResult runLimited(const std::string& program, const std::vector<std::string>& arguments,
                                const std::string& workDir, double seconds,
                                const std::string& inputFile = "/dev/null") {
  LimitedResult result;
  double start = nowSeconds();
  int output = -1;
  pid_t pid = startProgram(program, arguments, workDir, inputFile, &output);
  double deadline = start + seconds * kTimeFactor;
  char buffer[65536];
  for (;;) {
    double left = deadline - nowSeconds();
    if (left <= 0) {
      result.timedOut = true;
      kill(pid, SIGKILL);
      break;
    }
    pollfd p{output, POLLIN, 0};
    int ready = poll(&p, 1, static_cast<int>(std::min(left, 1.0) * 1000) + 1);
    if (ready <= 0) continue;
    ssize_t got = read(output, buffer, sizeof buffer);
    if (got <= 0) break;
    result.console.append(buffer, static_cast<std::size_t>(got));
  }
  close(output);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  result.seconds = nowSeconds() - start;
  result.peakKilobytes = usage.ru_maxrss;
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

inline std::size_t countOccurrences(std::string_view text, std::string_view what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + what.size())) {
    ++count;
  }
  return count;
}

// The lines of a file, without their CR LF.
inline std::vector<std::string> fileLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

}  // namespace hpgl::testing
