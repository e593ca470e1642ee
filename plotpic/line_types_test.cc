// Unit tests of plotpic's line types: dashes and dots that run on from line
// to line, zero-length pieces, pattern limits and the LT command.
#include "plotpic/line_types.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/captured_console.h"
#include "common/failure.h"
#include "tests/failure_number.h"

namespace hpgl::plotpic {
namespace {

struct Drawing {
  PlotState state;
  DrawingStore store;
  CapturedConsole captured;

  Drawing(int lineType, float patternLength) {
    state.lineType = lineType;
    state.patternLength = patternLength;
  }
  void moveTo(double x, double y) { state.position = {x, y}; }
  void lineTo(double x, double y) {
    state.target = {x, y};
    drawTo(state, store, captured.console);
  }
};

// Pieces along the x axis as (from, to) pairs.
using Pieces = std::vector<std::pair<double, double>>;

void expectPiecesOnX(const Drawing& d, const Pieces& expected) {
  ASSERT_EQ(d.store.vectors.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const VectorEntry& v = d.store.vectors[i];
    EXPECT_NEAR(v.x1, expected[i].first, 1e-4) << "piece " << i;
    EXPECT_NEAR(v.x2, expected[i].second, 1e-4) << "piece " << i;
    EXPECT_EQ(v.y1, 0) << "piece " << i;
    EXPECT_EQ(v.y2, 0) << "piece " << i;
  }
}

TEST(DrawTo, SolidLineIsOneVector) {
  Drawing d(-1, 100);
  d.lineTo(250, 0);
  expectPiecesOnX(d, {{0, 250}});
  EXPECT_EQ(d.state.position.x, 250);
}

TEST(DrawTo, DashesRunOnFromLineToLine) {
  Drawing d(2, 100);
  d.lineTo(250, 0);
  // The line ends on a dash end; the walk passes it inside the next gap.
  expectPiecesOnX(d, {{0, 50}, {100, 150}, {200, 250}});
  EXPECT_FLOAT_EQ(d.state.patternPhase, 0.5f);
  EXPECT_EQ(d.state.position.x, 250);
  // The next line begins with a dot (nothing was left of the dash), then the
  // gap of 0.5; it ends on a pattern boundary, where the last dash has no
  // length and is counted as a zero-length line.
  d.lineTo(500, 0);
  expectPiecesOnX(d, {{0, 50}, {100, 150}, {200, 250}, {249.5, 250.5}, {300, 350}, {400, 450}});
  EXPECT_EQ(d.state.patternPhase, 0);
  EXPECT_EQ(d.state.zeroLengthCount, 1);
  EXPECT_EQ(d.state.position.x, 500);
  EXPECT_EQ(d.state.nextVector, 8);
}

TEST(DrawTo, SecondLineCompletesTheDashInProgress) {
  Drawing d(3, 100);
  d.lineTo(120, 0);
  expectPiecesOnX(d, {{0, 70}, {100, 120}});
  EXPECT_NEAR(d.state.patternPhase, 0.2, 1e-6);
  d.lineTo(400, 0);
  // 50 % of a pattern completes the 70 % dash. The float entries leave the
  // last whole pattern a hair short of the end, where the next dash begins.
  expectPiecesOnX(d, {{0, 70}, {100, 120}, {120, 170}, {200, 270}, {300, 370}, {400, 400}});
  EXPECT_NEAR(d.state.patternPhase, 0, 1e-6);
}

TEST(DrawTo, DotsOfLineTypeOneAlongThreePatterns) {
  Drawing d(1, 100);
  d.lineTo(300, 0);
  expectPiecesOnX(d, {{-0.5, 0.5}, {99.5, 100.5}, {199.5, 200.5}, {299.5, 300.5}});
  EXPECT_EQ(d.state.patternPhase, 0);
  EXPECT_EQ(d.state.position.x, 300);
}

TEST(DrawTo, LineTypeZeroPutsOneDotAtEachLineStart) {
  Drawing d(0, 100);
  d.lineTo(300, 0);
  d.lineTo(350, 0);
  d.lineTo(1000, 0);
  expectPiecesOnX(d, {{-0.5, 0.5}, {299.5, 300.5}, {349.5, 350.5}});
  EXPECT_EQ(d.state.position.x, 1000);
}

TEST(DrawTo, LongDashAndDot) {
  Drawing d(4, 100);
  d.lineTo(200, 0);
  expectPiecesOnX(d, {{0, 80}, {89.5, 90.5}, {100, 180}, {189.5, 190.5}});
}

TEST(DrawTo, DashesFollowTheSegmentDirection) {
  Drawing d(2, 10);
  d.moveTo(10, 10);
  d.lineTo(10 + 30, 10 + 40);  // length 50: five patterns
  ASSERT_EQ(d.store.vectors.size(), 5u);
  const VectorEntry& last = d.store.vectors[4];
  EXPECT_NEAR(last.x1, 10 + 24, 1e-9);
  EXPECT_NEAR(last.y1, 10 + 32, 1e-9);
  EXPECT_NEAR(last.x2, 10 + 27, 1e-9);
  EXPECT_NEAR(last.y2, 10 + 36, 1e-9);
  EXPECT_EQ(d.state.position.x, 40);
  EXPECT_EQ(d.state.position.y, 50);
}

TEST(DrawTo, ZeroLengthLineIsCountedNotStored) {
  Drawing d(2, 100);
  d.moveTo(5, 5);
  d.lineTo(5, 5);
  EXPECT_TRUE(d.store.vectors.empty());
  EXPECT_EQ(d.state.zeroLengthCount, 1);
}

TEST(DrawTo, TinyPatternOnLongLineIsDrawnSolid) {
  Drawing d(2, 0.01f);
  d.state.patternPhase = 0.3f;
  d.lineTo(1000, 0);  // 100000 patterns
  expectPiecesOnX(d, {{0, 1000}});
  EXPECT_EQ(d.state.patternPhase, 0);
  // 10000 patterns are still walked.
  Drawing e(2, 0.1f);
  e.lineTo(1000, 0);
  EXPECT_EQ(e.store.vectors.size(), 10000u);
}

TEST(DrawTo, PatternLengthZeroIsDivisionByZero) {
  Drawing d(2, 0);
  EXPECT_EQ(hpgl::testing::failureNumberOf([&] { d.lineTo(100, 0); }), failure::kDivisionByZero);
}

TEST(DrawTo, PhaseBeyondThePatternStaysInTheRow) {
  Drawing d(2, 100);
  d.state.patternPhase = 1.5f;
  d.lineTo(300, 0);
  EXPECT_EQ(d.state.position.x, 300);
  for (const VectorEntry& v : d.store.vectors) EXPECT_LE(v.x2, 300.5);
}

struct LineTypeCase {
  const char* parameters;  // what follows "LT"
  int lineType;
  double patternPercent;  // of the P1-P2 diagonal; -1: unchanged
};

TEST(LineTypeCommand, TypeAndPatternLength) {
  const LineTypeCase cases[] = {
      {"2,10;", 2, 10},  {"2,0;", 2, 4},    {"2,200;", 2, -1}, {"2,-5;", 2, -1}, {"2;", 2, -1},
      {"6,127.5;", 6, 127.5}, {"0;", 0, -1}, {"7;", -1, -1},  {";P", -1, -1},  {" 2;", -1, -1},
      {"-1;", -1, -1},   {"25;", 2, -1},    {"PA", -1, -1},    {"3PA", 3, -1},
  };
  for (const LineTypeCase& c : cases) {
    PlotState state;
    state.patternLength = 123;
    state.patternPhase = 0.25f;
    PlotScanner scanner(c.parameters, 'T');
    lineTypeCommand(scanner, state);
    EXPECT_EQ(state.lineType, c.lineType) << c.parameters;
    double diagonal = std::sqrt(10000.0 * 10000.0 + 7200.0 * 7200.0);
    float expected = c.patternPercent < 0 ? 123.0f : static_cast<float>(diagonal * c.patternPercent / 100);
    EXPECT_FLOAT_EQ(state.patternLength, expected) << c.parameters;
    EXPECT_EQ(state.patternPhase, 0) << c.parameters;
  }
}

TEST(LineTypeCommand, CapitalAfterTypeIsTheNextCommand) {
  PlotState state;
  PlotScanner scanner("PA1,1;", 'T');
  lineTypeCommand(scanner, state);
  EXPECT_EQ(scanner.current, 'P');
  EXPECT_EQ(scanner.nextMnemonic(), mnemonic("PA"));
}

TEST(LineTypeCommand, MissingCharacterIsReadPastEnd) {
  PlotState state;
  PlotScanner scanner("", 'T');
  EXPECT_EQ(hpgl::testing::failureNumberOf([&] { lineTypeCommand(scanner, state); }), failure::kReadPastEnd);
}

}  // namespace
}  // namespace hpgl::plotpic
