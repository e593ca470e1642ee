// plotpic's command line: see command_line.h.
#include "plotpic/command_line.h"

#include <algorithm>
#include <string_view>

#include "common/command_checks.h"
#include "common/platform.h"
#include "common/rounding.h"
#include "hpgl/number_conversion.h"
#include "hpgl/plotter.h"

namespace hpgl::plotpic {
namespace {

// Fills the settings from the command line's words. parseCommandLine resets the settings, lets
// openingChecks end the run early, settles both file names, has the output confirmed, and only
// then hands the option words to applyOption, which changes settings or reports the word. The
// names come first because the option loop compares words with the output name. Numeric arguments
// all pass through optionValue, so /W, /H, /U and the /P groups are read alike.
float optionValue(std::string_view argument) { return toFloat(convertNumberText(argument)); }

// /P: groups of three characters set pens 1 to 6 in turn; a short last group
// counts with what it has.
void setPenThicknesses(std::string_view argument, ConverterSettings& settings) {
  for (std::size_t pen = 1; pen <= kPenCount; ++pen) {
    std::size_t start = (pen - 1) * 3;
    if (start >= argument.size()) break;
    settings.penThickness[pen] = optionValue(argument.substr(start, 3));
  }
}

void applyOption(const std::string& word, ConverterSettings& settings, Console& console) {
  std::string option = capitals(word);
  char letter = option.size() > 1 ? option[1] : '\0';
  // A view into the local copy, so it is valid only inside this function. Words of one or two
  // characters give an empty argument.
  std::string_view argument = option.size() > 2 ? std::string_view(option).substr(2) : std::string_view();
  switch (letter) {
    case 'L':
      settings.oldFontNames = true;
      break;
    case 'I':
      settings.useScalingPoints = true;
      break;
    case 'R':
      // Only an argument of exactly "-" turns the other way; "/R--" counts as 1.
      settings.rotation = argument == "-" ? -1 : 1;
      break;
    case 'T':
      settings.turnLabels = true;
      break;
    case 'W':
      settings.pictureWidth = optionValue(argument);
      break;
    case 'H':
      settings.pictureHeight = optionValue(argument);
      break;
    case 'U':
      settings.unitLength = optionValue(argument);
      break;
    case 'P':
      setPenThicknesses(argument, settings);
      break;
    default:
      console.line(" Unknown Option: " + option);
      break;
  }
}

}  // namespace

void printUsage(Console& console) {
  static constexpr const char* kLines[] = {
      " Usage : Plotpic input [output] [options]",
      " input : name of HPGL file",
      " output: output file (optional)",
      " Valid Options (Arguments must follow without blank):",
      "   /L   : Use LaTeX 2.09 - compatbile Fontnames",
      "   /I   : Recognize scaling points (for scaled output)",
      "   /R   : Rotate output (/R or /R+: +90 deg; /R- : -90 deg)",
      "   /W   : width of picture [mm]. Default: 135mm",
      "   /H   : height of picture [mm]. Default: 135mm",
      "   /U   : Unitlength [mm]. Default: 1mm",
      "   /Px.x: linethickness [pt] of the pens (maximum 6 pens)",
      "          The input /P0.51.00.8 sets the pens 1-3 to",
      "          0.5pt (pen 1), 1.0pt (pen 2), 0.8pt (pen 3)",
      "",
  };
  for (const char* line : kLines) console.line(line);
}

void printHelp(Console& console) {
  printUsage(console);
  // Options that came after the usage text, which stays as it is.
  console.line("   /T   : Turn labels to their angle (\\rotatebox of graphicx)");
  console.line("");
}

std::string derivedOutputName(const std::string& inputName) {
  // Looking after the last "/" keeps dots in directory names out: in "dir.v2/x" the component
  // starts at 7, no dot is found there, and ".pic" is appended.
  std::size_t componentStart = inputName.rfind('/');
  componentStart = componentStart == std::string::npos ? 0 : componentStart + 1;
  // A "." that begins the component (a hidden file's name) does not count.
  std::size_t dot = componentStart + 1 < inputName.size() ? inputName.find('.', componentStart + 1) : std::string::npos;
  // The whole path is examined, directories included, so "plots/DRAW.PLT" becomes
  // "plots/DRAW.pic".
  bool lowerCase = std::any_of(inputName.begin(), inputName.end(), [](char c) { return c >= 'a' && c <= 'z'; });
  std::string extension = lowerCase ? "pic" : "PIC";
  if (dot == std::string::npos) return inputName + "." + extension;
  return inputName.substr(0, dot + 1) + extension;
}

CommandLineResult parseCommandLine(const std::vector<std::string>& words, ConverterSettings& settings,
                                            Console& console, const std::function<int()>& readKey) {
  // An object used for a second parse keeps nothing from the first.
  settings = ConverterSettings{};
  if (std::optional<int> ended = openingChecks(words, console, printUsage, printHelp)) return {false, *ended};
  settings.inputName = words[0];

  // Only the second word can name the output; in "in.plt /L out.pic" the name is derived instead.
  if (words.size() > 1 && !isOptionWord(words[1])) {
    settings.outputName = words[1];
  } else {
    settings.outputName = derivedOutputName(settings.inputName);
  }

  if (!outputMayBeWritten(settings.inputName, settings.outputName, console, readKey)) {
    return {false, kEndedByCommandLine};
  }

  // Last word first, so that of two options with the same letter the one
  // standing first on the command line holds.
  for (std::size_t i = words.size(); i-- > 1;) {
    // The index runs from the last word down to 1, leaving out the input name. With "/W100 /W50"
    // the width is first 50, then 100.
    const std::string& word = words[i];
    if (isOptionWord(word)) {
      applyOption(word, settings, console);
    } else if (word != settings.outputName) {
      // Words equal to the output name are passed over silently, which covers the name given as
      // second word.
      console.line(" Unknown Option: " + capitals(word));
    }
  }
  return {true, 0};
}

}  // namespace hpgl::plotpic
