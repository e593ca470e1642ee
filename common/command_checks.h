// Steps that both command lines share: their result, --help / --version as
// the first word, the usage text and the input check, and the check of an
// output file that exists already (refused when it is the input itself, else
// the overwrite question).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/console.h"

namespace hpgl {

// Whether the run goes on; when it does not, the program's exit status:
// 0 after --help or --version, 2 when a check ends the run.
struct CommandLineResult {
  bool goOn;
  int exitStatus;
};

inline constexpr int kEndedByCommandLine = 2;

// The checks that open both command lines, in this order: "--help" or "-h"
// (in any letter case) as the first word prints the usage text and ends the
// run with status 0, "--version" ends it at once with 0; no word, or a first
// word that is an option, prints the usage text; an input (word 1) that is no
// ordinary file prints "<name> not found ". Those two end the run with
// status 2. Returns the exit status when the run ends, nothing when it goes
// on. `printHelp`, when given, prints the help instead of the usage text
// (the usage text and lines after it).
std::optional<int> openingChecks(const std::vector<std::string>& words, Console& console,
                                 const std::function<void(Console&)>& printUsage,
                                 const std::function<void(Console&)>& printHelp = nullptr);

// True when the run may write `output`: it does not exist, or the user
// answered y or Y to " Overwrite <name> ? (Y/N) ". An output that is the
// input itself is refused with " Input and output are the same file ":
// creating it would empty the drawing before it is read.
bool outputMayBeWritten(const std::string& input, const std::string& output, Console& console,
                        const std::function<int()>& readKey);

}  // namespace hpgl
