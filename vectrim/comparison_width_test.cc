// Comparisons whose width decides the result, checked on the program's
// joinings and double-line search and on the reference loops alike (the
// equivalence tests cannot see a width that both get wrong):
// - gradients are 32-bit floats, their difference is taken in double and
//   compared strictly with the threshold widened to double;
// - squared lengths are compared after rounding to 32-bit floats, and on
//   equal rounded lengths the later line (B) wins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vectrim/collinear_join.h"
#include "vectrim/double_lines.h"
#include "vectrim/line_sort.h"
#include "vectrim/testing/reference_optimizer.h"
#include "vectrim/testing/optimizer_fixtures.h"

namespace hpgl::vectrim {
namespace {

using testing::CapturedConsole;
using testing::Segment;

enum class Step { kFast, kSlow, kDoubles };
const char* stepName(Step s) { return s == Step::kFast ? "fast" : s == Step::kSlow ? "slow" : "doubles"; }

// Runs one step over the segments, with the program's code or the
// reference loops; returns the remaining lines.
std::vector<Segment> runStep(Step step, bool reference, const std::vector<Segment>& segments, float threshold) {
  LineTable table = testing::makeTable(segments);
  std::vector<float> gradientList = testing::gradients(table);
  CapturedConsole console;
  if (step == Step::kDoubles) {
    if (reference)
      reference::eliminateDoubleLines(table, threshold, console.console);
    else
      eliminateDoubleLines(table, threshold, console.console);
  } else if (step == Step::kSlow) {
    if (reference)
      reference::slowJoin(table, gradientList, threshold, console.console);
    else
      slowJoin(table, gradientList, threshold, console.console);
  } else {
    std::vector<int> order = testing::identityOrder(table.count);
    SortState state;
    sortByGradient(order, gradientList, 1, table.count, state, console.console);
    if (reference)
      reference::fastJoin(table, gradientList, order, threshold, console.console);
    else
      fastJoin(table, gradientList, order, threshold, console.console);
  }
  return testing::slots(table, table.count);
}

void expectEveryStep(const std::vector<Step>& steps, const std::vector<Segment>& segments, float threshold,
                     const std::vector<Segment>& expected) {
  for (Step step : steps) {
    for (bool reference : {false, true}) {
      SCOPED_TRACE(std::string(stepName(step)) + (reference ? " (reference)" : ""));
      EXPECT_TRUE(runStep(step, reference, segments, threshold) == expected);
    }
  }
}

// Line A runs from (0,0) to (1000000, rise); line B has the run and rise
// below. Their gradient difference d lies just around the default
// threshold T = 0.01f (0.00999999977648...). The runs are multiples of 8,
// whole 32-bit floats like every coordinate the table holds:
struct WidthCase {
  const char* name;
  int riseA;
  int runB, riseB;
  bool close;
};
const WidthCase kWidthCases[] = {
    // d < T, but d rounded to a float is T: a float difference would fail.
    {"just below, rounds to the threshold", 15, 105522568, 20000, true},
    // d == T exactly: strictly less fails.
    {"exactly the threshold", 16, 104968736, 20000, false},
    // T < d < 0.01: the threshold is the float T widened, not 0.01 in double.
    {"between the float and the decimal", 17, 104420688, 20000, false},
    // A horizontal, B's gradient exactly T.
    {"horizontal and exactly the threshold", 0, 114591560, 20000, false},
};

TEST(ReviewConformance, GradientDifferenceIsDoubleAndStrictlyBelowTheWidenedThreshold) {
  const float threshold = 0.01f;
  for (const WidthCase& c : kWidthCases) {
    SCOPED_TRACE(c.name);
    // The premise: the gradients stand where the case says.
    LineTable probe = testing::makeTable({{0, 0, 1000000, c.riseA}, {0, 0, c.runB, c.riseB}});
    const double d = static_cast<double>(probe.gradient(2)) - static_cast<double>(probe.gradient(1));
    const double t = static_cast<double>(threshold);
    if (c.close) {
      ASSERT_LT(d, t);
      ASSERT_EQ(static_cast<float>(d), threshold);
    } else if (c.riseA == 16 || c.riseA == 0) {
      ASSERT_EQ(d, t);
    } else {
      ASSERT_GT(d, t);
      ASSERT_LT(d, 0.01);
    }

    // Joining: B continues A from A's end point.
    const Segment a{0, 0, 1000000, c.riseA};
    const Segment b{1000000, c.riseA, 1000000 + c.runB, c.riseA + c.riseB};
    const std::vector<Segment> joined = c.close ? std::vector<Segment>{{0, 0, b.x2, b.y2}} : std::vector<Segment>{a, b};
    expectEveryStep({Step::kFast, Step::kSlow}, {a, b}, threshold, joined);

    // Double lines: B leaves A's start point; the shorter A goes.
    const Segment longB{0, 0, c.runB, c.riseB};
    const std::vector<Segment> kept = c.close ? std::vector<Segment>{longB} : std::vector<Segment>{a, longB};
    expectEveryStep({Step::kDoubles}, {a, longB}, threshold, kept);
  }
}

TEST(ReviewConformance, SquaredLengthsAreComparedRoundedAndEqualOnesFavourB) {
  // 1000000^2 and 1000000^2 + 1 round to the same float: the first line is
  // longer by exact arithmetic, yet the second one wins. The gradients
  // differ by about 0.00006 degrees.
  const Segment longer{0, 0, 1000000, 1, 2};
  const Segment shorter{0, 0, 1000000, 0, 5};
  // Joining: A takes B's end point (case "B starts where A starts") and
  // keeps its own pen.
  expectEveryStep({Step::kSlow}, {longer, shorter}, 0.01f, {{0, 0, 1000000, 0, 2}});
  // Double lines: the slots are exchanged, B survives with its own pen.
  expectEveryStep({Step::kDoubles}, {longer, shorter}, 0.01f, {shorter});

  // Equal exact lengths (25) in different directions, under /M40.
  // From a common start point: the result spans B.
  expectEveryStep({Step::kSlow}, {{0, 0, 5, 0, 1}, {0, 0, 4, 3, 3}}, 40.0f, {{0, 0, 4, 3, 1}});
  expectEveryStep({Step::kDoubles}, {{0, 0, 5, 0, 1}, {0, 0, 4, 3, 3}}, 40.0f, {{0, 0, 4, 3, 3}});
  // Towards a common end point: the result spans B as well.
  expectEveryStep({Step::kSlow}, {{0, 0, 5, 0, 1}, {1, 3, 5, 0, 3}}, 40.0f, {{1, 3, 5, 0, 1}});
  expectEveryStep({Step::kDoubles}, {{0, 0, 5, 0, 1}, {1, 3, 5, 0, 3}}, 40.0f, {{1, 3, 5, 0, 3}});
}

}  // namespace
}  // namespace hpgl::vectrim
