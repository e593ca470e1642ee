// Runs a built program for the end-to-end tests: arguments, a working folder
// and the text on its standard input; collects its console output and exit
// status.
#pragma once

#include <string>
#include <vector>

namespace hpgl::testing {

struct ProgramResult {
  std::string console;  // standard output and standard error, interleaved
  int exitStatus;       // -1 when the program did not end normally
};

ProgramResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& workDir, const std::string& standardInput = "");

// Starts `program` in `workDir` with standard input from `inputFile` and
// standard output and error into a pipe; returns the child's pid and sets
// *outputFd to the pipe's reading end.
int startProgram(const std::string& program, const std::vector<std::string>& arguments,
                 const std::string& workDir, const std::string& inputFile, int* outputFd);

// A fresh, empty scratch folder under the system's temporary folder.
std::string makeScratchDir();

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& content);

// Replaces every "@" by the scratch folder.
inline std::string expandDir(std::string text, const std::string& dir) {
  for (std::size_t at = 0; (at = text.find('@', at)) != std::string::npos; at += dir.size()) text.replace(at, 1, dir);
  return text;
}

}  // namespace hpgl::testing
