// Collinear joining: the merge rule, chains in both slot orders, absorption
// of the shorter line, the threshold cases, the drifting group that only the
// fast joining joins, and the console text of every run.
#include "vectrim/collinear_join.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vectrim/line_sort.h"
#include "vectrim/testing/optimizer_fixtures.h"

namespace hpgl::vectrim {
namespace {

using testing::CapturedConsole;
using testing::Segment;

struct Joined {
  std::vector<Segment> lines;   // slots 1..n after joining
  std::vector<Segment> behind;  // the removed slots up to the old n
  std::string console;
  int total;
};

Joined join(const std::vector<Segment>& segments, float threshold, bool fast) {
  LineTable table = testing::makeTable(segments);
  const int n = table.count;
  std::vector<float> gradientList = testing::gradients(table);
  CapturedConsole console;
  int total;
  if (fast) {
    std::vector<int> order = testing::identityOrder(n);
    SortState state;
    CapturedConsole sortConsole;
    sortByGradient(order, gradientList, 1, n, state, sortConsole.console);
    total = fastJoin(table, gradientList, order, threshold, console.console);
  } else {
    total = slowJoin(table, gradientList, threshold, console.console);
  }
  std::vector<Segment> all = testing::slots(table, n);
  return {std::vector<Segment>(all.begin(), all.begin() + table.count),
          std::vector<Segment>(all.begin() + table.count, all.end()), console.text(), total};
}

std::string runsText(const std::vector<int>& counts, const std::string& dots = "") {
  std::string text;
  for (std::size_t k = 0; k < counts.size(); ++k)
    text += "\nRun " + std::to_string(k + 1) + " " + dots + "\n " + std::to_string(counts[k]) + "  Lines connected\n";
  return text;
}

enum Mode { kFast = 1, kSlow = 2, kBoth = 3 };

struct Case {
  const char* name;
  int modes;
  std::vector<Segment> segments;
  float threshold;
  std::vector<Segment> result;
  std::vector<int> runs;
};

const std::vector<Segment> kChain = {{0, 0, 10, 0}, {10, 0, 20, 0}, {20, 0, 30, 0}};
const std::vector<Segment> kChainShuffled = {{20, 0, 30, 0}, {0, 0, 10, 0}, {10, 0, 20, 0}};
// Long pieces whose gradients are about 0, 0.008 and 0.016 degrees.
const std::vector<Segment> kDrifting = {{0, 0, 100000, 0}, {100000, 0, 200000, 14}, {200000, 14, 300000, 42}};

const Case kCases[] = {
    {"chain in order", kBoth, kChain, 0.01f, {{0, 0, 30, 0}}, {2, 0}},
    // Slot 3 joins slot 1 first; the grown line meets slot 2 only in run 2.
    {"chain shuffled", kBoth, kChainShuffled, 0.01f, {{0, 0, 30, 0}}, {1, 1, 0}},
    {"chain drawn backwards", kBoth, {{10, 0, 0, 0}, {20, 0, 10, 0}, {30, 0, 20, 0}}, 0.01f, {{0, 0, 30, 0}}, {2, 0}},
    {"shorter first grows", kBoth, {{0, 0, 40, 0, 2}, {0, 0, 100, 0, 3}}, 0.01f, {{0, 0, 100, 0, 2}}, {1, 0}},
    {"longer first absorbs", kBoth, {{0, 0, 100, 0, 3}, {0, 0, 40, 0, 2}}, 0.01f, {{0, 0, 100, 0, 3}}, {1, 0}},
    {"shared end point, shorter absorbed", kBoth, {{0, 0, 100, 0}, {60, 0, 100, 0}}, 0.01f, {{0, 0, 100, 0}}, {1, 0}},
    {"equal lengths from one point", kBoth, {{0, 0, 10, 0, 1}, {0, 0, 10, 0, 4}}, 0.01f, {{0, 0, 10, 0, 1}}, {1, 0}},
    {"0 and 0.005 degrees", kBoth, {{0, 0, 100000, 0}, {100000, 0, 200000, 9}}, 0.01f, {{0, 0, 200000, 9}}, {1, 0}},
    {"0 and 0.02 degrees",
     kBoth,
     {{0, 0, 100000, 0}, {100000, 0, 200000, 35}},
     0.01f,
     {{0, 0, 100000, 0}, {100000, 0, 200000, 35}},
     {0}},
    {"0 and 0.02 degrees with /M0.05", kBoth, {{0, 0, 100000, 0}, {100000, 0, 200000, 35}}, 0.05f,
     {{0, 0, 200000, 35}}, {1, 0}},
    {"/M0 joins nothing", kBoth, kChain, 0.0f, kChain, {0}},
    {"gap", kBoth, {{0, 0, 10, 0}, {11, 0, 20, 0}}, 0.01f, {{0, 0, 10, 0}, {11, 0, 20, 0}}, {0}},
    {"parallel", kBoth, {{0, 0, 10, 0}, {0, 1, 10, 1}}, 0.01f, {{0, 0, 10, 0}, {0, 1, 10, 1}}, {0}},
    // 90 against -89.995: almost 180 apart, there is no wrap-around.
    {"vertical and steep falling", kBoth, {{0, 0, 0, 100000}, {0, 100000, 9, 0}}, 0.01f,
     {{0, 0, 0, 100000}, {0, 100000, 9, 0}}, {0}},
    {"drifting group, fast", kFast, kDrifting, 0.01f, {{0, 0, 300000, 42}}, {2, 0}},
    {"drifting pieces, slow", kSlow, kDrifting, 0.01f, {{0, 0, 200000, 14}, {200000, 14, 300000, 42}}, {1, 0}},
    {"last two of the sorted order",
     kFast,
     {{0, 0, 100, 10}, {5, 5, 10, 10}, {10, 10, 20, 20}},
     0.01f,
     {{0, 0, 100, 10}, {5, 5, 20, 20}},
     {1, 0}},
    {"no line", kBoth, {}, 0.01f, {}, {0}},
    {"one line", kBoth, {{3, 4, 5, 6}}, 0.01f, {{3, 4, 5, 6}}, {0}},
};

TEST(CollinearJoin, Cases) {
  for (const Case& c : kCases) {
    for (bool fast : {true, false}) {
      if (!(c.modes & (fast ? kFast : kSlow))) continue;
      SCOPED_TRACE(std::string(c.name) + (fast ? " (fast)" : " (slow)"));
      Joined j = join(c.segments, c.threshold, fast);
      EXPECT_TRUE(j.lines == c.result);
      EXPECT_EQ(j.console, runsText(c.runs));
      int total = 0;
      for (int r : c.runs) total += r;
      EXPECT_EQ(j.total, total);
    }
  }
}

TEST(CollinearJoin, RemovedLinesStandBehindTheSurvivors) {
  const std::vector<Segment> lines = {{0, 0, 40, 0, 2}, {5, 5, 6, 9, 5}, {0, 0, 100, 0, 3}};
  // The fast joining zeroes what it removes; the pen stays.
  Joined fast = join(lines, 0.01f, true);
  EXPECT_TRUE(fast.lines == (std::vector<Segment>{{0, 0, 100, 0, 2}, {5, 5, 6, 9, 5}}));
  EXPECT_TRUE(fast.behind == (std::vector<Segment>{{0, 0, 0, 0, 3}}));
  // The slow joining only marks it.
  Joined slow = join(lines, 0.01f, false);
  EXPECT_TRUE(slow.lines == fast.lines);
  EXPECT_TRUE(slow.behind == (std::vector<Segment>{{0, 0, 100, 0, 3}}));
}

TEST(CollinearJoin, ProgressDotsOfEveryRun) {
  // 100 horizontal lines that touch nowhere form one group of 100
  // positions: one dot for extending past position 50, ten for positions
  // 10, 20, ..., 100. The slow joining prints one per 20 lines.
  std::vector<Segment> lines;
  for (int k = 0; k < 100; ++k) lines.push_back({0, 2 * k, 10, 2 * k});
  EXPECT_EQ(join(lines, 0.01f, true).console, runsText({0}, std::string(11, '.')));
  EXPECT_EQ(join(lines, 0.01f, false).console, runsText({0}, std::string(5, '.')));
  // Now every second line continues the one before it: the slow joining
  // counts dots over the lines left at the start of each run.
  lines.clear();
  for (int k = 0; k < 50; ++k) lines.push_back({0, 2 * k, 10, 2 * k}), lines.push_back({10, 2 * k, 20, 2 * k});
  Joined slow = join(lines, 0.01f, false);
  EXPECT_EQ(slow.console, "\nRun 1 .....\n 50  Lines connected\n\nRun 2 ..\n 0  Lines connected\n");
  EXPECT_EQ(slow.lines.size(), 50u);
}

TEST(MergeInto, FirstApplicableCaseActs) {
  struct MergeCase {
    Segment a, b;
    bool removed;
    Segment after;
  };
  const MergeCase cases[] = {
      {{0, 0, 10, 0}, {0, 0, 30, 0}, true, {0, 0, 30, 0}},     // same start, B longer
      {{0, 0, 30, 0}, {0, 0, 10, 0}, true, {0, 0, 30, 0}},     // same start, A longer
      {{0, 0, 10, 0}, {10, 0, 30, 0}, true, {0, 0, 30, 0}},    // B starts where A ends
      {{10, 0, 30, 0}, {0, 0, 10, 0}, true, {0, 0, 30, 0}},    // B ends where A starts
      {{20, 0, 30, 0}, {0, 0, 30, 0}, true, {0, 0, 30, 0}},    // same end, B longer
      {{0, 0, 30, 0}, {20, 0, 30, 0}, true, {0, 0, 30, 0}},    // same end, A longer
      {{0, 0, 10, 0}, {0, 0, 10, 0}, true, {0, 0, 10, 0}},     // copies
      {{0, 0, 10, 0}, {20, 0, 30, 0}, false, {0, 0, 10, 0}},   // apart
      {{0, 0, 10, 0}, {5, 0, 15, 0}, false, {0, 0, 10, 0}},    // overlapping, no common point
  };
  for (const MergeCase& c : cases) {
    LineTable table = testing::makeTable({c.a, c.b});
    EXPECT_EQ(mergeInto(table, 1, 2), c.removed);
    EXPECT_TRUE(testing::slots(table, 1)[0] == c.after);
    // B itself is left for the caller to remove.
    EXPECT_TRUE(testing::slots(table, 2)[1] == testing::slots(testing::makeTable({c.b}), 1)[0]);
  }
}

}  // namespace
}  // namespace hpgl::vectrim
