// vectrim's command line: see command_line.h.
#include "vectrim/command_line.h"

#include <string_view>

#include "common/command_checks.h"
#include "common/platform.h"
#include "common/rounding.h"
#include "hpgl/number_conversion.h"

namespace hpgl::vectrim {
namespace {

// Only the first two characters of an option word count ("/DOUBLE" is /D);
// /M takes the rest of the word as its value.
void applyOption(const std::string& word, OptimizerOptions& options, Console& console) {
  // The capitalised copy lets one set of case labels serve both spellings of a letter, and the
  // unknown option message shows this copy, not the word as typed.
  std::string option = capitals(word);
  // A word of one character yields '\0', which matches no case and is reported as unknown.
  char letter = option.size() > 1 ? option[1] : '\0';
  switch (letter) {
    case 'D':
      options.eliminateDoubles = true;
      break;
    case 'S':
      options.fastJoining = false;
      break;
    case 'A':
      options.chainOutput = true;
      break;
    case 'N':
      options.noJoining = true;
      break;
    case 'P':
      options.ignorePens = true;
      break;
    case 'O':
      options.travelOrder = true;
      break;
    case 'M':
      // Reaching this case means the word has at least two characters, so substr(2) stays in
      // range: "/M0.05" passes "0.05" on and a bare "/M" passes an empty text.
      options.angleThreshold = toFloat(convertNumberText(std::string_view(option).substr(2)));
      break;
    default:
      console.line(" Unknown Option : " + option);
      break;
  }
}

}  // namespace

// Also handed to openingChecks and called first by printHelp, so a line added here appears in both
// texts.
void printUsage(Console& console) {
  static constexpr const char* kLines[] = {
      " Goal  : Search double lines and connect all lines with the same gradient",
      "",
      " Usage : Vectrim input output [options]",
      " input : name of HPGL file",
      " output: output file",
      " Valid Options:",
      "   /D  : Double Lines are eliminated",
      "   /S  : Use slow (but secure) algorithm for connecting lines",
      "   /P  : Connect without taking care about different Pens",
      "   /Mxx: Minimum difference for lines of the same gradient in degree",
      "         xx is any value. Default: 0.01 Degree",
      "   /N  : Do not connect lines with same gradient",
      "   /A  : Write output as a single line",
      "",
  };
  for (const char* line : kLines) console.line(line);
}

void printHelp(Console& console) {
  printUsage(console);
  console.line("   /O  : Order each pen's lines to save pen-up travel and lifts,");
  console.line("         lines that meet written as one polyline; works with all options");
  console.lineBreak();
}

CommandLineResult parseCommandLine(const std::vector<std::string>& words, OptimizerOptions& options,
                                   FileNames& names, Console& console, const std::function<int()>& readKey) {
  // Both are reset before any check, so an early return leaves default options and only the names
  // read so far.
  options = OptimizerOptions{};
  names = FileNames{};
  // A value here ends the run with that exit code. The read of words[0] below has no size check
  // and relies on this call having ended the run for an empty list.
  if (std::optional<int> ended = openingChecks(words, console, printUsage, printHelp)) return {false, *ended};
  names.input = words[0];

  // In "in.plt /D" the second word is an option, so it counts as a missing output name, not as a
  // file called "/D".
  if (words.size() < 2 || isOptionWord(words[1])) {
    console.line(" No file for output specified ");
    return {false, kEndedByCommandLine};
  }
  names.output = words[1];

  if (!outputMayBeWritten(names.input, names.output, console, readKey)) return {false, kEndedByCommandLine};

  // Last word first, so that of two options with the same letter the one
  // standing first on the command line holds. Other words are ignored.
  for (std::size_t i = words.size(); i-- > 2;) {
    // With four words, i is 3 and then 2; with two words the body never runs. For "/M0.05 /M0.1",
    // 0.1 is set first and then overwritten by 0.05.
    if (isOptionWord(words[i])) applyOption(words[i], options, console);
  }
  return {true, 0};
}

}  // namespace hpgl::vectrim
