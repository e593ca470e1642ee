// Tests of vectrim's run in memory: the whole path from input text to
// output text without files, on arbitrary inputs and every option.
#include "vectrim/run.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "common/failure.h"
#include "vectrim/testing/optimizer_fixtures.h"
#include "tests/failure_number.h"

namespace hpgl::vectrim {
namespace {

using testing::CapturedConsole;

TEST(OptimizePlot, RunsInMemory) {
  std::string output = "stale";
  CapturedConsole console;
  optimizePlot("SP2;PU0,0;PD10,0,20,0;SP3;PU5,5;PD5,9;LBx\x03", OptimizerOptions{}, OutputTarget{"", &output},
               console.console);
  EXPECT_EQ(output, "IN;SP1;\r\nSP3;PU5,9;LBx\x03\r\nSP3;\r\nPU5,5;PD5,9\r\nSP2;\r\nPU0,0;PD20,0\r\n");
  EXPECT_NE(console.text().find(" 1 lines deleted or connected\n"), std::string::npos);
}

// Arbitrary bytes, weighted towards commands and numbers, with every
// option: the run either ends normally or with a read past the end.
TEST(OptimizePlot, ArbitraryInputsEndCleanly) {
  static const char* kPieces[] = {"PA", "PR", "PU", "PD", "SP", "LB", "DT", "DF", "IN", "AA", "AR", "CI", "CP",
                                  "IP", "SC", "TL", "SL", "SI", "DI", "XT", "CA", "RO", "SA", ",",  ";",  " ",
                                  "-",  ".",  "1",  "7",  "0",  "99", "1e9", "-2147483648", "4e38", "\x03", "E",
                                  "Z",  "\n", "5.5", "+",  "a"};
  std::mt19937 random(2024);
  for (int trial = 0; trial < 3000; ++trial) {
    std::string input;
    int pieces = static_cast<int>(random() % 60);
    for (int k = 0; k < pieces; ++k) input += kPieces[random() % (sizeof kPieces / sizeof *kPieces)];
    OptimizerOptions options;
    options.eliminateDoubles = random() % 2;
    options.fastJoining = random() % 2;
    options.ignorePens = random() % 4 == 0;
    options.noJoining = random() % 4 == 0;
    options.chainOutput = random() % 2;
    options.angleThreshold = random() % 3 == 0 ? 200.0f : 0.01f;
    std::string output;
    CapturedConsole console;
    auto optimize = [&] { optimizePlot(input, options, OutputTarget{"", &output}, console.console); };
    int number = hpgl::testing::failureNumberOf(optimize);
    ASSERT_TRUE(number == 0 || number == failure::kReadPastEnd) << input;
    ASSERT_EQ(output.compare(0, 9, "IN;SP1;\r\n"), 0) << input;
  }
}

}  // namespace
}  // namespace hpgl::vectrim
