// The tally of the commands of a file that a program neither carries out
// nor passes on, for the console line " Ignored commands: EP 191, FP 191".
// Only real HP-GL and HP-GL/2 commands count (command_set.h). The mnemonic
// search goes on from the second letter of a pair that a program ignores,
// so "FPPU" also yields the pair PP: a pair that begins on the second letter
// of a counted command is part of it and does not count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace hpgl {

class IgnoredCommands {
 public:
  // A pair that the program does not carry out; `secondLetterOffset` is
  // where its second letter stands in the input (the scanner's offset() - 1
  // right after the search found it).
  void note(std::uint16_t pair, std::size_t secondLetterOffset);

  bool empty() const { return counts_.empty(); }
  // " Ignored commands: " and each command with its count, alphabetically,
  // separated by ", "; empty when nothing was ignored.
  std::string consoleLine() const;

 private:
  std::map<std::uint16_t, std::int64_t> counts_;
  // The second letter of the last counted command; none before the first.
  std::size_t lastSecondLetter_ = SIZE_MAX;
};

}  // namespace hpgl
