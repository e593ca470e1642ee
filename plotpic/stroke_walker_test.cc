// The stroke walker against drawing directly: random patterned drawings
// read with the walker forced on (walking on the reader's thread alone,
// and with helpers) must leave the same store, state and console as
// reading without it - also where the store's limit ends the reading in
// the middle of a walked stroke.
#include "plotpic/stroke_walker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "common/failure.h"
#include "plotpic/interpreter.h"
#include "tests/captured_console.h"

namespace hpgl::plotpic {
namespace {

struct Reading {
  PlotState state;
  DrawingStore store;
  std::string console;
  int failure = 0;
};

constexpr StrokeWalkerSettings kDirect{.startAfter = std::numeric_limits<long>::max()};

// The walker from the first line on, with `helpers` helpers that each wait
// `delay` microseconds after claiming a job (so that the reader takes jobs
// from them).
StrokeWalkerSettings forced(unsigned helpers, unsigned delay = 0) {
  return StrokeWalkerSettings{
      .startAfter = 0, .restAtLeast = 0, .helpers = helpers, .helperDelayMicroseconds = delay};
}

void read(Reading& r, const std::string& input, const StrokeWalkerSettings& walking, std::size_t maxVectors) {
  r.store.maxVectors = maxVectors;
  CapturedConsole captured;
  try {
    interpretHpgl(input, r.state, r.store, captured.console, walking);
  } catch (const Failure& failure) {
    r.failure = failure.number;
  }
  r.console = captured.text();
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Everything reading leaves that the picture or the console shows.
void expectSame(const Reading& direct, const Reading& walked, const std::string& input) {
  SCOPED_TRACE(input);
  EXPECT_EQ(direct.failure, walked.failure);
  EXPECT_EQ(direct.console, walked.console);
  ASSERT_EQ(direct.store.vectors.size(), walked.store.vectors.size());
  std::size_t i = 0;
  for (auto a = direct.store.vectors.begin(), b = walked.store.vectors.begin(); a != direct.store.vectors.end();
       ++a, ++b, ++i) {
    VectorEntry p = *a, q = *b;
    ASSERT_TRUE(sameBits(p.x1, q.x1) && sameBits(p.y1, q.y1) && sameBits(p.x2, q.x2) && sameBits(p.y2, q.y2))
        << "vector " << i;
  }
  const Bounds &p = direct.store.bounds, &q = walked.store.bounds;
  EXPECT_EQ(p.empty, q.empty);
  EXPECT_TRUE(sameBits(p.minX, q.minX) && sameBits(p.minY, q.minY) && sameBits(p.maxX, q.maxX) &&
              sameBits(p.maxY, q.maxY));
  // A failure ends the run before anything is written: then only the
  // console shows, and the walker may have read a pen change further.
  if (direct.failure == 0) {
    EXPECT_EQ(direct.store.penChangeCount, walked.store.penChangeCount);
    for (long k = 1; k <= direct.store.penChangeCount + 1; ++k) {
      EXPECT_EQ(direct.store.penChange(k).firstVector, walked.store.penChange(k).firstVector) << "pen change " << k;
      EXPECT_EQ(direct.store.penChange(k).pen, walked.store.penChange(k).pen) << "pen change " << k;
    }
    EXPECT_EQ(direct.store.labelCount(), walked.store.labelCount());
    EXPECT_EQ(direct.store.clippedVectors, walked.store.clippedVectors);
    EXPECT_EQ(direct.state.nextVector, walked.state.nextVector);
    EXPECT_EQ(direct.state.zeroLengthCount, walked.state.zeroLengthCount);
    EXPECT_TRUE(sameBits(direct.state.position.x, walked.state.position.x) &&
                sameBits(direct.state.position.y, walked.state.position.y));
    EXPECT_EQ(direct.state.patternPhase, walked.state.patternPhase);
  }
}

// Strokes of every line type, with what a walked stroke must hand back or
// leave alone: repeated points (dots and zero-length lines), lines far
// longer than the pattern, pen changes, LT and PU without pairs in the
// middle of a stroke, relative pairs, IW windows, symbols, labels, ticks.
std::string randomDrawing(std::mt19937& random, int strokes) {
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::string text = "IN;";
  int x = 5000, y = 4000;
  for (int s = 0; s < strokes; ++s) {
    switch (pick(24)) {
      case 0:
        text += "SP" + std::to_string(1 + pick(3)) + ";";
        break;
      case 1:
        text += pick(2) ? "IW2000,1500,8000,6000;" : "IW;";
        break;
      case 2:
        text += "LT;";
        break;
      case 3:
        text += "LT" + std::to_string(pick(7)) + "," + std::to_string(1 + pick(5)) + ";";
        break;
      case 4:
        text += "PR;PD" + std::to_string(pick(400) - 200) + "," + std::to_string(pick(400) - 200) + ";PA;";
        break;
      case 5:
        text += "SM*;PD" + std::to_string(x) + "," + std::to_string(y) + ";SM;";
        break;
      case 6:
        text += "LBab\x03";
        break;
      case 7:
        text += "XT;";
        break;
      default:
        break;
    }
    if (pick(3) != 0) text += "LT" + std::to_string(pick(7)) + ";";
    if (pick(6) != 0) {
      text += "PU" + std::to_string(x) + "," + std::to_string(y) + ";";
    } else if (pick(2) == 0) {
      text += "PU;";
    }
    text += "PD";
    int points = pick(12);
    for (int p = 0; p < points; ++p) {
      int r = pick(10);
      if (r == 0) {
        // the same point again
      } else if (r == 1) {
        x += pick(20000) - 10000;
        y += pick(20000) - 10000;
      } else {
        x += pick(600) - 300;
        y += pick(600) - 300;
      }
      text += (p ? "," : "") + std::to_string(x) + "," + std::to_string(y);
      if (pick(15) == 0) text += ";LT" + std::to_string(1 + pick(6)) + ";PD";
      if (pick(20) == 0) text += ";PU;PD";
    }
    text += ";\n";
  }
  return text + "PU;SP0;";
}

TEST(StrokeWalker, DrawsWhatDirectDrawingDraws) {
  std::mt19937 random(20261225);
  for (int round = 0; round < 60; ++round) {
    std::string input = randomDrawing(random, 20 + round * 4);
    Reading direct;
    read(direct, input, kDirect, DrawingStore::kMaxVectors);
    // The reader alone; with helpers; with helpers so slow that the reader
    // takes jobs from them.
    for (StrokeWalkerSettings walking : {forced(0), forced(2), forced(2, 50)}) {
      Reading walked;
      read(walked, input, walking, DrawingStore::kMaxVectors);
      expectSame(direct, walked, input);
    }
  }
}

TEST(StrokeWalker, FailsWhereDirectDrawingFails) {
  // The store's limit reached anywhere in the drawing: in the middle of a
  // walked stroke, at a stroke's dots, between strokes.
  std::mt19937 random(7);
  for (int round = 0; round < 12; ++round) {
    std::string input = randomDrawing(random, 80);
    Reading whole;
    read(whole, input, kDirect, DrawingStore::kMaxVectors);
    std::size_t stored = whole.store.vectors.size();
    for (std::size_t limit : {std::size_t{3}, stored / 3, stored / 2 + 1, stored}) {
      Reading direct, walked;
      read(direct, input, kDirect, limit);
      read(walked, input, forced(2, static_cast<unsigned>(round % 2 * 50)), limit);
      expectSame(direct, walked, input);
    }
  }
}

TEST(StrokeWalker, ManyPatternedStrokes) {
  // Enough strokes to go round the jobs several times while helpers walk;
  // strokes too long for one job among them.
  std::string input = "IN;SP1;";
  std::mt19937 random(3);
  for (int s = 0; s < 3; ++s) {
    input += "LT2;PU0,0;PD";
    for (int p = 0; p < 5000; ++p) input += (p ? "," : "") + std::to_string(random() % 10000) + ",10";
    input += ";";
  }
  for (int s = 0; s < 3000; ++s) {
    if (s % 40 == 0) input += "SP" + std::to_string(s / 40 % 6 + 1) + ";";
    input += "LT" + std::to_string(s % 7) + ";PU" + std::to_string(random() % 10000) + "," +
             std::to_string(random() % 7200) + ";PD";
    for (int p = 0; p < 8; ++p) {
      input += (p ? "," : "") + std::to_string(random() % 10000) + "," + std::to_string(random() % 7200);
    }
    input += ";";
  }
  Reading direct;
  read(direct, input, kDirect, DrawingStore::kMaxVectors);
  for (StrokeWalkerSettings walking : {forced(1), forced(3), forced(3, 20)}) {
    Reading walked;
    read(walked, input, walking, DrawingStore::kMaxVectors);
    expectSame(direct, walked, "(3000 strokes)");
  }
}

}  // namespace
}  // namespace hpgl::plotpic
