// The tally of ignored commands: see ignored_commands.h.
#include "hpgl/ignored_commands.h"

#include "hpgl/command_set.h"

namespace hpgl {

void IgnoredCommands::note(std::uint16_t pair, std::size_t secondLetterOffset) {
  if (!isHpglCommand(pair)) return;
  // The first letter of this pair is the second one of the last counted
  // command.
  if (lastSecondLetter_ != SIZE_MAX && secondLetterOffset == lastSecondLetter_ + 1) return;
  ++counts_[pair];
  lastSecondLetter_ = secondLetterOffset;
}

std::string IgnoredCommands::consoleLine() const {
  if (counts_.empty()) return std::string();
  std::string line = " Ignored commands: ";
  const char* separator = "";
  for (const auto& [pair, count] : counts_) {
    line += separator;
    line += static_cast<char>(pair >> 8);
    line += static_cast<char>(pair & 0xff);
    line += ' ';
    line += std::to_string(count);
    separator = ", ";
  }
  return line;
}

}  // namespace hpgl
