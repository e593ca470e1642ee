// End-to-end tests of what vectrim must keep of a drawing while it
// optimizes it: the line type of every line, coordinates and scaling
// parameters with their fractions, numbers without exponent form, the
// sections between scaling changes, and every command it does not optimize,
// passed on in input order with the pen following it. Output files byte
// for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/vectrim_test_support.h"

namespace hpgl::testing {
namespace {

// Pins down the output file vectrim writes for small drawings. Each case holds HPGL input, options
// and the expected lines; run() executes vectrim on the input in a scratch folder, and runCases()
// compares the resulting file with the lines. Console text is checked apart, by the two tests that
// call run() themselves. Many cases pass /N, which leaves the lines unjoined, so that pen
// positions and order can be read directly from the output.
struct Case {
  const char* title;
  std::string input;
  std::vector<std::string> options;
  std::vector<std::string> output;  // the lines of the output file
};

// The console text has its seconds masked; the output is the raw content of out.plt.
struct Outcome {
  std::string console, output;
};

// Expects exit status 0 and shows the console text if it differs. When vectrim wrote no file,
// readFile throws and the test ends there. The input is named in.plt, which the console tests rely
// on for their reading line.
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

// Adds CR LF behind each expected line, also behind one that ends in a label, so cases must not
// write it themselves. A CR LF inside a label's text is part of the expected line and stays.
void runCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    std::string expected;
    for (const std::string& line : c.output) expected += line + "\r\n";
    EXPECT_EQ(run(c.input, c.options).output, expected);
  }
}

// Within a pen, lines are grouped by type with the solid ones first, and LT is written when the
// type changes from the one last written. That type outlives a pen change: after pen 1 ends in
// LT2, the solid group of pen 2 has to open with LT;.
TEST(VectrimDrawing, LineTypes) {
  // Three pieces in a row on y = 0, the middle one dashed; two more rows.
  const std::string rows = "IN;SP1;PU0,0;PD50,0;LT2;PD100,0;LT;PD150,0;LT3,4;PU0,10;PD50,10;LT2;PD100,10;";
  // In the first case the solid pieces 0 to 50 and 100 to 150 do not touch, and the dashed piece
  // between them is of another type, so nothing joins even without /N. In the /D cases a line
  // drawn back over itself is a double although its ends are swapped.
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
       {"IN;SP1;", "SP1;", "PU0,0;PD10,0", "DF;", "SP1;", "PU10,0;PD20,0"}},
      {"LT ended by the next command; LT; is solid", "LT5PU0,0;PD10,0;LT;PD20,0;", {"/N", "/A"},
       {"IN;SP1;", "SP1;", "PU10,0;PD20,0", "LT5;", "PU0,0;PD10,0"}},
  });
}

// Each line type gets a pass of its own, and the second one is announced by its LT command. The
// number of lines found is printed once, for both types together.
TEST(VectrimDrawing, LineTypeGroupsOnTheConsole) {
  Outcome r = run("PU0,0;PD10,0;LT2;PD20,0;", {"/N"});
  EXPECT_EQ(r.console, kVectrimBanner + readingLine("in.plt") +
                           " Found 2 lines\n 0 different Pen(s) announced\n --- no action\n\nWriting output\n\n"
                           " Line type LT2;\n --- no action\n\nWriting output\n\n 0 lines deleted or connected\n"
                           " # Seconds needed\n");
}

// Numbers are rewritten in a short form: no zero before the point, no exponent (1e-3 becomes
// .001), no negative zero (-0.0000 becomes 0), and rounding to seven significant digits, as
// 1234.56789 to 1234.568.
TEST(VectrimDrawing, Fractions) {
  // The arc's end traced: 1.2009 x 63.55 is 76.3 plotter units, rounded to 76, which is 1.195847
  // user units; .7133 x 76.19 is 54.3, rounded to 54, which is .70875. CI leaves the pen at its
  // centre, so AR starts from the same point.
  runCases({
      {"user units with fractions",
       "IN;SC0,10,0,10;PU1.2,1.2;PD1.4,1.4;PD3.6,1.4;",
       {"/N"},
       {"IN;SP1;", "SC0,10,0,10;", "SP1;", "PU1.2,1.2;PD1.4,1.4", "PU1.4,1.4;PD3.6,1.4"}},
      {"pieces with fractions join", "PU.5,.25;PD1.5,.25,2.75,.25;", {}, {"IN;SP1;", "SP1;", "PU.5,.25;PD2.75,.25"}},
      {"relative pairs add up exactly", "PU.5,0;PD;PR.25,0,.25,0;", {}, {"IN;SP1;", "SP1;", "PU.5,0;PD1,0"}},
      // The arc ends at (1.2, .71), rounded to whole plotter units: 63.55
      // of them a user unit across, 76.19 up.
      {"scaling, arcs and circles keep their fractions",
       "SC-0.0000,15.7427,-0.0000,10.5;IP0,0,1000.5,800;PU1.5,0;AA0.5,0,45.5,2.5;CI2.5;AR-0.25,1e-3,-90;",
       {"/N"},
       {"IN;SP1;", "SC0,15.7427,0,10.5;", "IP0,0,1000.5,800;", "SP1;PU1.5,0;PD;AA.5,0,45.5,5;", "SP1;PU1.195847,.70875;CI2.5,5;",
        "SP1;PU1.195847,.70875;PD;AR-.25,.001,-90,5;", "SP1;"}},
      {"seven significant digits", "PU0,0;PD1234.56789,-0.000123456789;", {"/N"},
       {"IN;SP1;", "SP1;", "PU0,0;PD1234.568,-.0001234568"}},
  });
}

// Lines may be reordered only within a section, because a scaling change gives their coordinates
// another meaning. Such a command closes the section if lines came before it. A leading IN or DF
// is dropped, since the output already opens with IN;, but is kept once anything has been written,
// even a mere SI.
TEST(VectrimDrawing, Sections) {
  runCases({
      {"lines before a scaling change are written before it",
       "IN;SP1;PU0,0;PD10,0;IN;SC0,10,0,10;PU0,0;PD5,5;PG;PU1,1;PD2,2;",
       {},
       {"IN;SP1;", "SP1;", "PU0,0;PD10,0", "IN;", "SC0,10,0,10;", "SP1;", "PU0,0;PD5,5", "PG;", "SP1;",
        "PU1,1;PD2,2"}},
      {"IN lifts the pen", "PD5,5;IN;PA10,10;PA20,20;PD30,30;", {"/N"},
       {"IN;SP1;", "SP1;", "PU0,0;PD5,5", "IN;", "SP1;", "PU20,20;PD30,30"}},
      {"scaling before the first line starts no section", "IN;IP;SC0,10,0,10;RO90;PU0,0;PD1,1;", {},
       {"IN;SP1;", "IP;", "SC0,10,0,10;", "RO90;", "SP1;", "PU0,0;PD1,1"}},
      {"IN and DF go on once something was written", "IN;DF;SI1,1;IN;PD1,1;DF;", {"/N"},
       {"IN;SP1;", "SP1;SI1,1;", "IN;", "SP1;", "PU0,0;PD1,1", "DF;"}},
      {"each section's pens; the pen in force carries over",
       "SP2;PU0,0;PD1,0;SP3;PD2,0;IW0,0,9,9;PD3,0;", {"/N"},
       {"IN;SP1;", "SP2;", "PU0,0;PD1,0", "SP3;", "PU1,0;PD2,0", "IW0,0,9,9;", "SP1;", "PU2,0;PD3,0"}},
      {"a section draws in the line type of its lines", "LT2;PU0,0;PD1,0;SC;PD2,0;LT;PD3,0;", {"/N"},
       {"IN;SP1;", "SP1;", "LT2;", "PU0,0;PD1,0", "SC;", "SP1;", "LT;", "PU2,0;PD3,0", "LT2;", "PU1,0;PD2,0"}},
  });
}

// A last section without lines, after the final PG, shows nothing.
TEST(VectrimDrawing, SectionsOnTheConsole) {
  Outcome r = run("PU0,0;PD10,0;PD10,10;PG;PD20,20;PG;", {"/N"});
  // Repeated for each section, because each is optimized and written before the next is read.
  const std::string pass = " --- no action\n\nWriting output\n\n";
  EXPECT_EQ(r.console, kVectrimBanner + readingLine("in.plt") + " Found 2 lines\n 0 different Pen(s) announced\n" +
                           pass + "Reading section 2\n Found 1 lines\n 1 different Pen(s) announced\n" + pass +
                           " 0 lines deleted or connected\n # Seconds needed\n");
}

// A passed-on drawing command gets a prefix with pen and position, since the optimized lines no
// longer leave the pen where the input had it. Relative commands are followed by PA;, because the
// rest of the output is absolute. Lines come after these commands, unless a setting such as PW
// forces them out earlier. Settings keep their spelling: PW0.5 does not become PW.5.
TEST(VectrimDrawing, EverythingElseIsPassedOn) {
  // The lines show where the pen went: BZ ends at 6,0, so the next line starts there; BR adds 3 to
  // 10, and the relative PD1,0 then runs from 13 to 14. AA10,0,90 turns 0,0 about 10,0 to 10,-10,
  // the position before EA.
  runCases({
      {"settings as read, in input order; the lines drawn before a new pen width are written before it",
       "PU0,0;PD10,0;PW0.5;PC1,255,0,0;CO\"A;B\";VS20\nNP8;FT3,70,45;PW0.5;PD20,0;", {"/N"},
       {"IN;SP1;", "SP1;", "PU0,0;PD10,0", "PW0.5;", "PC1,255,0,0;", "CO\"A;B\";", "VS20;", "NP8;", "FT3,70,45;",
        "PW0.5;", "SP1;", "PU10,0;PD20,0"}},
      {"rectangles, wedges and fills behind the position prefix; absolute again after the relative ones",
       "SP2;PU20,20;EA30,30;ER5,5;RA1,1;RR2,2;EW10,0,90;WG10,0,90;FP;EP;PB;", {"/N"},
       {"IN;SP1;", "SP2;PU20,20;EA30,30;", "SP2;PU20,20;ER5,5;PA;", "SP2;PU20,20;RA1,1;", "SP2;PU20,20;RR2,2;PA;",
        "SP2;PU20,20;EW10,0,90;", "SP2;PU20,20;WG10,0,90;", "SP2;PU20,20;FP;", "SP2;PU20,20;EP;", "SP2;PU20,20;PB;",
        "SP1;"}},
      {"three-point arcs: the pen state as in the input, the pen follows to their end",
       "PU10,0;AT20,10,30,0;PD40,0;PU50,0;PD;RT10,10,20,0;PD80,0;", {"/N"},
       {"IN;SP1;", "SP1;PU10,0;AT20,10,30,0;", "SP1;PU50,0;PD;RT10,10,20,0;PA;", "SP1;", "PU30,0;PD40,0",
        "PU70,0;PD80,0"}},
      {"curves: to the end of the last one",
       "PU0,0;BZ1,1,2,2,3,0,4,1,5,1,6,0;PD10,0;PR;BR1,1,2,2,3,0;PD1,0;", {"/N"},
       {"IN;SP1;", "SP1;PU0,0;BZ1,1,2,2,3,0,4,1,5,1,6,0;", "SP1;PU10,0;PD;BR1,1,2,2,3,0;PA;", "SP1;",
        "PU6,0;PD10,0", "PU13,0;PD14,0"}},
      {"drawing commands after the LT in force", "LT2;PU0,0;CI5;AA10,0,90;EA1,1;LT;CI5;", {"/N"},
       {"IN;SP1;", "LT2;SP1;PU0,0;CI5,5;", "SP1;PU0,0;PD;AA10,0,90,5;", "SP1;PU10,-10;EA1,1;",
        "LT;SP1;PU10,-10;CI5,5;", "SP1;"}},
      {"DT keeps its mode", "DT*,1;LBab*DT#;LBc#", {"/N"},
       {"IN;SP1;", "DT*,1;", "SP1;PU0,0;LBab*", "DT#", "LBc#", "SP1;"}},
      {"label texts of BL and WD", "BL a;B\x03PB;WDhi\x03", {"/N"},
       {"IN;SP1;", "BL a;B\x03", "SP1;PU0,0;PB;", "WDhi\x03", "SP1;"}},
      {"a pair that is no command stays ignored", "XQ1;PU0,0;PD1,0;", {"/N"}, {"IN;SP1;", "SP1;", "PU0,0;PD1,0"}},
  });
}

// Everything from PM0 to PM2 stays together, and a PM2; is added when the input ends inside a
// polygon. The pen then stands at the last point, here 40,40 for FP.
TEST(VectrimDrawing, PolygonsAndSymbols) {
  // In symbol mode the position prefix is wrapped in SM; and SM*;, so that moving to the start
  // plots no symbol of its own. The relative PU5,5 goes from 20,20 to 25,25, where the line after
  // SM; begins.
  runCases({
      {"a polygon is one block behind the position prefix, its points no lines",
       "PU5,5;PD;PM0;PA10,10,20,0;PM1;PU30,30;PD40,40;PM2;FP;PU;PA0,0;PD1,1;", {"/N"},
       {"IN;SP1;", "SP1;PU5,5;PM0;PD;PA10,10,20,0;PM1;PU30,30;PD40,40;PM2;", "SP1;PU40,40;FP;", "SP1;",
        "PU0,0;PD1,1"}},
      {"a polygon the input never closes", "PU1,1;PM0;CI5;PD3,3;\r\n", {"/N"}, {"IN;SP1;", "SP1;PU1,1;PM0;CI5;PD3,3;PM2;", "SP1;"}},
      {"an unclosed polygon ending in a label keeps the label's blank terminator", "PU1,1;PM0;DT ;LBab ", {"/N"},
       {"IN;SP1;", "SP1;PU1,1;PM0;DT ;LBab ;PM2;", "SP1;"}},
      {"symbol mode: lines before it are written first, point lists go on as read",
       "PU0,0;PD10,0;SM*;PA20,20;PR;PU5,5;SM;PD40,40;", {"/N"},
       {"IN;SP1;", "SP1;", "PU0,0;PD10,0", "SP1;PU10,0;SM*;", "SP1;SM;PU10,0;SM*;PD;PA20,20;",
        "SP1;SM;PU20,20;SM*;PD;PR;PA;", "SP1;SM;PU20,20;SM*;PR;PU5,5;PA;", "SP1;SM;PU25,25;SM*;SM;", "SP1;",
        "PU25,25;PD65,65"}},
  });
}

// A label leaves the pen at the start of the next character cell: 1.5
// character widths a character (75 units by default), along the label
// direction, in user units.
TEST(VectrimDrawing, LabelsAdvanceThePen) {
  // With the default width a character advances 1.5 x 75 = 112.5 units: two give 225, the three of
  // the UTF-8 case 337.5. In DT mode 0 the printed # counts as a third character, so 226 becomes
  // 563.5. Upwards in user units, three characters are 337.5 / 72 = 4.6875, from 10 to 14.6875. A
  // label right behind another, or behind CP, gets no prefix, because it goes on from where the
  // plotter's pen already stands; a PU between them brings the prefix back.
  runCases({
      {"absolute size: 2 x 1.5 x .2 cm", "SI.2,.3;PU100,100;LBab\x03PR0,0;PD10,0;", {"/N"},
       {"IN;SP1;", "SP1;SI.2,.3;", "SP1;PU100,100;LBab\x03", "SP1;", "PU341.1576,100;PD351.1576,100"}},
      {"a label chain upwards in user units: no position prefix for the second",
       "SC0,100,0,100;DI0,1;PU10,10;LBab\x03LBc\x03PD;PR0,0,0,5;", {"/N"},
       {"IN;SP1;", "SC0,100,0,100;", "SP1;DI0,1;", "SP1;PU10,10;LBab\x03", "LBc\x03", "SP1;",
        "PU10,14.6875;PD10,19.6875"}},
      {"relative size and direction; a carriage return and line feed start the next line",
       "SR1,2;DR1,1;PA0,0;LBa\r\nbc\x03PD;PR1,1;", {"/N"},
       {"IN;SP1;", "SP1;SR1,2;", "SP1;DR1,1;", "SP1;PU0,0;LBa\r\nbc\x03", "SP1;",
        "PU411.7401,-58.43047;PD412.7401,-57.43047"}},
      {"the terminator counts when it is printed (DT mode 0)",
       "DT#,1;LBab#PD;PR1,0;DT#,0;PU0,0;LBab#PD;PR1,0;", {"/N"},
       {"IN;SP1;", "DT#,1;", "SP1;PU0,0;LBab#", "DT#,0;", "SP1;PU226,0;LBab#", "SP1;", "PU225,0;PD226,0",
        "PU563.5,0;PD564.5,0"}},
      {"right of the point (LO12); a carriage return takes the pen back",
       "LO12;PU0,0;LBab\x03PD;PR0,5;PU0,0;LBab\r\x03PD;PR0,5;", {"/N"},
       {"IN;SP1;", "LO12;", "SP1;PU0,0;LBab\x03", "SP1;PU225,5;LBab\r\x03", "SP1;", "PU225,0;PD225,5",
        "PU225,5;PD225,10"}},
      {"centred on the point (LO15): the pen goes on by half the label", "LO15;PU0,0;LBab\x03PD;PR0,5;", {"/N"},
       {"IN;SP1;", "LO15;", "SP1;PU0,0;LBab\x03", "SP1;", "PU112.5,0;PD112.5,5"}},
      {"a UTF-8 sequence is one character", "PU0,0;LB\xc3\xa9t\xc3\xa9\x03PD;PR1,0;", {"/N"},
       {"IN;SP1;", "SP1;PU0,0;LB\xc3\xa9t\xc3\xa9\x03", "SP1;", "PU337.5,0;PD338.5,0"}},
      {"CP moves by character cells, also with no line; a point between ends the chain",
       "PU0,0;CP2,0;LBa\x03PU0,0;LBb\x03PD;PR1,0;", {"/N"},
       {"IN;SP1;", "SP1;PU0,0;CP 2, 0;", "LBa\x03", "SP1;PU0,0;LBb\x03", "SP1;", "PU112.5,0;PD113.5,0"}},
  });
}

}  // namespace
}  // namespace hpgl::testing
