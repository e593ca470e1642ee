// End-to-end tests of pen-down dots in both programs: which zero-length
// pieces and pen-downs become dots, once per stroke (plotpic) or per point
// and pen (vectrim), where vectrim writes them, and that the count of lines
// of length zero stays what it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/plotpic_test_support.h"
#include "tests/vectrim_test_support.h"

namespace hpgl::testing {
namespace {

struct Outcome {
  std::string console;
  std::string output;
};

Outcome run(const std::string& program, const std::string& input, const std::vector<std::string>& options) {
  std::string dir = makeScratchDir();
  writeFile(dir + "/in.plt", input);
  std::vector<std::string> arguments = {"in.plt", "out.txt"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  ProgramResult result = runProgram(program, arguments, dir);
  EXPECT_EQ(result.exitStatus, 0) << result.console;
  Outcome r{result.console, readFile(dir + "/out.txt")};
  std::filesystem::remove_all(dir);
  return r;
}

// The lines of `text` that start with `prefix`, LF-separated.
std::string linesStarting(const std::string& text, const std::string& prefix) {
  std::string lines;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    if (text.compare(at, prefix.size(), prefix) == 0) lines += text.substr(at, end - at) + "\n";
    at = end + 2;
  }
  return lines;
}

// plotpic's vectors as "x1,y1-x2,y2" in plotter units: P1-P2 is 600 x 800
// while reading (a diagonal of 1000, so LT2,10 has patterns 100 long), and
// the frame /I widens with 0..1000 is mapped onto 1000 mm.
std::string plotpicVectors(const std::string& input, std::string* console = nullptr) {
  Outcome r = run(kPlotpic, "IP0,0,600,800;" + input + "IP0,0,1000,1000;", {"/I", "/W1000"});
  if (console) *console = r.console;
  std::string vectors = linesStarting(r.output, "\\emline{");
  std::string text;
  for (std::size_t at = 0; at < vectors.size();) {
    std::size_t end = vectors.find('\n', at);
    std::string line = vectors.substr(at, end - at);
    double x1, y1, x2, y2;
    int n1, n2;
    if (std::sscanf(line.c_str(), "\\emline{%lf}{%lf}{%d}{%lf}{%lf}{%d}", &x1, &y1, &n1, &x2, &y2, &n2) == 6) {
      char buffer[96];
      std::snprintf(buffer, sizeof buffer, "%g,%g-%g,%g ", x1, y1, x2, y2);
      text += buffer;
    }
    at = end + 1;
  }
  return text;
}

// vectrim's vector sections with /N: everything after the pass-through
// lines and the pass's pen selection, "|"-separated.
std::string vectrimVectors(const std::string& input, std::string* console = nullptr) {
  Outcome r = run(kVectrim, input, {"/N"});
  if (console) *console = r.console;
  std::string text;
  for (std::size_t at = 0; at < r.output.size();) {
    std::size_t end = r.output.find("\r\n", at);
    std::string line = r.output.substr(at, end - at);
    bool penSelection = line.starts_with("SP") && line.size() == 4;
    if (line.starts_with("PU") || line.starts_with("PD") || line.starts_with("LT") || penSelection) text += line + "|";
    at = end + 2;
  }
  return text;
}

TEST(Dots, BothPrograms) {
  const struct {
    const char* title;
    std::string input;
    const char* vectrim;  // /N, after the pass-through text
    const char* plotpic;  // plotter units
    int zeroLength;
  } cases[] = {
      {"a lone dot", "PU10,10;PD10,10;", "SP1;|PU10,10;PD10,10|", "10,10-10,10 ", 1},
      {"the same with PD;PA", "PU10,10;PD;PA10,10;", "SP1;|PU10,10;PD10,10|", "10,10-10,10 ", 1},
      {"the pen put down and lifted again", "PU10,10;PD;PU;", "SP1;|PU10,10;PD10,10|", "10,10-10,10 ", 0},
      {"a line from the point: just the line", "PU0,0;PD0,0,10,0;", "SP1;|PU0,0;PD10,0|", "0,0-10,0 ", 1},
      {"a repeated vertex inside a polyline", "PU0,0;PD10,0,10,0,10,10;", "SP1;|PU0,0;PD10,0|PU10,0;PD10,10|",
       "0,0-10,0 10,0-10,10 ", 1},
      {"a line of another stroke does not cover", "PU0,0;PD10,0;PU10,0;PD10,0;", "SP1;|PU0,0;PD10,0|PU10,0;PD10,0|",
       "0,0-10,0 10,0-10,0 ", 1},
      // vectrim keeps one dot per point and pen; plotpic each stroke's.
      {"dots given twice, in order", "PU30,30;PD30,30;PU10,10;PD10,10;PU30,30;PD;PU;",
       "SP1;|PU30,30;PD30,30|PU10,10;PD10,10|", "30,30-30,30 10,10-10,10 30,30-30,30 ", 2},
      {"an arc from the point covers it", "PU100,0;PD;AA0,0,90,90;", "SP1;|", "100,0-0,100 ", 0},
      // LT2,10: dashes of 50 and gaps of 50.
      {"patterned: a dot where the pattern has the pen down", "LT2,10;PU0,0;PD30,0,30,0;PU;PU200,0;PD200,0;",
       "SP1;|LT2,10;|PU0,0;PD30,0|PU200,0;PD200,0|", "0,0-30,0 200,0-200,0 ", 2},
      // plotpic's stroke ends in a gap at 70: no dash covers the point there.
      {"patterned: none in a gap", "LT2,10;PU0,0;PD70,0,70,0;PU;", "SP1;|LT2,10;|PU0,0;PD70,0|", "0,0-50,0 ", 1},
      {"line type 0 shows the dots of its zero-length lines", "LT0;PU10,10;PD10,10;PU;",
       "SP1;|LT0;|PU10,10;PD10,10|", "10,10-10,10 ", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    std::string vectrimConsole, plotpicConsole;
    EXPECT_EQ(vectrimVectors(c.input, &vectrimConsole), c.vectrim);
    EXPECT_EQ(plotpicVectors(c.input, &plotpicConsole), c.plotpic);
    std::string count = std::to_string(c.zeroLength) + " \n";
    EXPECT_EQ(vectrimConsole.find(" Lines of length Zero : " + count) != std::string::npos, c.zeroLength > 0)
        << vectrimConsole;
    EXPECT_EQ(plotpicConsole.find(" Lines of length Zero:  " + count) != std::string::npos, c.zeroLength > 0)
        << plotpicConsole;
  }
}

TEST(Dots, KeepTheirPen) {
  // Pen 1 draws a dot only: vectrim gives it a pass of its own, first (no
  // lines), and writes each pen's dots after its lines, in /A too.
  const std::string input = "SP1;PU1,1;PD1,1;SP2;PU2,2;PD2,2;PU3,3;PD4,4;";
  const std::string output = "IN;SP1;\r\nSP1;\r\nPU1,1;PD1,1\r\nSP2;\r\nPU3,3;PD4,4\r\nPU2,2;PD2,2\r\n";
  for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"/A"}, {"/N"}}) {
    Outcome r = run(kVectrim, input, options);
    EXPECT_EQ(r.output, output);
    EXPECT_NE(r.console.find(" Pen 2 : 1 lines\n Optimizing Pen 1 "), std::string::npos) << r.console;
  }
  // With one group (/P) the dots follow all lines, in the order they came.
  EXPECT_EQ(run(kVectrim, input, {"/P"}).output,
            "IN;SP1;\r\nSP1;\r\nPU3,3;PD4,4\r\nPU1,1;PD1,1\r\nPU2,2;PD2,2\r\n");
  // plotpic: the dot of pen 1 comes before pen 2's thickness.
  std::string picture = run(kPlotpic, input, {"/P0.10.5"}).output;
  std::string thick = "\\linethickness{ .50pt}%";
  std::size_t firstDot = picture.find("\\emline{0.00}{0.00}{1}{0.00}{0.00}{2}%");
  EXPECT_NE(firstDot, std::string::npos) << picture;
  EXPECT_LT(firstDot, picture.find(thick)) << picture;
  EXPECT_LT(picture.find(thick), picture.find("{3}{")) << picture;
}

}  // namespace
}  // namespace hpgl::testing
