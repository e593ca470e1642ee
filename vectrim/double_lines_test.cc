// Double-line elimination: exact copies and their pens, the longer of two
// overlapping lines surviving, the threshold, and the console lines.
#include "vectrim/double_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vectrim/testing/optimizer_fixtures.h"

namespace hpgl::vectrim {
namespace {

using testing::CapturedConsole;
using testing::Segment;

struct Case {
  const char* name;
  std::vector<Segment> segments;
  float threshold;
  std::vector<Segment> remaining;
  int doubles;
};

const Case kCases[] = {
    {"copy, higher pen survives", {{0, 0, 100, 0, 1}, {0, 0, 100, 0, 3}}, 0.01f, {{0, 0, 100, 0, 3}}, 1},
    {"copy, lower pen second", {{0, 0, 100, 0, 3}, {0, 0, 100, 0, 1}}, 0.01f, {{0, 0, 100, 0, 3}}, 1},
    {"copy drawn backwards", {{0, 0, 100, 0, 2}, {100, 0, 0, 0, 2}}, 0.01f, {{0, 0, 100, 0, 2}}, 1},
    {"shorter second", {{0, 0, 100, 0, 1}, {0, 0, 60, 0, 2}}, 0.01f, {{0, 0, 100, 0, 1}}, 1},
    // Slots are exchanged: the longer line moves to slot 1 with its own pen.
    {"shorter first", {{0, 0, 60, 0, 1}, {0, 0, 100, 0, 2}}, 0.01f, {{0, 0, 100, 0, 2}}, 1},
    {"common end point", {{20, 0, 100, 0, 1}, {0, 0, 100, 0, 2}}, 0.01f, {{0, 0, 100, 0, 2}}, 1},
    {"common end point, longer first", {{0, 0, 100, 0, 2}, {20, 0, 100, 0, 1}}, 0.01f, {{0, 0, 100, 0, 2}}, 1},
    {"0.57 degrees apart", {{0, 0, 100, 0}, {0, 0, 100, 1}}, 0.01f, {{0, 0, 100, 0}, {0, 0, 100, 1}}, 0},
    {"0.57 degrees apart with /M1", {{0, 0, 100, 0}, {0, 0, 100, 1}}, 1.0f, {{0, 0, 100, 1}}, 1},
    {"overlap without common point", {{0, 0, 100, 0}, {50, 0, 150, 0}}, 0.01f, {{0, 0, 100, 0}, {50, 0, 150, 0}}, 0},
    // The first copy absorbs the second and is then done; the third stays.
    {"three copies", {{0, 0, 9, 9}, {0, 0, 9, 9}, {0, 0, 9, 9}}, 0.01f, {{0, 0, 9, 9}, {0, 0, 9, 9}}, 1},
    {"/M0 keeps overlaps", {{0, 0, 100, 0}, {0, 0, 60, 0}, {5, 5, 7, 7}, {5, 5, 7, 7}}, 0.0f,
     {{0, 0, 100, 0}, {0, 0, 60, 0}, {5, 5, 7, 7}}, 1},
    // A line at a common point with another gradient is passed over.
    {"other gradient in between", {{0, 0, 100, 0}, {0, 0, 50, 50}, {0, 0, 30, 0}}, 0.01f,
     {{0, 0, 100, 0}, {0, 0, 50, 50}}, 1},
    {"no line", {}, 0.01f, {}, 0},
};

TEST(DoubleLines, Cases) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    LineTable table = testing::makeTable(c.segments);
    CapturedConsole console;
    EXPECT_EQ(eliminateDoubleLines(table, c.threshold, console.console), c.doubles);
    EXPECT_EQ(table.count, static_cast<int>(c.remaining.size()));
    EXPECT_TRUE(testing::slots(table, table.count) == c.remaining);
  }
}

TEST(DoubleLines, ConsoleLines) {
  std::vector<Segment> lines;
  for (int k = 0; k < 120; ++k) lines.push_back({0, k, 10, k});
  for (int k = 0; k < 5; ++k) lines.push_back({10, k, 0, k, 2});
  LineTable table = testing::makeTable(lines);
  CapturedConsole console;
  eliminateDoubleLines(table, 0.01f, console.console);
  // One dot per 50 lines of the 125; every number followed by one blank.
  EXPECT_EQ(console.text(),
            "Searching for double lines..\n"
            " 5 double Lines of  125  Lines found\n"
            "Restoring\n"
            " 120 Lines remain\n");
}

}  // namespace
}  // namespace hpgl::vectrim
