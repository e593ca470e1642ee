// Steps shared by both command lines: see command_checks.h.
#include "common/command_checks.h"

#include "common/platform.h"

namespace hpgl {

HelpRequest helpRequest(const std::vector<std::string>& words) {
  if (words.empty()) return HelpRequest::kNone;
  std::string first = capitals(words[0]);
  if (first == "--HELP" || first == "-H") return HelpRequest::kHelp;
  if (first == "--VERSION") return HelpRequest::kVersion;
  return HelpRequest::kNone;
}

bool outputMayBeWritten(const std::string& input, const std::string& output, Console& console,
                        const std::function<int()>& readKey) {
  if (!fileExists(output)) return true;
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
  return key == 'Y' || key == 'y';
}

}  // namespace hpgl
