// plotpic's run from start to end: banner, command line, reading,
// quarter turn and scale, writing. Every failure after the command line ends
// the run through the error report.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/console.h"

namespace hpgl::plotpic {

// Returns the exit status: 0 after a normal end (and --help, --version), 2
// when the command line ends the run, 1 after a failure. `readKey` answers
// the overwrite question (see parseCommandLine).
int runPlotpic(const std::vector<std::string>& words, Console& console, const std::function<int()>& readKey);

}  // namespace hpgl::plotpic
