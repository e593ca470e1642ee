// Helpers of the plotpic end-to-end tests: the program, its fixtures, the
// banner, and the output file with its date and time masked.
#pragma once

#include <regex>
#include <string>

#include "tests/run_program.h"

namespace hpgl::testing {

inline const std::string kPlotpic = PLOTPIC_PATH;
inline const std::string kPlotpicBanner = "\n Plotpic 1.20a\n\n";

inline std::string plotpicFixture(const std::string& name) {
  return readFile(std::string(FIXTURE_DIR) + "/plotpic/" + name);
}

// The first line's date and time replaced by a fixed text, once it has been
// checked to have the form MM-DD-YYYY, HH:MM:SS.
inline std::string maskedPicture(const std::string& picture) {
  static const std::regex header("^%Output produced by Plotpic 1\\.20a on [0-9]{2}-[0-9]{2}-[0-9]{4}, "
                                 "[0-9]{2}:[0-9]{2}:[0-9]{2}\r\n");
  std::smatch match;
  if (!std::regex_search(picture, match, header)) return "(no header) " + picture;
  return "%Output produced by Plotpic 1.20a on MM-DD-YYYY, HH:MM:SS\r\n" + match.suffix().str();
}

}  // namespace hpgl::testing
