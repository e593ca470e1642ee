// End-to-end tests of plotpic's reading and geometry: what the interpreter
// takes from the file, the console report of the run (reading dots, zero
// lengths, rotation, picture size, failures) and the picture that results.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/plotpic_test_support.h"

namespace hpgl::testing {
namespace {

// "PA0,0;PD" followed by `count` points of a zigzag: `count` vectors.
std::string zigzag(int count) {
  std::string input = "PA0,0;PD";
  for (int i = 1; i <= count; ++i) input += std::to_string(i * 10) + "," + std::to_string(i % 2 * 10) + ",";
  input.back() = ';';
  return input;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

struct Case {
  const char* title;
  std::string name;   // input file name; the output name is derived from it
  std::string input;  // its content
  std::vector<std::string> options;
  std::string console;  // after the banner
  int exitStatus = 0;
  std::string picture;                    // expected picture fixture, if any
  std::vector<std::string> pictureLines;  // lines the picture must hold
};

TEST(PlotpicReading, Cases) {
  const std::string frame = plotpicFixture("frame.plt");
  const std::string commands = plotpicFixture("commands.plt");
  const std::string frameConsole = "Reading frame.plt\nwidth x height: 135.00 x 97.20 mm\nWriting frame.pic\n";
  std::string manyRotated = zigzag(60) + "PD600,0;" + zigzag(59).substr(6);
  const std::string warning = "\n Font greater 20pt announced, set to 20pt.";
  const Case cases[] = {
      {"frame", "frame.plt", frame, {}, frameConsole, 0, "frame.pic", {}},
      {"interpreter commands: pens, labels, terminators, CP, SI, DI, XT", "commands.plt", commands, {},
       "Reading commands.plt\n Lines of length Zero:  1 \nwidth x height: 135.00 x 116.80 mm\n"
       "Writing commands.pic" +
           warning + warning + warning + warning + warning + warning + "\n",
       0, "commands.pic", {}},
      {"pen thicknesses by groups", "commands.plt", commands, {"/P0.10.20.30.40.50.60.7"}, "", 0, "",
       {"\\special{em:linewidth .10pt}%", "\\linethickness{ .20pt}%"}},
      {"120 vectors, one of zero length, turned", "many.plt", manyRotated, {"/R"},
       "Reading many.plt..\n Lines of length Zero:  1 \nRotating output for  90 Degrees ..\n"
       "width x height: 135.00 x 8100.00 mm\nWriting many.pic..\n",
       0, "", {}},
      {"labels warned of when turned", "x.plt", "PA0,0;PD100,100;LBab\x03", {"/R"},
       "Reading x.plt\nWARNING!\nLabels detected and rotated output is choosen.\n"
       "This might not give an adequate result (TeX can't print rotated boxes)!\n"
       "Rotating output for  90 Degrees \nwidth x height: 135.00 x 122.82 mm\nWriting x.pic" +
           warning + "\n",
       0, "", {}},
      {"48 vectors: one reading dot, no writing dot", "x.plt", zigzag(48), {},
       "Reading x.plt.\nwidth x height: 135.00 x 2.81 mm\nWriting x.pic\n", 0, "", {}},
      {"47 vectors: no dots", "x.plt", zigzag(47), {},
       "Reading x.plt\nwidth x height: 135.00 x 2.87 mm\nWriting x.pic\n", 0, "", {}},
      {"horizontal lines only", "x.plt", "PA0,0;PD1000,0;PU0,0;PD500,0;", {},
       "Reading x.plt\nwidth x height: 135.00 x 0.00 mm\nWriting x.pic\n", 0, "",
       {"\\begin{picture}(135.00,0.00)%", "\\emline{0.00}{0.00}{1}{135.00}{0.00}{2}%"}},
      {"nothing drawn", "x.plt", "IN;SP1;", {}, "Reading x.plt\nwidth x height: 0.00 x 0.00 mm\nWriting x.pic\n", 0,
       "", {"\\begin{picture}(0.00,0.00)%\r\n\\end{picture}%"}},
      // Only what is drawn makes the frame: moves before and after the line
      // (a pen parked at the origin) add no margin.
      {"pen-up moves do not widen the frame", "x.plt", "IN;SP1;PU5000,5000;PD6000,6000;PU0,0;", {},
       "Reading x.plt\nwidth x height: 135.00 x 135.00 mm\nWriting x.pic\n", 0, "",
       {"\\emline{0.00}{0.00}{1}{135.00}{135.00}{2}%"}},
      {"a label's box widens the frame, its move does not", "x.plt", "PU0,0;PU1000,1000;PD2000,1000;PU0,1600;LBab\x03",
       {}, "", 0, "", {"\\begin{picture}(135.00,55.08)%", "\\emline{67.50}{0.00}{1}{135.00}{0.00}{2}%"}},
      // A centred label (LO4) whose line, its two blanks included, is
      // centred on the pen; the terminator after the carriage return ends it,
      // and the pen stands on the next line.
      {"label origin, leading blanks, a terminator after a carriage return", "x.plt",
       "PA0,0;PD1000,0;PU0,500;LO4;LB  AB\r\x03PR0,0;PD100,0;", {},
       "Reading x.plt\nwidth x height: 135.00 x 96.66 mm\nWriting x.pic" + warning + "\n", 0, "",
       {"\\begin{picture}(135.00,96.66)%\r\n"
        "\\put(2.53,67.50){\\makebox(25.3125,0)[bl]{\\smash{\\fontsize{25}{25} \\selectfont AB}}}%\r\n"
        "\\emline{0.00}{0.00}{1}{135.00}{0.00}{2}%\r\n\\emline{0.00}{38.34}{3}{13.50}{38.34}{4}%\r\n"
        "\\end{picture}%"}},
      // /T: labels that do not run left to right are boxes turned to their
      // angle (and with /R all of them, with no warning); a Latin-1 byte
      // is written as UTF-8.
      {"turned labels", "x.plt", "PA0,0;PD1000,1000;PU0,0;DI1,1;LBAB\x03" "DI;PU0,500;LBM\xfcnchen\x03", {"/T"},
       "", 0, "",
       {"\\put(17.89,0.00){\\rotatebox{45}{\\makebox(0,0)[bl]{\\smash{\\fontsize{25}{25} \\selectfont AB}}}}%",
        "\\put(17.89,58.56){\\makebox(87.8345797723803,0)[bl]{\\smash{\\fontsize{25}{25} \\selectfont "
        "M\xc3\xbcnchen}}}%"}},
      {"turned labels turn with the drawing", "x.plt",
       "PA0,0;PD1000,1000;PU0,0;DI1,1;LBAB\x03" "DI;PU0,500;LBM\xfcnchen\x03", {"/T", "/R"},
       "Reading x.plt\nRotating output for  90 Degrees \nwidth x height: 135.00 x 155.62 mm\nWriting x.pic" + warning +
           warning + "\n",
       0, "",
       {"\\put(135.00,20.62){\\rotatebox{135}{\\makebox(0,0)[bl]{\\smash{\\fontsize{25}{25} \\selectfont AB}}}}%",
        "\\put(67.50,20.62){\\rotatebox{90}{"}},
      {"negative coordinates", "x.plt", "PA-500,-500;PD-100,-300;", {},
       "Reading x.plt\nwidth x height: 135.00 x 67.50 mm\nWriting x.pic\n", 0, "",
       {"\\emline{0.00}{0.00}{1}{135.00}{67.50}{2}%"}},
      {"user scaling", "x.plt", "SC0,100,0,100;PA0,0;PD100,100;", {},
       "Reading x.plt\nwidth x height: 135.00 x 97.20 mm\nWriting x.pic\n", 0, "", {}},
      {"SC after RO90 restores the turned scaling points", "x.plt", "RO90;SC;PA0,0;XT;PU;PA0,0;PD1000,0;", {},
       "Reading x.plt\nwidth x height: 135.00 x 13.50 mm\nWriting x.pic\n", 0, "", {}},
      {"scaling points ignored without /I", "x.plt", "IP-1000,-1000,20000,20000;PA0,0;PD200,100;", {},
       "Reading x.plt\nwidth x height: 135.00 x 67.50 mm\nWriting x.pic\n", 0, "", {}},
      {"scaling points widen the box with /I", "x.plt", "IP-1000,-1000,20000,20000;PA0,0;PD200,100;", {"/I"},
       "Reading x.plt\nwidth x height: 135.00 x 135.00 mm\nWriting x.pic\n", 0, "",
       {"\\emline{6.43}{6.43}{1}{7.71}{7.07}{2}%"}},
      {"a final capital letter ends reading", "x.plt", "PA0,0;PD100,100;Z", {},
       "Reading x.plt\nwidth x height: 135.00 x 135.00 mm\nWriting x.pic\n", 0, "", {}},
      {"label without terminator", "x.plt", "PA0,0;PD10,10;LBabc", {}, "Reading x.plt\nError No. 62  occured\n", 1,
       "", {}},
      {"IP reads past its last parameter", "x.plt", "IP100,100;", {}, "Reading x.plt\nError No. 62  occured\n", 1,
       "", {}},
      {"user range of no width", "x.plt", "SC5,5,0,10;", {}, "Reading x.plt\nDivision by Zero\n", 1, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    std::string dir = makeScratchDir();
    writeFile(dir + "/" + c.name, c.input);
    std::vector<std::string> arguments{c.name};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    ProgramResult result = runProgram(kPlotpic, arguments, dir);
    if (!c.console.empty()) {
      EXPECT_EQ(result.console, kPlotpicBanner + c.console);
    }
    EXPECT_EQ(result.exitStatus, c.exitStatus);
    std::string output = dir + "/" + c.name.substr(0, c.name.find('.')) + ".pic";
    if (c.exitStatus != 0) {
      EXPECT_FALSE(std::filesystem::exists(output));
    } else {
      std::string picture = maskedPicture(readFile(output));
      if (!c.picture.empty()) {
        EXPECT_EQ(picture, plotpicFixture(c.picture));
      }
      for (const std::string& line : c.pictureLines) EXPECT_NE(picture.find(line), std::string::npos) << line;
    }
    std::filesystem::remove_all(dir);
  }
}

TEST(PlotpicReading, CountsBeyondSixteenBits) {
  std::string dir = makeScratchDir();
  std::string zeroLength = "PU0,0;PD";
  for (int i = 0; i < 70000; ++i) zeroLength += "0,0,";
  writeFile(dir + "/x.plt", zigzag(40000) + zeroLength + ";");
  ProgramResult result = runProgram(kPlotpic, {"x.plt"}, dir);
  EXPECT_EQ(result.exitStatus, 0);
  const std::string dots(800, '.');
  EXPECT_EQ(result.console, kPlotpicBanner + "Reading x.plt" + dots +
                                "\n Lines of length Zero:  70000 \nwidth x height: 135.00 x 0.00 mm\nWriting x.pic" +
                                dots + "\n");
  // The zero-length lines are one stroke at one point: one dot.
  EXPECT_EQ(occurrences(readFile(dir + "/x.pic"), "\\emline{"), 40001u);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace hpgl::testing
