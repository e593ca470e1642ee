// End-to-end tests of the console line that names the commands a program
// neither carries out nor passes on: its place in each program's console
// report, and what each program counts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/plotpic_test_support.h"
#include "tests/vectrim_test_support.h"

namespace hpgl::testing {
namespace {

ProgramResult runOn(const std::string& program, const std::string& input, const std::string& output) {
  std::string dir = makeScratchDir();
  writeFile(dir + "/in.plt", input);
  ProgramResult result = runProgram(program, {"in.plt", output}, dir);
  std::filesystem::remove_all(dir);
  return result;
}

// A filled polygon (PM, FP, EP), a dot-free zero-length line, CA and a pair
// of text that is no command.
const std::string kInput = "IN;SP1;PM0;PU0,0;PD10,0,10,0;PM2;FP;EP;CA5;PU;ZQ;";

TEST(IgnoredCommandsRun, VectrimPassesEveryCommandOn) {
  ProgramResult r = runOn(kVectrim, kInput, "out.plt");
  EXPECT_TRUE(r.console.starts_with(kVectrimBanner + readingLine("in.plt") + " Found 0 lines\n")) << r.console;
}

TEST(IgnoredCommandsRun, PlotpicReportsThemAfterTheZeroLengthCount) {
  // plotpic does not pass CA on: it sets no character set. It carries out
  // polygon mode.
  ProgramResult r = runOn(kPlotpic, kInput, "out.pic");
  EXPECT_EQ(r.console, kPlotpicBanner + "Reading in.plt\n Lines of length Zero:  1 \n"
                                        " Ignored commands: CA 1\n"
                                        "width x height: 135.00 x 0.00 mm\nWriting out.pic\n");
}

TEST(IgnoredCommandsRun, NothingIgnoredNoLine) {
  ProgramResult r = runOn(kPlotpic, "IN;SP1;PU0,0;PD10,0;XQ;", "out.pic");
  EXPECT_EQ(r.console.find("Ignored"), std::string::npos) << r.console;
}

}  // namespace
}  // namespace hpgl::testing
