// Faults around the files and the terminal: a full disk, an output that
// cannot be created, an input that cannot be read, a refused overwrite, the
// same file as input and output, and an interrupt during the overwrite
// question. Each ends through its message and exit status, and no file the
// user did not agree to lose is touched.
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/robustness_support.h"
#include "tests/run_program.h"

namespace hpgl::testing {
namespace {

const std::string kSmallPlot = "IN;SP1;PU0,0;PD100,0,100,100;SP2;PD0,100;LBabc\x03";

std::string manyLines(int count) {
  std::string input = "IN;SP1;PU0,0;";
  for (int i = 0; i < count; ++i) {
    input += "LBlabel" + std::to_string(i) + "\x03PD" + std::to_string(i * 7 % 1000) + "," + std::to_string(i) + ";";
  }
  return input;
}

struct Program {
  const char* name;
  const std::string& path;
  std::string diskFull;     // console text of a full disk
  std::string errorNumber;  // the "Error No." line, with %d for the number
};

std::vector<Program> programs() {
  return {
      {"vectrim", kVectrimProgram, " FATAL ERROR \n Disk full\n", " FATAL ERROR \nError No. %d occured\n"},
      {"plotpic", kPlotpicProgram, "\nDisk full\nDelete some stuff and try again\n", "\nError No. %d  occured\n"},
  };
}

std::string errorLine(const Program& program, int number) {
  std::string text = program.errorNumber;
  return text.replace(text.find("%d"), 2, std::to_string(number));
}

TEST(RobustnessFaults, FullDiskGivesDiskFull) {
  // A small output fails when the file is closed, a large one while it is
  // being written; both are the same failure.
  for (const std::string& input : {kSmallPlot, manyLines(20000)}) {
    for (const Program& program : programs()) {
      SCOPED_TRACE(std::string(program.name) + " on " + std::to_string(input.size()) + " bytes");
      std::string dir = makeScratchDir();
      writeFile(dir + "/in.plt", input);
      LimitedResult r = runLimited(program.path, {"in.plt", "/dev/full"}, dir, 20);
      EXPECT_EQ(r.exitStatus, 1) << r.console;
      EXPECT_TRUE(r.console.ends_with(program.diskFull)) << r.console;
      std::filesystem::remove_all(dir);
    }
  }
}

TEST(RobustnessFaults, OutputThatCannotBeCreatedGivesItsErrno) {
  struct Case {
    const char* output;
    int number;
  };
  for (const Case& c : {Case{"missing/out.plt", 2}, Case{"folder", 21}, Case{"folder/", 21}}) {
    for (const Program& program : programs()) {
      SCOPED_TRACE(std::string(program.name) + " " + c.output);
      std::string dir = makeScratchDir();
      writeFile(dir + "/in.plt", kSmallPlot);
      std::filesystem::create_directory(dir + "/folder");
      LimitedResult r = runLimited(program.path, {"in.plt", c.output}, dir, 10);
      EXPECT_EQ(r.exitStatus, 1) << r.console;
      EXPECT_TRUE(r.console.ends_with(errorLine(program, c.number))) << r.console;
      EXPECT_TRUE(std::filesystem::is_empty(dir + "/folder"));
      std::filesystem::remove_all(dir);
    }
  }
}

// Access rights do not hold for root, so as root the programs run as the
// user nobody for this test.
std::vector<std::string> asUnprivileged(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<std::string> words;
  if (geteuid() == 0) words = {"--reuid=nobody", "--regid=nogroup", "--clear-groups", program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  return words;
}

TEST(RobustnessFaults, AccessDeniedGivesErrno13) {
  if (geteuid() == 0 && access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "root without setpriv";
  for (const Program& program : programs()) {
    SCOPED_TRACE(program.name);
    std::string dir = makeScratchDir();
    chmod(dir.c_str(), 0777);
    writeFile(dir + "/in.plt", kSmallPlot);
    writeFile(dir + "/locked.plt", kSmallPlot);
    chmod((dir + "/locked.plt").c_str(), 0);
    std::filesystem::create_directory(dir + "/readonly");
    chmod((dir + "/readonly").c_str(), 0555);
    const std::string runner = geteuid() == 0 ? "/usr/bin/setpriv" : program.path;

    // An input that exists but cannot be read.
    LimitedResult r = runLimited(runner, asUnprivileged(program.path, {"locked.plt", "out.plt"}), dir, 10);
    EXPECT_EQ(r.exitStatus, 1) << r.console;
    EXPECT_TRUE(r.console.ends_with(errorLine(program, 13))) << r.console;
    EXPECT_FALSE(std::filesystem::exists(dir + "/out.plt"));

    // An output in a folder that cannot be written.
    r = runLimited(runner, asUnprivileged(program.path, {"in.plt", "readonly/out.plt"}), dir, 10);
    EXPECT_EQ(r.exitStatus, 1) << r.console;
    EXPECT_TRUE(r.console.ends_with(errorLine(program, 13))) << r.console;
    std::filesystem::remove_all(dir);
  }
}

// An existing output with bytes that no program writes (NUL, CR alone,
// high bytes), so that any change shows.
const std::string kPrecious = std::string("keep\0me\r\xff\x80 intact\n", 18) + std::string(70000, 'x');

TEST(RobustnessFaults, RefusedOverwriteLeavesTheFileByteForByte) {
  for (const Program& program : programs()) {
    for (const char* answer : {"n", "N", "\n", " ", ""}) {
      SCOPED_TRACE(std::string(program.name) + " answer '" + answer + "'");
      std::string dir = makeScratchDir();
      writeFile(dir + "/in.plt", kSmallPlot);
      writeFile(dir + "/out.plt", kPrecious);
      writeFile(dir + "/answer", answer);
      LimitedResult r = runLimited(program.path, {"in.plt", "out.plt", "/D"}, dir, 10, dir + "/answer");
      EXPECT_EQ(r.exitStatus, 2) << r.console;
      EXPECT_NE(r.console.find(" Overwrite out.plt ? (Y/N) "), std::string::npos) << r.console;
      EXPECT_EQ(readFile(dir + "/out.plt"), kPrecious);
      EXPECT_EQ(readFile(dir + "/in.plt"), kSmallPlot);
      std::filesystem::remove_all(dir);
    }
  }
}

TEST(RobustnessFaults, SameFileAsInputAndOutputIsRefused) {
  for (const Program& program : programs()) {
    std::string dir = makeScratchDir();
    writeFile(dir + "/in.plt", kSmallPlot);
    std::filesystem::create_directory(dir + "/sub");
    std::filesystem::create_hard_link(dir + "/in.plt", dir + "/hard.plt");
    std::filesystem::create_symlink(dir + "/in.plt", dir + "/soft.plt");
    for (const std::string& output :
         std::vector<std::string>{"in.plt", "./in.plt", "sub/../in.plt", dir + "/in.plt", "hard.plt", "soft.plt"}) {
      SCOPED_TRACE(std::string(program.name) + " " + output);
      // "y" would allow an overwrite: the refusal must come before the question.
      writeFile(dir + "/answer", "y");
      LimitedResult r = runLimited(program.path, {"in.plt", output}, dir, 10, dir + "/answer");
      EXPECT_EQ(r.exitStatus, 2) << r.console;
      EXPECT_NE(r.console.find(" Input and output are the same file \n"), std::string::npos) << r.console;
      EXPECT_EQ(r.console.find("Overwrite"), std::string::npos) << r.console;
      EXPECT_EQ(readFile(dir + "/in.plt"), kSmallPlot);
    }
    std::filesystem::remove_all(dir);
  }
}

// The program on a pseudo-terminal, stopped while it waits for the
// overwrite answer: by the interrupt key, by signals, or by the answer "n".
// Afterwards the terminal must be as it was (echo and line editing on).
TEST(RobustnessFaults, InterruptDuringOverwriteQuestionRestoresTheTerminal) {
  struct Stop {
    const char* name;
    int signal;       // sent with kill, or 0
    const char* key;  // typed on the terminal, or null
  };
  const Stop stops[] = {{"Ctrl-C", 0, "\x03"},        {"SIGINT", SIGINT, nullptr}, {"SIGTERM", SIGTERM, nullptr},
                        {"SIGHUP", SIGHUP, nullptr}, {"Ctrl-\\", 0, "\x1c"},     {"answer n", 0, "n"}};
  for (const Program& program : programs()) {
    for (const Stop& stop : stops) {
      SCOPED_TRACE(std::string(program.name) + " " + stop.name);
      std::string dir = makeScratchDir();
      writeFile(dir + "/in.plt", kSmallPlot);
      writeFile(dir + "/out.plt", kPrecious);

      int master = -1, slave = -1;
      ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
      termios before{};
      ASSERT_EQ(tcgetattr(slave, &before), 0);
      ASSERT_TRUE(before.c_lflag & ECHO);
      ASSERT_TRUE(before.c_lflag & ICANON);
      pid_t pid = fork();
      if (pid == 0) {
        close(master);
        if (login_tty(slave) != 0) _exit(126);
        if (chdir(dir.c_str()) != 0) _exit(126);
        execl(program.path.c_str(), program.path.c_str(), "in.plt", "out.plt", static_cast<char*>(nullptr));
        _exit(127);
      }
      // Read the console until the question has been asked.
      std::string console;
      double deadline = nowSeconds() + 10 * kTimeFactor;
      while (console.find("(Y/N) ") == std::string::npos && nowSeconds() < deadline) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
          char buffer[4096];
          ssize_t got = read(master, buffer, sizeof buffer);
          if (got <= 0) break;
          console.append(buffer, static_cast<std::size_t>(got));
        }
      }
      ASSERT_NE(console.find(" Overwrite out.plt ? (Y/N) "), std::string::npos) << console;
      // The key is read without echo; wait until the program has switched
      // the terminal (it does so right after printing the question).
      termios during{};
      tcgetattr(slave, &during);
      while ((during.c_lflag & ECHO) && nowSeconds() < deadline) {
        usleep(10000);
        tcgetattr(slave, &during);
      }
      EXPECT_FALSE(during.c_lflag & ECHO);
      EXPECT_FALSE(during.c_lflag & ICANON);
      if (stop.key) {
        ASSERT_EQ(write(master, stop.key, 1), 1);
      } else {
        kill(pid, stop.signal);
      }
      int status = 0;
      while (waitpid(pid, &status, WNOHANG) == 0 && nowSeconds() < deadline) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 50) > 0) {
          char buffer[4096];
          if (read(master, buffer, sizeof buffer) <= 0) usleep(10000);
        }
      }
      if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        ADD_FAILURE() << "the program did not end";
      }
      EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0));
      termios after{};
      ASSERT_EQ(tcgetattr(slave, &after), 0);
      EXPECT_EQ(after.c_lflag, before.c_lflag);
      EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
      EXPECT_EQ(after.c_cc[VTIME], before.c_cc[VTIME]);
      EXPECT_EQ(readFile(dir + "/out.plt"), kPrecious);
      close(master);
      close(slave);
      std::filesystem::remove_all(dir);
    }
  }
}

}  // namespace
}  // namespace hpgl::testing
