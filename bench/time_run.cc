// The benchmarks' stopwatch: runs a command several times and prints the
// best wall time in seconds and the peak resident set in MB, as
// "SECONDS MB". The time runs from the fork to the command's exit, so that
// it holds no shell or timing program of its own: a run of a few
// milliseconds is measured as that. Standard input and output go to
// /dev/null.
//
//   time_run RUNS [-rm FILE]... -- COMMAND [ARGUMENT]...
//
// Each -rm FILE is removed before every run (the command's outputs).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

double now() {
  struct timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

[[noreturn]] void usage() {
  std::fprintf(stderr, "usage: time_run RUNS [-rm FILE]... -- COMMAND [ARGUMENT]...\n");
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) usage();
  int runs = std::atoi(argv[1]);
  std::vector<std::string> removed;
  int i = 2;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (std::strcmp(argv[i], "-rm") != 0 || i + 1 >= argc) usage();
    removed.emplace_back(argv[++i]);
  }
  if (runs < 1 || i + 1 >= argc) usage();
  char** command = argv + i + 1;

  double best = -1;
  long peakKb = 0;
  for (int run = 0; run < runs; ++run) {
    for (const std::string& name : removed) ::unlink(name.c_str());
    double start = now();
    pid_t pid = ::fork();
    if (pid < 0) {
      std::perror("time_run: fork");
      return 1;
    }
    if (pid == 0) {
      int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execvp(command[0], command);
      ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (::wait4(pid, &status, 0, &usage) < 0) {
      std::perror("time_run: wait4");
      return 1;
    }
    double seconds = now() - start;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
      std::fprintf(stderr, "time_run: cannot run %s\n", command[0]);
      return 1;
    }
    if (best < 0 || seconds < best) best = seconds;
    if (usage.ru_maxrss > peakKb) peakKb = usage.ru_maxrss;
  }
  std::printf("%.4f %.1f\n", best, static_cast<double>(peakKb) / 1024);
  return 0;
}
