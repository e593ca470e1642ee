// End-to-end checks of plotpic's pattern walk as the user sees it: the
// console's count of zero-length lines includes the pieces that the walk
// hands on with no length, the pieces drawn stay as they are, and a piece of
// no length that no dash of its stroke touches is a dot.
#include <gtest/gtest.h>

#include <string>

#include "tests/plotpic_test_support.h"

namespace hpgl::testing {
namespace {

struct ConsoleCase {
  const char* name;
  const char* input;
  const char* zeroLengthLine;  // nullptr: no such line
  const char* vectors;         // the \emline lines of the picture, LF-separated
};

std::string emlines(const std::string& picture) {
  std::string lines;
  for (std::size_t at = picture.find("\\emline"); at != std::string::npos; at = picture.find("\\emline", at)) {
    std::size_t end = picture.find("\r\n", at);
    lines += picture.substr(at, end - at) + "\n";
    at = end;
  }
  return lines;
}

TEST(PlotpicReviewWriting, ZeroLengthPiecesOfThePatternWalkAreCounted) {
  // IP0,0,600,800 makes the P1-P2 diagonal 1000; the last IP makes the
  // picture span 0..1000 (/I), and /W1000 maps one plotter unit to one
  // picture unit.
  const ConsoleCase cases[] = {
      // Dashes 0-50, 100-150, 200-250; the second line starts with a dot and
      // its last dash starts on the segment end: a dash of no length, where
      // the stroke ends, so the pen dots there.
      {"dash ends on the segment end", "IN;IP0,0,600,800;LT2,10;PU0,0;PD250,0,500,0;IP0,0,1000,1000;",
       " Lines of length Zero:  1 ",
       "\\emline{0.00}{0.00}{1}{50.00}{0.00}{2}%\n"
       "\\emline{100.00}{0.00}{3}{150.00}{0.00}{4}%\n"
       "\\emline{200.00}{0.00}{5}{250.00}{0.00}{6}%\n"
       "\\emline{249.50}{0.00}{7}{250.50}{0.00}{8}%\n"
       "\\emline{300.00}{0.00}{9}{350.00}{0.00}{10}%\n"
       "\\emline{400.00}{0.00}{11}{450.00}{0.00}{12}%\n"
       "\\emline{500.00}{0.00}{13}{500.00}{0.00}{14}%\n"},
      // Exactly two patterns: the same at the end of a single line.
      {"two whole patterns", "IN;IP0,0,600,800;LT2,10;PU0,0;PU100,0;PD300,0;IP0,0,1000,1000;",
       " Lines of length Zero:  1 ",
       "\\emline{100.00}{0.00}{1}{150.00}{0.00}{2}%\n"
       "\\emline{200.00}{0.00}{3}{250.00}{0.00}{4}%\n"
       "\\emline{300.00}{0.00}{5}{300.00}{0.00}{6}%\n"},
      // Line type 0 with a pattern of length 0 (P1 = P2 at LT): each line's
      // dot has no length and is counted, and drawn as a dot; there is no
      // division.
      {"dots of no length", "IN;IP0,0,0,0;LT0,0;PU0,0;PD300,0,600,0;IP0,0,600,800;IP0,0,1000,1000;",
       " Lines of length Zero:  2 ",
       "\\emline{0.00}{0.00}{1}{0.00}{0.00}{2}%\n"
       "\\emline{300.00}{0.00}{3}{300.00}{0.00}{4}%\n"},
      // A line type 3 polyline whose pieces all have a length counts nothing.
      {"nothing of no length", "IN;IP0,0,600,800;LT3,10;PU0,0;PU100,0;PD220,0;IP0,0,1000,1000;", nullptr,
       "\\emline{100.00}{0.00}{1}{170.00}{0.00}{2}%\n"
       "\\emline{200.00}{0.00}{3}{220.00}{0.00}{4}%\n"},
  };
  for (const ConsoleCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string dir = makeScratchDir();
    writeFile(dir + "/in.plt", c.input);
    ProgramResult result = runProgram(kPlotpic, {"in.plt", "/W1000", "/I"}, dir);
    EXPECT_EQ(result.exitStatus, 0);
    std::string expected = kPlotpicBanner + "Reading in.plt\n";
    if (c.zeroLengthLine != nullptr) expected += std::string(c.zeroLengthLine) + "\n";
    expected += "width x height: 1000.00 x 1000.00 mm\nWriting in.pic\n";
    EXPECT_EQ(result.console, expected);
    EXPECT_EQ(emlines(readFile(dir + "/in.pic")), c.vectors);
  }
}

}  // namespace
}  // namespace hpgl::testing
