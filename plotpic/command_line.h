// plotpic's command line: the file checks, the output name (given or
// derived from the input name), the overwrite question and the options
// /L /I /R /R+ /R- /Wx /Hx /Ux /Px.x.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/command_checks.h"
#include "common/console.h"
#include "plotpic/converter_settings.h"

namespace hpgl::plotpic {

// Fills `settings` (defaults first, then the options found) from the words of
// the command line, printing every message before it returns. `readKey`
// answers the overwrite question: a key code, or -1 at end of input.
CommandLineResult parseCommandLine(const std::vector<std::string>& words, ConverterSettings& settings,
                                            Console& console, const std::function<int()>& readKey);

// The output name made from the input name: the last path component up to
// and including its first "." (not a leading one), or the whole name and
// ".", then "PIC", or "pic" when the name holds a lower-case letter.
std::string derivedOutputName(const std::string& inputName);

void printUsage(Console& console);
// --help: the usage text, then the options added since (/T).
void printHelp(Console& console);

}  // namespace hpgl::plotpic
