// End-to-end tests of vectrim's HPGL reading: every command of its table,
// malformed parameters, what is stored as a vector and what is passed
// through, run with /N so that the stored vectors are written as they are.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/polyline_encoder.h"
#include "tests/vectrim_test_support.h"

namespace hpgl::testing {
namespace {

struct Case {
  const char* title;
  std::string input;
  std::vector<std::string> passThrough;  // lines after "IN;SP1;"
  std::vector<std::string> vectors;      // lines after the pass's "SP1;"
  int found;
  int pens = 0;  // announced; at most one in this table
  int zeroLength = 0;
};

std::string lines(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& t : texts) out += t + "\r\n";
  return out;
}

std::string expectedConsole(const Case& c, int dots) {
  std::string console = readingLine("in.plt", dots);
  if (c.zeroLength > 0) console += " Lines of length Zero : " + std::to_string(c.zeroLength) + " \n";
  console += " Found " + std::to_string(c.found) + " lines\n";
  console += " " + std::to_string(c.pens) + " different Pen(s) announced\n";
  return console + " --- no action\n\nWriting output\n\n 0 lines deleted or connected\n # Seconds needed\n";
}

void runCase(const Case& c, int dots = 0) {
  SCOPED_TRACE(c.title);
  std::string dir = makeScratchDir();
  writeFile(dir + "/in.plt", c.input);
  ProgramResult result = runProgram(kVectrim, {"in.plt", "out.plt", "/N"}, dir);
  EXPECT_EQ(maskedSeconds(result.console), kVectrimBanner + expectedConsole(c, dots));
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(readFile(dir + "/out.plt"), "IN;SP1;\r\n" + lines(c.passThrough) + "SP1;\r\n" + lines(c.vectors));
  std::filesystem::remove_all(dir);
}

TEST(VectrimReading, PointLists) {
  const Case cases[] = {
      {"pen-down lines", "IN;SP1;PU0,0;PD100,0,100,100;PU;", {}, {"PU0,0;PD100,0", "PU100,0;PD100,100"}, 2, 1},
      {"PD first draws from the origin", "IN;PD10,10;", {}, {"PU0,0;PD10,10"}, 1},
      // The pen is up at the start and after PU or IN until PD.
      {"pen-up pairs move", "PU10,10,20,20;", {}, {}, 0},
      {"the pen stays up", "PU;PA10,10,20,20;", {}, {}, 0},
      {"PD puts it down", "PD;PA10,10,20,20;", {}, {"PU0,0;PD10,10", "PU10,10;PD20,20"}, 2},
      {"zero-length vectors are counted", "PU100,100;PD100,100,100,100;PD0,0;", {}, {"PU0,0;PD100,100"}, 1, 0, 2},
      {"relative", "PU5,5;PD;PR10,0,0,10;", {}, {"PU5,5;PD15,5", "PU15,5;PD15,15"}, 2},
      {"stored from the smaller end point", "PU10,50;PD10,20;PU30,5;PD0,9;", {},
       {"PU10,20;PD10,50", "PU0,9;PD30,5"}, 2},
      {"fractions are kept", "PA1.5,2.5;PD3,3,-.5,.5;", {}, {"PU1.5,2.5;PD3,3", "PU-.5,.5;PD3,3"}, 2},
      {"junk before numbers is skipped", "PU;PDxyz10,,20;", {}, {"PU0,0;PD10,20"}, 1},
      {"a number ended by a capital letter", "PA10,20PD30,40;", {}, {"PU10,20;PD30,40"}, 1},
      {"a blank announces a missing parameter", "PA10 ;PD20,0;", {}, {"PU10,0;PD20,0"}, 1},
      {"a lone last coordinate is dropped", "PD10,20,30;PA40,20;", {}, {"PU0,0;PD10,20", "PU10,20;PD40,20"}, 2},
      {"pairs that are no command", "XPA10,10;pd20,20;PD20,20;", {}, {"PU10,10;PD20,20"}, 1},
      {"a final capital letter ends reading", "PA10,10;PD20,20;X", {}, {"PU10,10;PD20,20"}, 1},
      // A relative pair stops at the edge of the range that values read
      // saturate to, so that the output reads back as the same lines.
      {"relative pairs stop at the edge", "PA-2147483648,0;PD;PR-1000,0,0,5;", {},
       {"PU-2147483648,0;PD-2147483648,5"}, 1, 0, 1},
      {"a number running to the end loses its last digit", "PD10,123", {}, {"PU0,0;PD10,12"}, 1},
  };
  for (const Case& c : cases) runCase(c);
}

TEST(VectrimReading, PassThroughCommands) {
  const Case cases[] = {
      {"label at the position", "SP2;PU10,20;LBABC\x03", {"SP2;PU10,20;LBABC\x03"}, {}, 0, 1},
      {"labels after CP and a label go on from the pen", "CP1,0;LBab\x03LBcd\x03",
       {"SP1;PU0,0;CP 1, 0;", "LBab\x03", "LBcd\x03"}, {}, 0},
      {"label bytes as read", "LBa\r\nb\x03", {"SP1;PU0,0;LBa\r\nb\x03"}, {}, 0},
      {"a label lifts the pen", "PD10,0;LBx\x03PA20,0,30,0;",
       {"SP1;PU10,0;LBx\x03"}, {"PU0,0;PD10,0", "PU20,0;PD30,0"}, 2},
      // CP moves by character cells of 1.5 x 75 by 2 x 108 units.
      {"CP", "CP1;CP-1.5,2;CP;", {"SP1;PU0,0;CP;", "SP1;PU0,0;CP-1.5, 2;", "SP1;PU-168.75,432;CP;"}, {}, 0},
      // The pen put down at (10,10) dots the centre.
      {"CI", "CI500;CI500,2;PU10,10;PD;CI5;PA20,20,30,30;",
       {"SP1;PU0,0;CI500,5;", "SP1;PU0,0;CI500,2;", "SP1;PU10,10;CI5,5;"}, {"PU20,20;PD30,30", "PU10,10;PD10,10"}, 1},
      {"AA and the chord limits", "AA0,0,90,2;AA0,0,90,400;AA0,0,90,-360;AA0,0,90,-4;AA0,0,90,-5;AA0,0,90,360;",
       {"SP1;PU0,0;PD;AA0,0,90,5;", "SP1;PU0,0;PD;AA0,0,90,5;", "SP1;PU0,0;PD;AA0,0,90,-360;",
        "SP1;PU0,0;PD;AA0,0,90,5;", "SP1;PU0,0;PD;AA0,0,90,-5;", "SP1;PU0,0;PD;AA0,0,90,360;"},
       {}, 0},
      {"AA ends where the arc ends", "PA100,0;PD;AA0,0,90;PA0,50;", {"SP1;PU100,0;PD;AA0,0,90,5;"},
       {"PU0,50;PD0,100"}, 1},
      {"AA left of the centre", "PA-100,100;PD;AA0,0,90;PA-100,0;AA0,0,90;PA0,0;",
       {"SP1;PU-100,100;PD;AA0,0,90,5;", "SP1;PU-100,0;PD;AA0,0,90,5;"},
       {"PU-100,-100;PD-100,0", "PU0,-100;PD0,0"}, 2},
      {"AR", "PA100,0;PD;AR-100,0,90;PA0,0;", {"SP1;PU100,0;PD;AR-100,0,90,5;"}, {"PU0,0;PD0,100"}, 1},
      {"arc of radius zero", "PA5,5;PD;AA5,5,90;PA6,5;", {"SP1;PU5,5;PD;AA5,5,90,5;"}, {"PU5,5;PD6,5"}, 1},
      {"CA and CS", "SP3;CA5;CS;", {"SP3;CA5;", "SP3;CS0;"}, {}, 0, 1},
      {"two-token commands", "DI1,0;DI;SI.2;SR .5, 1;DR0,1Z2;",
       {"SP1;DI1,0;", "SP1;DI", "SP1;SI", "SP1;SR.5,1;", "SP1;DR0,1Z2;"}, {}, 0},
      {"SL", "SL.5;SL;SL  .3;", {"SL.5;", "SL;", "SL.3;"}, {}, 0},
      // A quote that the input's end leaves open is closed, or the plotter
      // would read the lines written after it as part of the text.
      {"an open quote after PM2", "PM2\"", {"PM2\"\";"}, {}, 0},
      // A quote that a point list skips is no quote: closing it would open
      // one in PM2's parameters when the output is read.
      {"a stray quote in a polygon", "PMPD\"PM2PA2,;", {"SP1;PU0,0;PM;PD\"PM2;"}, {"PU0,0;PD2,0"}, 1},
      {"DT", "DT*;LBab*DT;;LBc;", {"DT*", "SP1;PU0,0;LBab*", "DT;", "LBc;"}, {}, 0},
      // The search for the next mnemonic starts after a command that read
      // nothing: the T of DT or XT and the S of SS begin no command.
      {"no TL after DT", "DT;LBc;", {"DT;", "SP1;PU0,0;LBc;"}, {}, 0},
      {"no TL after XT", "XTLBc\x03", {"SP1;PU0,0;PD;XT;PU;", "SP1;PU0,0;LBc\x03"}, {}, 0},
      {"no SP after SS", "SSPA10,10;PD20,20;", {"SS"}, {"PU10,10;PD20,20"}, 1},
      // Not NR (a real command, which the console would name as ignored).
      {"INROIP", "INROIP;", {"RO0;", "IP;"}, {}, 0},
      {"DF resets the terminator and absolute mode, and goes on once something was written",
       "DF;DT*;DF;LBab\x03PU5,5;PR;DF;PD10,10;", {"DT*", "DF;", "SP1;PU0,0;LBab\x03", "DF;"}, {"PU5,5;PD10,10"}, 1},
      // The label leaves the pen 1.5 x 75 units on.
      {"IN resets", "DT*;PU5,5;PR;IN;LBa\x03PD10,10;", {"DT*", "IN;", "SP1;PU5,5;LBa\x03"}, {"PU10,10;PD117.5,5"}, 1},
      {"IP", "IP;IP0,0;PA;IP100,100,500,500;IP0,0,50;IP1,2,3,4;IN;IP7,8,9;",
       {"IP;", "IP0,0,10000,7200;", "IP100,100,500,500;", "IP0,0,400,400;", "IP1,2,3,4;", "IN;",
        "IP7,8,10007,7208;"},
       {}, 0},
      {"SC", "SC0,100,0,50;SC;IP1,2,3,4;SC5;IP7,8,9;SC0,100;PA5,5;PD6,6;",
       {"SC0,100,0,50;", "SC;", "IP1,2,3,4;", "SC;", "IP7,8,10007,7208;", "SC0,100,0,0;"}, {"PU0,0;PD6,6"}, 1},
      {"RO, SA, SS", "RO90;RO;SA;SS;", {"RO90;", "RO0;", "SA", "SS"}, {}, 0},
      {"TL", "TL;TL2;TL1,.5;TL0,1;TL-1;", {"TL", "TL 2;", "TL 1, .5;", "TL 0, 1;", "TL-1;"}, {}, 0},
      {"XT and YT", "PA10,20;XT;YT;", {"SP1;PU10,20;PD;XT;PU;", "SP1;PU10,20;PD;YT;PU;"}, {}, 0},
      {"beyond seven digits, never in exponent form", "CA123456789;PA20000000,-5;XT;",
       {"SP1;CA123456792;", "SP1;PU20000000,-5;PD;XT;PU;"}, {}, 0},
  };
  for (const Case& c : cases) runCase(c);
}

TEST(VectrimReading, PenSelection) {
  const Case cases[] = {
      {"pen 5", "SP5;XT;", {"SP5;PU0,0;PD;XT;PU;"}, {}, 0, 1},
      {"pen 0 is pen 1", "SP0;XT;", {"SP1;PU0,0;PD;XT;PU;"}, {}, 0, 1},
      {"pen 7 is pen 1", "SP7;XT;", {"SP1;PU0,0;PD;XT;PU;"}, {}, 0, 1},
      {"SP; is pen 1", "SP;XT;", {"SP1;PU0,0;PD;XT;PU;"}, {}, 0, 1},
      {"only one character", "SP12;XT;SP2.6;XT;",
       {"SP1;PU0,0;PD;XT;PU;", "SP2;PU0,0;PD;XT;PU;"}, {}, 0, 2},
      {"SP lifts the pen", "PD;PA5,0;SP1;PA10,10,20,20;", {}, {"PU0,0;PD5,0", "PU10,10;PD20,20"}, 2, 1},
  };
  for (const Case& c : cases) {
    // Two announced pens make passes per pen; that case has no vectors, so
    // its console differs only in the count.
    if (c.pens == 2) {
      SCOPED_TRACE(c.title);
      std::string dir = makeScratchDir();
      writeFile(dir + "/in.plt", c.input);
      ProgramResult result = runProgram(kVectrim, {"in.plt", "out.plt", "/N"}, dir);
      EXPECT_EQ(maskedSeconds(result.console),
                kVectrimBanner + readingLine("in.plt") +
                    " Found 0 lines\n 2 different Pen(s) announced\n 0 lines deleted or connected\n # Seconds needed\n");
      EXPECT_EQ(readFile(dir + "/out.plt"), "IN;SP1;\r\n" + lines(c.passThrough));
      std::filesystem::remove_all(dir);
      continue;
    }
    runCase(c);
  }
}

// PE's lines go into the line table like those of the point lists.
TEST(VectrimReading, EncodedPolylines) {
  using testing::encodeNumber;
  using testing::encodePair;
  const Case cases[] = {
      {"moves, draws, absolute and relative pairs",
       "PE<=" + encodePair(100, 100) + encodePair(50, 0) + encodePair(0, 50) + "<" + encodePair(10, 10) +
           encodePair(-10, 0) + ";",
       {},
       {"PU100,100;PD150,100", "PU150,100;PD150,150", "PU150,160;PD160,160"},
       3},
      {"base 32", "PE7" + encodePair(-5, 7, true) + ";", {}, {"PU-5,7;PD0,0"}, 1},
      {"fractional bits", "PE>" + encodeNumber(1) + encodePair(3, 0) + encodePair(3, 0) + ";", {},
       {"PU0,0;PD1.5,0", "PU1.5,0;PD3,0"}, 2},
      // The pen stays down after a drawing pair; the data's capitals are digits.
      {"pen down after PE", "PE" + encodePair(5, 5) + "PD;PA20,20;", {}, {"PU0,0;PD5,5", "PU5,5;PD20,20"}, 2},
      {"PE; changes nothing", "PE;PA5,5;", {}, {}, 0},
  };
  for (const Case& c : cases) runCase(c);

  // ":" selects and announces a pen as SP does.
  std::string outputs[2], consoles[2];
  const std::string inputs[2] = {
      "PE:" + encodeNumber(2) + encodePair(10, 0) + ":" + encodeNumber(3) + encodePair(0, 10) + ";",
      "SP2;PD10,0;SP3;PD10,10;"};
  for (int i = 0; i < 2; ++i) {
    std::string dir = makeScratchDir();
    writeFile(dir + "/in.plt", inputs[i]);
    consoles[i] = maskedSeconds(runProgram(kVectrim, {"in.plt", "out.plt"}, dir).console);
    outputs[i] = readFile(dir + "/out.plt");
    std::filesystem::remove_all(dir);
  }
  EXPECT_EQ(outputs[0], outputs[1]);
  EXPECT_EQ(consoles[0], consoles[1]);
  EXPECT_NE(consoles[0].find(" 2 different Pen(s) announced\n"), std::string::npos) << consoles[0];
}

// A dot for every 50th line slot: when the next free slot reaches 50, 100...
TEST(VectrimReading, ProgressDots) {
  for (int n : {48, 49, 99}) {
    Case c{"dots", "PU0,0;PD", {}, {}, n};
    for (int k = 1; k <= n; ++k) {
      c.input += (k > 1 ? "," : "") + std::to_string(k) + ",0";
      c.vectors.push_back("PU" + std::to_string(k - 1) + ",0;PD" + std::to_string(k) + ",0");
    }
    c.input += ";";
    runCase(c, n == 48 ? 0 : n == 49 ? 1 : 2);
  }
}

}  // namespace
}  // namespace hpgl::testing
