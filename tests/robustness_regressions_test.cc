// Replays the inputs in fuzz/regressions: both programs must end normally or
// through their error handler (exit 0 or 1), within a time limit, without a
// signal - in the sanitizer build without a sanitizer report.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/robustness_support.h"
#include "tests/run_program.h"

namespace hpgl::testing {
namespace {

namespace fs = std::filesystem;

// The options of a regression input, from its name: "x__R_L.plt" gives /R /L.
std::vector<std::string> optionsOf(const std::string& stem) {
  std::vector<std::string> options;
  std::size_t at = stem.find("__");
  if (at == std::string::npos) return options;
  std::string rest = stem.substr(at + 2);
  std::size_t start = 0;
  while (start < rest.size()) {
    std::size_t end = rest.find('_', start);
    if (end == std::string::npos) end = rest.size();
    if (end > start) options.push_back("/" + rest.substr(start, end - start));
    start = end + 1;
  }
  return options;
}

TEST(RobustnessRegressions, FuzzFindingsEndInTime) {
  std::vector<fs::path> inputs;
  for (const fs::directory_entry& entry : fs::directory_iterator(std::string(SOURCE_DIR) + "/fuzz/regressions")) {
    if (entry.is_regular_file() && entry.path().extension() != ".md") inputs.push_back(entry.path());
  }
  if (inputs.empty()) GTEST_SKIP() << "no regression inputs";
  std::sort(inputs.begin(), inputs.end());
  for (const fs::path& input : inputs) {
    std::vector<std::string> options = optionsOf(input.stem().string());
    for (const std::string* program : {&kVectrimProgram, &kPlotpicProgram}) {
      SCOPED_TRACE(input.filename().string() + " with " + *program);
      std::string dir = makeScratchDir();
      std::vector<std::string> arguments = {input.string(), "out.txt"};
      arguments.insert(arguments.end(), options.begin(), options.end());
      LimitedResult r = runLimited(*program, arguments, dir, 5);
      EXPECT_FALSE(r.timedOut);
      EXPECT_EQ(r.signal, 0);
      EXPECT_TRUE(r.exitStatus == 0 || r.exitStatus == 1) << r.console.substr(0, 2000);
      fs::remove_all(dir);
    }
  }
}

}  // namespace
}  // namespace hpgl::testing
