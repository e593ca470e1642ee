// End-to-end tests of what vectrim must keep of a drawing while it
// optimizes it: the line type of every line, coordinates and scaling
// parameters with their fractions, numbers without exponent form. Output
// files byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/vectrim_test_support.h"

namespace hpgl::testing {
namespace {

struct Case {
  const char* title;
  std::string input;
  std::vector<std::string> options;
  std::vector<std::string> output;  // the lines of the output file
};

struct Outcome {
  std::string console, output;
};

Outcome run(const std::string& input, const std::vector<std::string>& options) {
  std::string dir = makeScratchDir();
  writeFile(dir + "/in.plt", input);
  std::vector<std::string> arguments = {"in.plt", "out.plt"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  ProgramResult result = runProgram(kVectrim, arguments, dir);
  EXPECT_EQ(result.exitStatus, 0) << result.console;
  Outcome r{maskedSeconds(result.console), readFile(dir + "/out.plt")};
  std::filesystem::remove_all(dir);
  return r;
}

void runCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    std::string expected;
    for (const std::string& line : c.output) expected += line + "\r\n";
    EXPECT_EQ(run(c.input, c.options).output, expected);
  }
}

TEST(VectrimDrawing, LineTypes) {
  // Three pieces in a row on y = 0, the middle one dashed; two more rows.
  const std::string rows = "IN;SP1;PU0,0;PD50,0;LT2;PD100,0;LT;PD150,0;LT3,4;PU0,10;PD50,10;LT2;PD100,10;";
  runCases({
      {"grouped by type, solid first; never joined across types",
       rows,
       {},
       {"IN;SP1;", "SP1;", "PU0,0;PD50,0", "PU100,0;PD150,0", "LT2;", "PU50,10;PD100,10", "PU50,0;PD100,0",
        "LT3,4;", "PU0,10;PD50,10"}},
      {"joined within a type", "LT2;PU0,0;PD50,0,100,0;", {}, {"IN;SP1;", "SP1;", "LT2;", "PU0,0;PD100,0"}},
      {"a copy of another type is no double",
       "PU0,0;PD100,0;LT1;PD0,0;",
       {"/D"},
       {"IN;SP1;", "SP1;", "PU0,0;PD100,0", "LT1;", "PU0,0;PD100,0"}},
      {"a copy of the same type is", "LT1;PU0,0;PD100,0,0,0;", {"/D"}, {"IN;SP1;", "SP1;", "LT1;", "PU0,0;PD100,0"}},
      {"the type in force carries over from pen to pen",
       "SP1;LT2;PU0,0;PD10,0;PU0,5;PD10,5;SP2;PU0,20;PD10,20;LT;PU0,30;PD10,30;",
       {"/N"},
       {"IN;SP1;", "SP1;", "LT2;", "PU0,0;PD10,0", "PU0,5;PD10,5", "SP2;", "LT;", "PU0,30;PD10,30", "LT2;",
        "PU0,20;PD10,20"}},
      {"IN and DF draw solid again", "LT2;IN;PU0,0;PD10,0;LT3;DF;PD20,0;", {"/N"},
       {"IN;SP1;", "SP1;", "PU0,0;PD10,0", "PU10,0;PD20,0"}},
      {"LT ended by the next command; LT; is solid", "LT5PU0,0;PD10,0;LT;PD20,0;", {"/N", "/A"},
       {"IN;SP1;", "SP1;", "PU10,0;PD20,0", "LT5;", "PU0,0;PD10,0"}},
  });
}

TEST(VectrimDrawing, LineTypeGroupsOnTheConsole) {
  Outcome r = run("PU0,0;PD10,0;LT2;PD20,0;", {"/N"});
  EXPECT_EQ(r.console, kVectrimBanner + readingLine("in.plt") +
                           " Found 2 lines\n 0 different Pen(s) announced\n --- no action\n\nWriting output\n\n"
                           " Line type LT2;\n --- no action\n\nWriting output\n\n 0 lines deleted or connected\n"
                           " # Seconds needed\n");
}

TEST(VectrimDrawing, Fractions) {
  runCases({
      {"user units with fractions",
       "IN;SC0,10,0,10;PU1.2,1.2;PD1.4,1.4;PD3.6,1.4;",
       {"/N"},
       {"IN;SP1;", "SC0,10,0,10;", "SP1;", "PU1.2,1.2;PD1.4,1.4", "PU1.4,1.4;PD3.6,1.4"}},
      {"pieces with fractions join", "PU.5,.25;PD1.5,.25,2.75,.25;", {}, {"IN;SP1;", "SP1;", "PU.5,.25;PD2.75,.25"}},
      {"relative pairs add up exactly", "PU.5,0;PD;PR.25,0,.25,0;", {}, {"IN;SP1;", "SP1;", "PU.5,0;PD1,0"}},
      {"scaling, arcs and circles keep their fractions",
       "SC-0.0000,15.7427,-0.0000,10.5;IP0,0,1000.5,800;PU1.5,0;AA0.5,0,45.5,2.5;CI2.5;AR-0.25,1e-3,-90;",
       {"/N"},
       {"IN;SP1;", "SC0,15.7427,0,10.5;", "IP0,0,1000.5,800;", "SP1;PU1.5,0;PD;AA.5,0,45.5,5;", "SP1;PU1,1;CI2.5,5;",
        "SP1;PU1,1;PD;AR-.25,.001,-90,5;", "SP1;"}},
      {"seven significant digits", "PU0,0;PD1234.56789,-0.000123456789;", {"/N"},
       {"IN;SP1;", "SP1;", "PU0,0;PD1234.568,-.0001234568"}},
  });
}

}  // namespace
}  // namespace hpgl::testing
