// Steps that both command lines share: --help / --version as the first word,
// and the check of an output file that exists already (refused when it is
// the input itself, else the overwrite question).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/console.h"

namespace hpgl {

enum class HelpRequest { kNone, kHelp, kVersion };

// "--help" or "-h" (in any letter case) as the first word asks for the usage
// text, "--version" for the banner alone.
HelpRequest helpRequest(const std::vector<std::string>& words);

// True when the run may write `output`: it does not exist, or the user
// answered y or Y to " Overwrite <name> ? (Y/N) ". An output that is the
// input itself is refused with " Input and output are the same file ":
// creating it would empty the drawing before it is read.
bool outputMayBeWritten(const std::string& input, const std::string& output, Console& console,
                        const std::function<int()>& readKey);

}  // namespace hpgl
