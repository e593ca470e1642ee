// Helpers of the plotpic end-to-end tests: the program, its fixtures, the
// banner, and the output file with its date and time masked.
#pragma once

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
  const std::string prefix = "%Output produced by Plotpic 1.20a on ";
  const std::string form = "00-00-0000, 00:00:00\r\n";
  bool matches = picture.compare(0, prefix.size(), prefix) == 0 && picture.size() >= prefix.size() + form.size();
  for (std::size_t i = 0; matches && i < form.size(); ++i) {
    char c = picture[prefix.size() + i];
    matches = form[i] == '0' ? c >= '0' && c <= '9' : c == form[i];
  }
  if (!matches) return "(no header) " + picture;
  return prefix + "MM-DD-YYYY, HH:MM:SS\r\n" + picture.substr(prefix.size() + form.size());
}

}  // namespace hpgl::testing
