// Helpers of the vectrim end-to-end tests: the program, its banner, the
// console with the seconds figure masked, and a scratch folder holding
// named files whose contents can be compared afterwards.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/run_program.h"

namespace hpgl::testing {

inline const std::string kVectrim = VECTRIM_PATH;
inline const std::string kVectrimBanner = "\n Vectrim 0.13\n\n";

inline std::string vectrimFixture(const std::string& name) {
  return readFile(std::string(FIXTURE_DIR) + "/vectrim/" + name);
}

// The figure of the " n Seconds needed" line replaced by "#", once it has
// been checked to be a whole number that is not negative.
inline std::string maskedSeconds(const std::string& console) {
  const std::string tail = " Seconds needed\n";
  std::size_t end = console.rfind(tail);
  if (end == std::string::npos || end + tail.size() != console.size()) return console;
  std::size_t start = console.rfind('\n', end);
  start = start == std::string::npos ? 0 : start + 1;
  std::string figure = console.substr(start, end - start);
  bool digits = figure.size() >= 2 && figure[0] == ' ' && figure.find_first_not_of("0123456789", 1) == std::string::npos;
  if (!digits) return console;
  return console.substr(0, start) + " #" + tail;
}

// The console after the banner of a run that ends normally, from the
// "Reading" line on.
inline std::string readingLine(const std::string& name, int dots = 0) {
  return "Reading " + name + std::string(static_cast<std::size_t>(dots), '.') + "\n";
}

// Where two texts first differ, with some context; empty when they are
// equal. For outputs too large for a readable diff.
inline std::string firstDifference(const std::string& actual, const std::string& expected) {
  if (actual == expected) return "";
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  std::size_t from = at < 40 ? 0 : at - 40;
  return "sizes " + std::to_string(actual.size()) + " and " + std::to_string(expected.size()) +
         ", first difference at byte " + std::to_string(at) + ": \"" + actual.substr(from, 80) + "\" instead of \"" +
         expected.substr(from, 80) + "\"";
}

// Every regular file of the folder (not below it) with its content.
inline std::map<std::string, std::string> filesIn(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.is_regular_file()) files[entry.path().filename()] = readFile(entry.path());
  }
  return files;
}

}  // namespace hpgl::testing
