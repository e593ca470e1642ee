// Runs a program for the end-to-end tests: see run_program.h.
#include "tests/run_program.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace hpgl::testing {

// Runs the programs under test as child processes for the end-to-end tests. The child sends
// standard output and error into one pipe, so the caller sees them in the order they were written;
// the caller drains the pipe, closes it and then collects the exit status. The helpers beside it
// create scratch folders and move whole files as raw bytes, and throw when that fails.
int startProgram(const std::string& program, const std::vector<std::string>& arguments,
                 const std::string& workDir, const std::string& inputFile, int* outputFd) {
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe");
  pid_t pid = fork();
  if (pid == 0) {
    // Opened before chdir, so a relative inputFile counts from the caller's folder, not from
    // workDir.
    int in = open(inputFile.c_str(), O_RDONLY);
    dup2(in, 0);
    dup2(out[1], 1);
    dup2(out[1], 2);
    close(out[0]);
    if (chdir(workDir.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  // With this copy of the writing end left open, the caller's read would never reach the end of
  // the output.
  close(out[1]);
  *outputFd = out[0];
  return pid;
}

ProgramResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& workDir, const std::string& standardInput) {
  std::string inputPath = makeScratchDir() + "/stdin";
  writeFile(inputPath, standardInput);
  int output = -1;
  pid_t pid = startProgram(program, arguments, workDir, inputPath, &output);
  ProgramResult result{"", -1};
  char buffer[65536];
  ssize_t got;
  while ((got = read(output, buffer, sizeof buffer)) > 0) result.console.append(buffer, static_cast<size_t>(got));
  close(output);
  int status = 0;
  // Waiting comes after the pipe is drained: a child that filled it would otherwise block while
  // writing and not end.
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  return result;
}

std::string makeScratchDir() {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/hpgltest-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
  return pattern;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace hpgl::testing
