// vectrim's command line: usage text, the file checks, the overwrite
// question and the options /D /S /P /Mxx /N /A /O.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/command_checks.h"
#include "common/console.h"
#include "vectrim/optimizer_options.h"

namespace hpgl::vectrim {

struct FileNames {
  std::string input;
  std::string output;
};

// Fills `options` (defaults first, then the options found) and `names` from
// the words of the command line, printing every message before it returns.
// `readKey` answers the overwrite question: a key code, or -1 at end of input.
CommandLineResult parseCommandLine(const std::vector<std::string>& words, OptimizerOptions& options,
                                   FileNames& names, Console& console, const std::function<int()>& readKey);

void printUsage(Console& console);
// --help: the usage text, then the lines on /O, which the usage text of a
// bad command line leaves out.
void printHelp(Console& console);

}  // namespace hpgl::vectrim
