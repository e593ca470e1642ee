// Unit tests of plotpic's reading pass: point lists, pen changes, labels and
// their bounds, directions, character moves and sizes, ticks, the frame
// commands, failures and the reading dots.
#include "plotpic/interpreter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "tests/captured_console.h"
#include "common/failure.h"
#include "tests/failure_number.h"
#include "tests/polyline_encoder.h"

namespace hpgl::plotpic {
namespace {

struct Reading {
  PlotState state;
  DrawingStore store;
  std::string console;
};

Reading readPlot(std::string_view input, bool useScalingPoints = false, bool turnLabels = false) {
  Reading r;
  r.state.useScalingPoints = useScalingPoints;
  r.state.turnLabels = turnLabels;
  CapturedConsole captured;
  interpretHpgl(input, r.state, r.store, captured.console);
  r.console = captured.text();
  return r;
}

int failureOf(std::string_view input) {
  return hpgl::testing::failureNumberOf([&] { readPlot(input); });
}

std::string vectorsText(const Reading& r) {
  std::string text;
  for (const VectorEntry& v : r.store.vectors) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "(%g,%g)-(%g,%g) ", v.x1, v.y1, v.x2, v.y2);
    text += buffer;
  }
  return text;
}

TEST(Interpreter, PointLists) {
  const struct {
    const char* input;
    const char* vectors;
    long zeroLength;
  } cases[] = {
      // The pen is up at the start and after PU or IN until PD.
      {"PU;PA100,100;PA200,200;", "", 0},
      {"PU10,10,20,20;", "", 0},
      {"IN;PA10,10;PA20,20;", "", 0},
      {"PD;PA10,10,20,20;", "(0,0)-(10,10) (10,10)-(20,20) ", 0},
      // A pen-down pair at the position is a dot, still counted.
      {"PA10,10;PD10,10;", "(10,10)-(10,10) ", 1},
      {"PR10,10;PD10,10,-20,0;", "(10,10)-(20,20) (20,20)-(0,20) ", 0},
      // A pen change makes the next pair a move, with the pen down.
      {"PD10,0;SP2;SP3;PA20,0,30,0;", "(0,0)-(10,0) (20,0)-(30,0) ", 0},
      // CP moves the position between point lists; relative pairs start there.
      {"PA100,100;CP;PD;PR10,0;", "(100,316)-(110,316) ", 0},
      {"PA0,0;PD10,0PU20,0PD30,0;", "(0,0)-(10,0) (20,0)-(30,0) ", 0},
      {"SC0,100,0,100;PA1,1;PD2,2;", "(100,72)-(200,144) ", 0},
      // DF switches user scaling off again.
      {"SC0,100,0,100;DF;PA1,1;PD2,2;", "(1,1)-(2,2) ", 0},
      // The search starts after DF: its "F" begins no mnemonic.
      {"DFPU1,1;PD2,2;", "(1,1)-(2,2) ", 0},
      // Lower-case mnemonics and unknown pairs do nothing.
      {"pa5,5;pd9,9;XPA1,1;PD2,2;CS1;", "(1,1)-(2,2) ", 0},
      // A capital letter that is the last byte ends reading.
      {"PA1,1;PD2,2;P", "(1,1)-(2,2) ", 0},
  };
  for (const auto& c : cases) {
    Reading r = readPlot(c.input);
    EXPECT_EQ(vectorsText(r), c.vectors) << c.input;
    EXPECT_EQ(r.state.zeroLengthCount, c.zeroLength) << c.input;
    EXPECT_EQ(r.state.nextVector, 2 + static_cast<long>(r.store.vectors.size())) << c.input;
  }
}

TEST(Interpreter, ZeroLengthLineKeepsPosition) {
  Reading r = readPlot("PA10,10;PD10,10,20,10;");
  EXPECT_EQ(r.state.zeroLengthCount, 1);
  EXPECT_EQ(vectorsText(r), "(10,10)-(20,10) ");
}

TEST(Interpreter, BoundsStartEmpty) {
  Reading r = readPlot("PA-500,-300;PD-100,-200;");
  EXPECT_EQ(r.store.bounds.minX, -500);
  EXPECT_EQ(r.store.bounds.minY, -300);
  EXPECT_EQ(r.store.bounds.maxX, -100);
  EXPECT_EQ(r.store.bounds.maxY, -200);
  Reading empty = readPlot("IN;SP1;");
  EXPECT_EQ(empty.store.bounds.minX, 0);
  EXPECT_EQ(empty.store.bounds.maxY, 0);
}

// PE's pairs go through the same hooks as PA's: SC factors, line types,
// pen changes and the pen state all apply.
TEST(Interpreter, EncodedPolylines) {
  using testing::encodeNumber;
  using testing::encodePair;
  const struct {
    std::string input;
    const char* vectors;
  } cases[] = {
      {"SC0,100,0,100;PE<=" + encodePair(1, 1) + encodePair(1, 1) + ";", "(100,72)-(200,144) "},
      {"PA5,5;PE7" + encodePair(-5, 10, true) + "<" + encodePair(0, 10, true) + encodePair(5, 0, true) + ";",
       "(5,5)-(0,15) (0,25)-(5,25) "},
      // After PE the pen is down when the last pair drew, up when it moved.
      {"PE" + encodePair(10, 0) + ";PA20,0;", "(0,0)-(10,0) (10,0)-(20,0) "},
      // (The pen put down at the origin and lifted again is a dot there.)
      {"PD;PE<" + encodePair(10, 0) + ";PA20,0;", "(0,0)-(0,0) "},
      // The capital letters of the data are digits, not commands.
      {"PE" + encodePair(1, 0) + "PUSP2PA;PA5,0;", "(0,0)-(1,0) (1,0)-(5,0) "},
      {"PE;PA5,0;", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(vectorsText(readPlot(c.input)), c.vectors) << c.input;

  // ":" selects a pen like SP; the next pair still draws, as on a plotter.
  Reading pens = readPlot("PE:" + encodeNumber(2) + encodePair(10, 0) + ":" + encodeNumber(3) + encodePair(10, 0) +
                          ":" + encodeNumber(9) + ";");
  EXPECT_EQ(vectorsText(pens), "(0,0)-(10,0) (10,0)-(20,0) ");
  ASSERT_EQ(pens.store.penChangeCount, 2);
  EXPECT_EQ(pens.store.penChange(1).pen, 2);
  EXPECT_EQ(pens.store.penChange(2).pen, 3);
  EXPECT_EQ(pens.store.penChange(2).firstVector, 3);

  // A patterned line is cut into dashes; a pen-up pair restarts the pattern.
  Reading dashed = readPlot("LT2;PE" + encodePair(1000, 0) + ";");
  EXPECT_GT(dashed.store.vectors.size(), 1u);
  Reading lifted = readPlot("LT2;PE" + encodePair(50, 0) + "<" + encodePair(0, 100) + ";");
  EXPECT_EQ(lifted.state.patternPhase, 0);
}

TEST(Interpreter, PenChanges) {
  Reading same = readPlot("SP1;PD0,0,10,0;SP1;");
  EXPECT_EQ(same.store.penChangeCount, 1);
  EXPECT_EQ(same.store.penChange(1).pen, 1);
  EXPECT_EQ(same.store.penChange(1).firstVector, 1);

  Reading twice = readPlot("SP2;SP3;");
  EXPECT_EQ(twice.store.penChangeCount, 2);
  EXPECT_EQ(twice.store.penChange(1).pen, 2);
  EXPECT_EQ(twice.store.penChange(1).firstVector, 1);
  EXPECT_EQ(twice.store.penChange(2).pen, 3);
  EXPECT_EQ(twice.store.penChange(2).firstVector, 2);

  for (const char* ignored : {"SP 2;", "SP0;", "SP7;", "SP9;", "SP;"}) {
    Reading r = readPlot(ignored);
    EXPECT_EQ(r.store.penChangeCount, 0) << ignored;
    EXPECT_EQ(r.store.penChange(1).pen, 1) << ignored;
  }
  // Only one character counts: the "2" of SP12 is skipped.
  EXPECT_EQ(readPlot("SP12;").store.penChange(1).pen, 1);

  // A new pen makes the next point a move.
  Reading r = readPlot("SP1;PA0,0;PD10,0;SP2;PA20,0,30,0;");
  EXPECT_EQ(vectorsText(r), "(0,0)-(10,0) (20,0)-(30,0) ");
  EXPECT_EQ(r.store.penChange(2).pen, 2);
  EXPECT_EQ(r.store.penChange(2).firstVector, 3);
}

TEST(Interpreter, PenChangesBeyondSixteenBits) {
  std::string input;
  for (int i = 0; i < 40000; ++i) input += i % 2 ? "SP1;" : "SP2;";
  Reading r = readPlot(input);
  EXPECT_EQ(r.store.penChangeCount, 40000);
  EXPECT_EQ(r.store.penChange(40000).pen, 1);
}

TEST(Interpreter, Labels) {
  const struct {
    const char* input;
    const char* texts;  // entries separated by "|"
  } cases[] = {
      {"LBHello\x03", "Hello"},
      {"LB  Hi\x03", "Hi"},
      {"DT*;LBabc*", "abc*"},
      {"DT!;LBabc!", "abc"},
      {"DT;;LBa,b;", "a,b;"},
      // The search starts after DT: no TL reads the "B" and loses the label.
      {"DT;LBab;", "ab;"},
      {"LBone\r\ntwo\x03", "one|two"},
      {"LBone\rtwo\r\n\r\nx\x03", "one|two||x"},
      // A terminator right after a carriage return ends the label there.
      {"LBa\r\x03", "a"},
      {"LBa\rb\r\x03", "a|b"},
      {"LB\x03", ""},
      // DF and IN restore the default terminator.
      {"DT*;DF;LBa*b\x03", "a*b"},
      // DT's mode 1: the terminator is not printed; 0 or none as before.
      {"DT*,1;LBabc*", "abc"},
      {"DT*,0;LBabc*", "abc*"},
      {"DT*,1;DF;DT*;LBabc*", "abc*"},
      {"DT*LBabc*", "abc*"},
      {"LBtab\tand\nfeed\x03", "tab\tand\nfeed"},
  };
  for (const auto& c : cases) {
    Reading r = readPlot(c.input);
    std::string texts;
    for (std::size_t i = 0; i < r.store.labels.size(); ++i) texts += (i == 0 ? "" : "|") + r.store.labels[i].text;
    EXPECT_EQ(texts, c.texts) << c.input;
  }
}

TEST(Interpreter, DotsWhereSomethingIsDrawn) {
  const struct {
    const char* input;
    const char* vectors;
  } cases[] = {
      // A tick crosses the point where the pen went down; one of no length
      // is a dot.
      {"PU100,100;PD;XT;PU;", "(100,64)-(100,136) "},
      {"TL0,0;PU200,200;PD;XT;PU;", "(200,200)-(200,200) "},
      // Only inside the IW window, and never at an infinite point.
      {"IW0,0,50,50;PU100,100;PD100,100;PU10,10;PD10,10;", "(10,10)-(10,10) "},
      {"PA1e999,0;PD;PU;PA1e999,0;PD1e999,0;", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(vectorsText(readPlot(c.input)), c.vectors) << c.input;
}

TEST(Interpreter, LabelLinesMoveDownAndNextPointMoves) {
  Reading r = readPlot("PA100,1000;PD;LBone\r\ntwo\x03PA200,200;");
  ASSERT_EQ(r.store.labelCount(), 2);
  EXPECT_EQ(r.store.labels[0].x, 100);
  EXPECT_EQ(r.store.labels[0].y, 1000);
  EXPECT_EQ(r.store.labels[1].x, 100);
  EXPECT_EQ(r.store.labels[1].y, 1000 - 216);
  EXPECT_EQ(r.store.labels[1].charWidth, 75);
  EXPECT_EQ(r.store.labels[1].charHeight, 108);
  EXPECT_EQ(r.store.labels[1].direction, 10);
  // The PA pair is a move; relative pairs start from the cell after the
  // last line's text (one character: 1.5 x 75 along). The pen put down
  // before the label left a dot.
  EXPECT_EQ(r.state.position.x, 200);
  EXPECT_EQ(vectorsText(r), "(100,1000)-(100,1000) ");
  Reading next = readPlot("PA100,1000;PD;LBx\r\ny\x03PR5,0,10,0;");
  EXPECT_EQ(vectorsText(next), "(100,1000)-(100,1000) (217.5,784)-(227.5,784) ");
}

TEST(Interpreter, LabelBoundsByDirection) {
  // Two characters of 75 x 108: w = 75 + 75 x 1.5 = 187.5, h = 216.
  const struct {
    const char* direction;
    double minX, minY, maxX, maxY;
  } cases[] = {
      {"", 1000, 1000, 1187.5, 1216},
      {"DI-1,0;", 812.5, 784, 1000, 1000},
      {"DI0,1;", 784, 1000, 1000, 1187.5},
      {"DI0,-1;", 1000, 812.5, 1216, 1000},
  };
  for (const auto& c : cases) {
    Reading r = readPlot(std::string(c.direction) + "PA1000,1000;LBab\x03");
    const Bounds& b = r.store.bounds;
    EXPECT_EQ(b.minX, c.minX) << c.direction;
    EXPECT_EQ(b.minY, c.minY) << c.direction;
    EXPECT_EQ(b.maxX, c.maxX) << c.direction;
    EXPECT_EQ(b.maxY, c.maxY) << c.direction;
  }
}

TEST(Interpreter, Directions) {
  // The nearest axis of (run, rise): 10 in (-45, 45], 1 in (45, 135], 0
  // beyond +-135, -1 in (-135, -45]; the angle is kept for /T.
  const struct {
    const char* input;
    double direction;
    double angle;
  } cases[] = {
      {"DI;", 10, 0},         {"DI0,0;", 10, 0},     {"DI1,0;", 10, 0},      {"DI100,0;", 10, 0},
      {"DI1,1;", 10, 45},     {"DI0,1;", 1, 90},     {"DI0,0.5;", 1, 90},    {"DR-1,1;", 1, 135},
      {"DI-1,0;", 0, 180},    {"DI-1,-1;", 0, -135}, {"DR0,-1;", -1, -90},   {"DI1,-1;", -1, -45},
      {"DR0.7,0.7;", 10, 45}, {"DI0,1;DI;", 10, 0},  {"DI0,1;DF;", 10, 0},   {"DI5;", 10, 0},
  };
  for (const auto& c : cases) {
    Reading r = readPlot(std::string(c.input) + "LBx\x03");
    ASSERT_EQ(r.store.labelCount(), 1);
    EXPECT_EQ(r.store.labels[0].direction, c.direction) << c.input;
    EXPECT_NEAR(r.store.labels[0].angle, c.angle, 1e-12) << c.input;
  }
}

TEST(Interpreter, CharacterMoveAndSize) {
  const struct {
    const char* input;
    double x, y;
  } moves[] = {
      {"PA100,100;CP;", 100, 316},
      // Character cells: 1.5 x 75 a space along, 2 x 108 a line across.
      {"PA100,100;CP5,0;", 662.5, 100},
      {"PA100,100;CP-5,0;", -462.5, 100},
      {"PA100,100;CP5,1;", 662.5, 316},
      {"PA100,100;DI-1,0;CP;", 100, -116},
      {"PA100,100;DI-1,0;CP1,1;", -12.5, -116},
      {"PA100,100;DI0,1;CP2,1;", -116, 325},
      {"PA100,100;SI0.2488,0.4976;CP1,1;", 250, 500},
      {"PA100,100;SR1,2;CP1,1;", 250, 388},
  };
  for (const auto& c : moves) {
    Reading r = readPlot(c.input);
    EXPECT_NEAR(r.state.position.x, c.x, 1e-3) << c.input;
    EXPECT_NEAR(r.state.position.y, c.y, 1e-3) << c.input;
  }

  Reading si = readPlot("SI0.2,0.3;");
  EXPECT_NEAR(si.state.charWidth, 80.39, 0.01);
  EXPECT_NEAR(si.state.charHeight, 120.58, 0.01);
  for (const char* restore : {"SI0.2,0.3;SI0.2;", "SI0.2,0.3;SR;", "SI0.2,0.3;IN;"}) {
    Reading r = readPlot(restore);
    EXPECT_EQ(r.state.charWidth, 75) << restore;
    EXPECT_EQ(r.state.charHeight, 108) << restore;
  }
  Reading zeroHeight = readPlot("SI0.2,0.3;SI1,0;");
  EXPECT_EQ(zeroHeight.state.charWidth, si.state.charWidth);
}

TEST(Interpreter, TicksAreSolidAndKeepPosition) {
  Reading xt = readPlot("PA500,500;XT;");
  ASSERT_EQ(xt.store.vectors.size(), 1u);
  const VectorEntry& v = xt.store.vectors[0];
  EXPECT_EQ(v.x1, 500);
  EXPECT_EQ(v.x2, 500);
  EXPECT_NEAR(v.y1, 464, 1e-5);
  EXPECT_NEAR(v.y2, 536, 1e-5);
  EXPECT_EQ(xt.state.position.y, 500);
  EXPECT_NEAR(xt.store.bounds.minY, 464, 1e-5);

  Reading yt = readPlot("PA500,500;TL1,2;YT;PR0,0;PD10,0;");
  ASSERT_EQ(yt.store.vectors.size(), 2u);
  EXPECT_NEAR(yt.store.vectors[0].x1, 300, 1e-3);
  EXPECT_NEAR(yt.store.vectors[0].x2, 600, 1e-3);
  EXPECT_EQ(yt.store.vectors[1].x1, 500);

  Reading restore = readPlot("TL3,4;TL;");
  EXPECT_EQ(restore.state.tickUp, 0.005f);
  EXPECT_EQ(restore.state.tickDown, 0.005f);
  Reading upOnly = readPlot("TL3,4;TL2;");
  EXPECT_EQ(upOnly.state.tickUp, 0.02f);
  EXPECT_EQ(upOnly.state.tickDown, 0.04f);
}

TEST(Interpreter, ScalingPointsAndRotation) {
  Reading roIn = readPlot("RO90;IN;");
  EXPECT_FALSE(roIn.state.rotated);
  EXPECT_EQ(roIn.state.p1.x, 603);
  EXPECT_EQ(roIn.state.p2.y, 7721);

  Reading roSc = readPlot("RO90;SC;");
  EXPECT_TRUE(roSc.state.rotated);
  EXPECT_EQ(roSc.state.p1.x, 0);
  EXPECT_EQ(roSc.state.p1.y, 610);
  EXPECT_EQ(roSc.state.p2.x, 7200);
  EXPECT_EQ(roSc.state.p2.y, 10610);

  Reading ip = readPlot("IP100,100;PA1,1;");
  EXPECT_EQ(ip.state.p1.x, 100);
  EXPECT_EQ(ip.state.p1.y, 100);
  EXPECT_EQ(ip.state.p2.x, 10100);
  EXPECT_EQ(ip.state.p2.y, 7300);

  Reading sc = readPlot("SC0,100,0,100;PA50,50;");
  EXPECT_EQ(sc.state.scaleX, 100);
  EXPECT_EQ(sc.state.scaleY, 72);
  EXPECT_EQ(sc.state.position.x, 5000);
  EXPECT_EQ(sc.state.position.y, 3600);

  // Without /I the scaling points do not touch the box.
  EXPECT_TRUE(readPlot("IP-1000,-1000,20000,20000;").store.bounds.empty);
  Reading wide = readPlot("IP-1000,-1000,20000,20000;", true);
  EXPECT_EQ(wide.store.bounds.minX, -1000);
  EXPECT_EQ(wide.store.bounds.minY, -1000);
  EXPECT_EQ(wide.store.bounds.maxX, 20000);
  EXPECT_EQ(wide.store.bounds.maxY, 20000);
}

TEST(Interpreter, Failures) {
  const struct {
    const char* input;
    int failure;
  } cases[] = {
      {"SC5,5,0,10;", failure::kDivisionByZero},
      {"SC0,10,3,3;", failure::kDivisionByZero},
      {"IP100,100;", failure::kReadPastEnd},
      {"LBno end", failure::kReadPastEnd},
      {"SP", failure::kReadPastEnd},
      {"DT", failure::kReadPastEnd},
      {"PA10,", failure::kReadPastEnd},
      {"SC0,0,0,0;IP1,2,3,4;", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(failureOf(c.input), c.failure) << c.input;
}

TEST(Interpreter, ReadingDots) {
  auto lines = [](int count) {
    std::string input = "PA0,0;PD";
    for (int i = 1; i <= count; ++i) input += std::to_string(i) + "," + std::to_string(i % 2) + ",";
    input.back() = ';';
    return input;
  };
  EXPECT_EQ(readPlot(lines(47)).console, "");
  EXPECT_EQ(readPlot(lines(48)).console, ".");
  EXPECT_EQ(readPlot(lines(148)).console, "...");
  EXPECT_EQ(readPlot(lines(148)).state.nextVector, 150);
}

// Where a label line starts (`x`, `y`) and where it leaves the pen, for
// "AB" with 75 x 108 cells (box 187.5 wide, a cell 112.5 along) at the pen
// (1000, 1000).
TEST(Interpreter, LabelPlacement) {
  const struct {
    const char* input;
    double x, y, penX, penY;
  } cases[] = {
      {"LBAB\x03", 1000, 1000, 1225, 1000},
      // Blanks of the file move the start; the reader's own blank does not.
      {"LB  AB\x03", 1225, 1000, 1450, 1000},
      {"LB \x03", 1112.5, 1000, 1112.5, 1000},
      // A printed terminator and UTF-8 count as characters.
      {"DT*;LBAB*", 1000, 1000, 1337.5, 1000},
      {"DT*,1;LBAB*", 1000, 1000, 1225, 1000},
      {"LBA\xc3\xbc\x03", 1000, 1000, 1225, 1000},
      // A terminator after a carriage return leaves the pen on the next line.
      {"LBAB\r\x03", 1000, 1000, 1000, 784},
      // Label origins: left, centre, right (a) by bottom, centre, top (b).
      {"LO2;LBAB\x03", 1000, 946, 1225, 946},
      {"LO3;LBAB\x03", 1000, 892, 1225, 892},
      {"LO4;LBAB\x03", 906.25, 1000, 1131.25, 1000},
      {"LO5;LBAB\x03", 906.25, 946, 1131.25, 946},
      {"LO9;LBAB\x03", 812.5, 892, 1037.5, 892},
      // 11 to 19: half a cell away from the point, none in the centre.
      {"LO11;LBAB\x03", 1037.5, 1054, 1262.5, 1054},
      {"LO13;LBAB\x03", 1037.5, 838, 1262.5, 838},
      {"LO15;LBAB\x03", 906.25, 946, 1131.25, 946},
      {"LO17;LBAB\x03", 775, 1054, 1000, 1054},
      {"LO19;LBAB\x03", 775, 838, 1000, 838},
      // The whole line as the file has it is placed, its blanks included.
      {"LO7;LB AB\x03", 812.5, 1000, 1037.5, 1000},
      // Other values are ignored; LO; IN and DF restore LO1.
      {"LO5;LO10;LO0;LO1.5;LO20;LBAB\x03", 906.25, 946, 1131.25, 946},
      {"LO5;LO;LBAB\x03", 1000, 1000, 1225, 1000},
      {"LO5;DF;LBAB\x03", 1000, 1000, 1225, 1000},
      // Along and across the direction.
      {"DI0,1;LO5;LBAB\x03", 1054, 906.25, 1054, 1131.25},
      {"DI-1,0;LBAB\x03", 1000, 1000, 775, 1000},
      {"DI0.7,0.7;LBAB\x03", 1000, 1000, 1225, 1000},
  };
  for (const auto& c : cases) {
    Reading r = readPlot(std::string("PA1000,1000;") + c.input);
    ASSERT_GE(r.store.labelCount(), 1) << c.input;
    EXPECT_EQ(r.store.labels[0].x, c.x) << c.input;
    EXPECT_EQ(r.store.labels[0].y, c.y) << c.input;
    EXPECT_EQ(r.state.position.x, c.penX) << c.input;
    EXPECT_EQ(r.state.position.y, c.penY) << c.input;
  }
  // Lines of a label go down across its direction; the next line's
  // relative pairs start after the last one.
  Reading up = readPlot("PA1000,1000;DI0,1;LBA\r\nBC\x03");
  ASSERT_EQ(up.store.labelCount(), 2);
  EXPECT_EQ(up.store.labels[1].x, 1216);
  EXPECT_EQ(up.store.labels[1].y, 1000);
  EXPECT_EQ(up.state.position.y, 1225);
  // A chain of labels: each starts where the last one ended.
  Reading chain = readPlot("PA1000,1000;LBab\x03LB c\x03PR0,0;PD10,0;");
  EXPECT_EQ(chain.store.labels[1].x, 1337.5);
  EXPECT_EQ(vectorsText(chain), "(1450,1000)-(1460,1000) ");
}

// With /T the label runs along its true angle and its box turns with it.
TEST(Interpreter, TurnedLabelBox) {
  Reading r = readPlot("PA1000,1000;DI1,1;LBAB\x03", false, true);
  const double s = std::sqrt(0.5);
  ASSERT_EQ(r.store.labelCount(), 1);
  EXPECT_EQ(r.store.labels[0].angle, 45);
  EXPECT_NEAR(r.state.position.x, 1000 + 225 * s, 1e-9);
  EXPECT_NEAR(r.state.position.y, 1000 + 225 * s, 1e-9);
  const Bounds& b = r.store.bounds;
  EXPECT_NEAR(b.minX, 1000 - 216 * s, 1e-9);
  EXPECT_NEAR(b.maxX, 1000 + 187.5 * s, 1e-9);
  EXPECT_NEAR(b.minY, 1000, 1e-9);
  EXPECT_NEAR(b.maxY, 1000 + (187.5 + 216) * s, 1e-9);
}

}  // namespace
}  // namespace hpgl::plotpic
