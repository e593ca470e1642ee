// End-to-end tests of vectrim under limits of the system: an output that
// meets the file-size limit of the process is a failing file operation like
// any other, reported by the error handler with its errno value; memory
// that runs out under an address-space limit is the out-of-memory failure.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "tests/vectrim_test_support.h"

namespace hpgl::testing {
namespace {

struct Ended {
  std::string console;
  int exitStatus = -1;  // -1 when ended by a signal
  int signal = 0;
};

// Runs vectrim in `dir` with the limit `resource` of its process set to
// `bytes`, standard input from /dev/null.
Ended runWithLimit(const std::vector<std::string>& arguments, const std::string& dir, int resource, rlim_t bytes) {
  int out[2];
  Ended ended;
  if (pipe(out) != 0) return ended;
  pid_t pid = fork();
  if (pid == 0) {
    rlimit limit{bytes, bytes};
    setrlimit(resource, &limit);
    int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(out[1], 1);
    dup2(out[1], 2);
    close(out[0]);
    if (chdir(dir.c_str()) != 0) _exit(126);
    std::vector<char*> argv{const_cast<char*>(kVectrim.c_str())};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(kVectrim.c_str(), argv.data());
    _exit(127);
  }
  close(out[1]);
  char buffer[4096];
  for (;;) {
    ssize_t got = read(out[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    ended.console.append(buffer, static_cast<std::size_t>(got));
  }
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) ended.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) ended.signal = WTERMSIG(status);
  return ended;
}

TEST(VectrimLimits, FileSizeLimitIsAFailingWrite) {
  std::string dir = makeScratchDir();
  std::string input = "PU0,0;PD";
  for (int i = 1; i < 3000; ++i) input += std::to_string(i) + "," + std::to_string(i % 7) + ",";
  writeFile(dir + "/in.plt", input + "0,0;");
  Ended r = runWithLimit({"in.plt", "out.plt", "/N"}, dir, RLIMIT_FSIZE, 4096);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_TRUE(r.console.ends_with("\nWriting output\n\n FATAL ERROR \nError No. 27 occured\n")) << r.console;
  // What could be written stays.
  EXPECT_EQ(readFile(dir + "/out.plt").substr(0, 15), "IN;SP1;\r\nSP1;\r\n");
  std::filesystem::remove_all(dir);
}

// Two million lines need some 40 MB for the table and more for the work
// lists; under a 48 MB address space memory runs out somewhere on the way
// (reading, growing the table or a pass's lists), and wherever it does the
// run ends through the error handler instead of a crash.
TEST(VectrimLimits, MemoryThatRunsOutEndsTheRunWithItsMessage) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs far more address space than the limit";
#endif
  std::string dir = makeScratchDir();
  std::string input = "PU0,0;PD";
  for (int i = 0; i < 1000000; ++i) input += "1,1,0,0,";
  writeFile(dir + "/in.plt", input + "1,1;");
  for (const char* mode : {"/N", "/D", "/S", "/A"}) {
    SCOPED_TRACE(mode);
    std::filesystem::remove(dir + "/out.plt");
    Ended r = runWithLimit({"in.plt", "out.plt", mode}, dir, RLIMIT_AS, 48u << 20);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exitStatus, 1) << r.console.substr(0, 300);
    EXPECT_TRUE(r.console.ends_with("\n FATAL ERROR \n Not enough Memory!!\n")) << r.console.substr(r.console.size() - std::min<std::size_t>(r.console.size(), 300));
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace hpgl::testing
