// Steps shared by both command lines: see command_checks.h.
#include "common/command_checks.h"

#include "common/platform.h"

namespace hpgl {

std::optional<int> openingChecks(const std::vector<std::string>& words, Console& console,
                                 const std::function<void(Console&)>& printUsage,
                                 const std::function<void(Console&)>& printHelp) {
  if (!words.empty()) {
    // Only this copy is changed, so "--Help" matches while words[0] keeps its spelling for the
    // file check below.
    std::string first = capitals(words[0]);
    if (first == "--HELP" || first == "-H") {
      (printHelp ? printHelp : printUsage)(console);
      return 0;
    }
    if (first == "--VERSION") return 0;
  }
  // The empty test guards words[0]; past this block a first word is sure to exist.
  if (words.empty() || isOptionWord(words[0])) {
    printUsage(console);
    return kEndedByCommandLine;
  }
  if (!fileExists(words[0])) {
    console.line(words[0] + " not found ");
    return kEndedByCommandLine;
  }
  return std::nullopt;
}

bool outputMayBeWritten(const std::string& input, const std::string& output, Console& console,
                        const std::function<int()>& readKey) {
  if (!fileExists(output)) return true;
  // Tested before the question, so that a Y cannot let the run empty its own input.
  if (sameFile(input, output)) {
    console.line(" Input and output are the same file ");
    return false;
  }
  console.text(" Overwrite " + output + " ? (Y/N) ");
  int key = readKey();
  // Control keys (Enter, Escape) would break the console line; they answer
  // no without being shown.
  if (key >= 32 && key < 127) console.text(std::string(1, static_cast<char>(key)));
  console.lineBreak();
  // Any other key means no, also a negative value from readKey, which the range test above keeps
  // off the console.
  return key == 'Y' || key == 'y';
}

}  // namespace hpgl
