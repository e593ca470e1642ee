// vectrim's run from start to end: banner, command line, reading,
// counts, orientation, double lines, the per-pen passes, totals and time.
// Every failure after the command line ends the run through the error
// handler.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/console.h"
#include "vectrim/optimizer_options.h"
#include "vectrim/output_target.h"

namespace hpgl::vectrim {

// Returns the exit status: 0 after a normal end (and --help, --version), 2
// when the command line ends the run, 1 after a failure. `readKey` answers
// the overwrite question: a key code, or -1 at end of input.
int runVectrim(const std::vector<std::string>& words, Console& console, const std::function<int()>& readKey);

// The run after the input has been read into memory, up to and including the
// line of lines deleted or connected: creates the output, reads, reports the
// counts, optimises and appends the passes. Failures propagate as
// hpgl::Failure (std::bad_alloc for memory).
void optimizePlot(std::string_view input, const OptimizerOptions& options, const OutputTarget& output,
                  Console& console);

}  // namespace hpgl::vectrim
