// Tests of the line table: storing and its limit, orientation, swaps,
// compaction and the two line measures.
#include "vectrim/line_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <random>
#include <cstdint>
#include <limits>
#include <vector>

#include "common/failure.h"
#include "tests/failure_number.h"
#include "vectrim/testing/reference_optimizer.h"

namespace hpgl::vectrim {
namespace {

// Builds small line tables from literal lines, runs one table operation on them, and compares the
// records read back slot by slot. Slots count from 1, and storing leaves the count one past the
// last line, so the building helper lowers it before an operation or a read-back takes it as the
// number of lines. Tests that store directly see the raw count, such as 100001 after 100000 lines.
// The gradient is checked twice: against fixed values, and bit for bit against a reference over
// generated slopes.
struct Line {
  float x1, y1, x2, y2;
  int pen = 1;
  // Compares the floats by value, so 0 equals -0 and a line holding a NaN equals nothing, itself
  // included.
  bool operator==(const Line&) const = default;
};

LineTable tableOf(const std::vector<Line>& lines) {
  LineTable table;
  for (const Line& l : lines) table.store(l.x1, l.y1, l.x2, l.y2, static_cast<std::int16_t>(l.pen));
  // After three stores the count is 4, the next free slot; lowered to 3 it names the last line, as
  // loops over 1..count need.
  table.count -= 1;
  return table;
}

// Reads slots 1..count, so lines that an operation left behind the count do not show, and a count
// of 0 gives an empty list. Line types are not carried over.
std::vector<Line> contents(const LineTable& table) {
  std::vector<Line> lines;
  for (int k = 1; k <= table.count; ++k) {
    const LineRecord& r = table[k];
    lines.push_back({r.x1, r.y1, r.x2, r.y2, r.pen});
  }
  return lines;
}

// The smaller x decides and y breaks a tie: {30, 5, 0, 9} turns round because 0 < 30, although 9 >
// 5. Both coordinates move together and the pen stays.
TEST(LineTable, NormalisationRunsFromTheSmallerEndPoint) {
  LineTable table = tableOf({{10, 50, 10, 20, 2},
                             {30, 5, 0, 9, 3},
                             {0, 0, 100, 0},
                             {100, 0, 0, 0},
                             {-5, -7, -5, -9},
                             {-3, 4, -8, 4}});
  table.normaliseOrientation();
  EXPECT_EQ(contents(table), (std::vector<Line>{{10, 20, 10, 50, 2},
                                                {0, 9, 30, 5, 3},
                                                {0, 0, 100, 0},
                                                {0, 0, 100, 0},
                                                {-5, -9, -5, -7},
                                                {-8, 4, -3, 4}}));
}

TEST(LineTable, GrowsPastTheOldLimitAndStopsOnlyAtItsMaximum) {
  LineTable table;
  EXPECT_EQ(table.capacity(), 3000);
  for (int k = 1; k <= 3000; ++k) table.store(static_cast<float>(k), 0, static_cast<float>(k), 1, 1);
  EXPECT_EQ(table.capacity(), 3000);
  // The 3001st line is the first that does not fit in 3000 slots, so this store has to grow the
  // table. Pen 2 marks it for the check after the later growths.
  table.store(0, 0, 1, 1, 2);
  EXPECT_EQ(table.capacity(), 3011);
  for (int k = 3002; k <= 100000; ++k) table.store(static_cast<float>(k), 0, static_cast<float>(k), 1, 1);
  EXPECT_EQ(table.count, 100001);
  // Growth kept every record in its slot.
  EXPECT_EQ(table[3001].pen, 2);
  EXPECT_EQ(table[32767].x1, 32767);
  EXPECT_EQ(table[100000].x1, 100000);
  EXPECT_EQ(table[1].x1, 1);

  LineTable small(5);
  for (int k = 1; k <= 5; ++k) small.store(static_cast<float>(k), 0, static_cast<float>(k), 1, 1);
  EXPECT_EQ(hpgl::testing::failureNumberOf([&] { small.store(1, 2, 3, 4, 1); }), 101);
  // Five stores take the count from 1 to 6; the refused sixth must not advance it.
  EXPECT_EQ(small.count, 6);
}

// A large table lies in huge pages and grows by moving them: every record
// stays, also in a table moved to another after growing.
TEST(LineTable, GrowsLargeKeepingEveryRecord) {
  LineTable table;
  constexpr int kLines = 500000;
  // Whole numbers up to 500000 are exact in a float, so the read-back may compare with plain
  // equality.
  for (int k = 1; k <= kLines; ++k) table.store(static_cast<float>(k), static_cast<float>(-k), 0, 1, static_cast<std::int16_t>(k % 7));
  LineTable moved;
  moved = std::move(table);
  ASSERT_EQ(moved.count, kLines + 1);
  for (int k = 1; k <= kLines; ++k) {
    ASSERT_EQ(moved[k].x1, static_cast<float>(k));
    ASSERT_EQ(moved[k].y1, static_cast<float>(-k));
    ASSERT_EQ(moved[k].pen, k % 7);
  }
}

TEST(LineTable, SwapsMoveWholeRecordsAndASelfSwapChangesNothing) {
  LineTable table = tableOf({{1, 2, 3, 4, 1}, {5, 6, 7, 8, 6}});
  // The pen passes rely on this: gathering swaps a slot with itself whenever a line already stands
  // in its place.
  table.swapLines(2, 2);
  EXPECT_EQ(contents(table), (std::vector<Line>{{1, 2, 3, 4, 1}, {5, 6, 7, 8, 6}}));
  table.swapLines(1, 2);
  EXPECT_EQ(contents(table), (std::vector<Line>{{5, 6, 7, 8, 6}, {1, 2, 3, 4, 1}}));
}

TEST(LineTable, CompactKeepsLiveLinesInOrder) {
  const std::vector<Line> lines = {{0, 0, 1, 0, 1}, {0, 0, 2, 0, 2}, {0, 0, 3, 0, 3}, {0, 0, 4, 0, 4}, {0, 0, 5, 0, 5}};
  {
    LineTable table = tableOf(lines);
    table.compact([](int) { return true; });
    EXPECT_EQ(contents(table), lines);
  }
  {
    LineTable table = tableOf(lines);
    table.compact([](int) { return false; });
    EXPECT_EQ(table.count, 0);
  }
  {
    // Liveness by a mark list, as after the double-line search.
    LineTable table = tableOf(lines);
    std::vector<int> marks = {0, 0, -1, 0, -1, -1};
    // The marks stay put while the records move, so compacting has to ask about a slot number
    // while that slot still holds its original line. Entry 0 is padding, as slots start at 1;
    // slots 2, 4 and 5 are live.
    table.compact([&](int k) { return marks[static_cast<std::size_t>(k)] != 0; });
    EXPECT_EQ(contents(table), (std::vector<Line>{{0, 0, 2, 0, 2}, {0, 0, 4, 0, 4}, {0, 0, 5, 0, 5}}));
    // The removed lines stand behind, in some order.
    std::vector<int> behind = {table[4].pen, table[5].pen};
    // Sorted because the order behind the live lines is left open; the pens 1 and 3 identify the
    // removed records.
    std::sort(behind.begin(), behind.end());
    EXPECT_EQ(behind, (std::vector<int>{1, 3}));
  }
  {
    // Liveness by zeroing, as in the fast joining.
    LineTable table = tableOf(lines);
    table.removeByZeroing(1);
    table.removeByZeroing(4);
    EXPECT_TRUE(LineTable::isZeroed(table[1]));
    // Here the mark lies in the record itself. The live lines also start at 0,0 and end at y 0, so
    // the test for zeroing must look further than those three coordinates.
    table.compact([&](int k) { return !LineTable::isZeroed(table[k]); });
    EXPECT_EQ(contents(table), (std::vector<Line>{{0, 0, 2, 0, 2}, {0, 0, 3, 0, 3}, {0, 0, 5, 0, 5}}));
  }
}

TEST(LineTable, ResizeKeepsTheFirstSlots) {
  LineTable table = tableOf({{0, 0, 1, 0, 1}, {0, 0, 2, 0, 2}, {0, 0, 3, 0, 3}});
  table.resize(2);
  EXPECT_EQ(table.capacity(), 2);
  EXPECT_EQ(table[2].pen, 2);
}

TEST(LineTable, Gradient) {
  constexpr float kMin = -2147483648.0f;
  // The two limits lie 2^32 apart, more than a 32-bit integer can hold. A rise of 1 over that run
  // is about 1.3e-8 degrees, small but still positive.
  constexpr float kMax = 2147483648.0f;
  LineTable table = tableOf({{0, 5, 100, 5},
                             {7, 0, 7, 100},
                             {0, 0, 10, 10},
                             {0, 10, 10, 0},
                             {0, 0, 100, 1},
                             {0, 0, 1, -100000},
                             {kMin, 0, kMax, 1}});
  EXPECT_EQ(table.gradient(1), 0.0f);
  EXPECT_EQ(table.gradient(2), 90.0f);
  EXPECT_EQ(table.gradient(3), 45.0f);
  EXPECT_EQ(table.gradient(4), -45.0f);
  EXPECT_FLOAT_EQ(table.gradient(5), 0.5729387f);
  // A steep falling line comes close to -90 but must not round to it; a vertical line gives +90.
  EXPECT_GT(table.gradient(6), -90.0f);
  EXPECT_LT(table.gradient(6), -89.999f);
  // Differences are taken in double: nothing wraps around.
  EXPECT_GT(table.gradient(7), 0.0f);
  EXPECT_LT(table.gradient(7), 1e-6f);
  EXPECT_EQ(degreesPerRadian(), 57.29578f);
}

// The gradient's quick form must give the library atan's float, bit for
// bit, on every kind of slope: whole and fractional coordinates, lines
// that lie close to either axis or to 45 degrees, slopes whose degrees lie
// next to the midpoint between two floats (2403 by 470), and arbitrary bit
// patterns, whose tiny and huge slopes the library decides.
TEST(LineTable, GradientIsTheFloatOfTheLibraryAtan) {
  // The fixed seed repeats the same generator sequence on every run, so a failing line can be
  // found again.
  std::mt19937 random(13);
  auto between = [&](int lo, int hi) { return static_cast<float>(std::uniform_int_distribution<int>(lo, hi)(random)); };
  std::vector<Line> lines = {{0, 0, 2403, 470}, {0, 0, 2403, -470}, {0, 0, 470, 2403},  {0, 0, 1, 1},
                             {0, 0, 1, 1e-30f}, {0, 0, 1e-30f, 1}, {0, 0, 16777215, 1}, {0, 0, 1, 16777215},
                             {0, 0, 7, 7.0000005f}, {-1e38f, 3, 1e38f, -3}};
  for (int k = 0; k < 60000; ++k) {
    switch (k % 5) {
      case 0: lines.push_back({between(0, 10000), between(0, 10000), between(0, 10000), between(0, 10000)}); break;
      // Division by 64 is exact in binary, while division by 1000, 7 or 3 mostly rounds, which
      // gives coordinates with full mantissas.
      case 1: lines.push_back({between(-99999, 99999) / 64, between(-99999, 99999) / 1000, between(-99999, 99999) / 7, between(-9, 9) / 3}); break;
      case 2: {
        const float x = between(-5000, 5000), y = between(-5000, 5000), d = between(1, 5000);
        // Rise and run differ by at most 2/1024, so with d = 1000 the slope is within about
        // 0.000002 of 1.
        lines.push_back({x, y, x + d, y + d + between(-2, 2) / 1024});
        break;
      }
      case 3: lines.push_back({0, 0, between(1, 20000), between(-3, 3)}); break;
      default: {
        auto any = [&] {
          float f = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
          // Infinities and NaNs become 1, since a NaN result has no single bit pattern to compare.
          return std::isfinite(f) ? f : 1.0f;
        };
        lines.push_back({any(), any(), any(), any()});
      }
    }
  }
  // No number in, none out, whichever coordinate it is.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(std::isnan(gradientOf(nan, 0, 3, 4)));
  EXPECT_TRUE(std::isnan(gradientOf(0, 0, 3, nan)));
  EXPECT_TRUE(std::isnan(gradientOf(0, nan, 7, 0)));
  LineTable table = tableOf(lines);
  for (int k = 1; k <= table.count; ++k) {
    const float quick = table.gradient(k), library = reference::gradient(table, k);
    // Comparing bits also tells 0 from -0, which float equality would let pass.
    ASSERT_EQ(std::bit_cast<std::uint32_t>(quick), std::bit_cast<std::uint32_t>(library))
        << table[k].x1 << "," << table[k].y1 << " " << table[k].x2 << "," << table[k].y2;
  }
}

TEST(LineTable, SquaredLengthIsRoundedToFloat) {
  LineTable table = tableOf({{0, 0, 3, 4}, {-3, -4, 0, 0}, {0, 0, 16777215, 0}, {0, 0, 1, 1}});
  EXPECT_EQ(table.squaredLength(1), 25.0f);
  EXPECT_EQ(table.squaredLength(2), 25.0f);
  // The exact square, 281474943156225, needs 48 bits; a float keeps 24, so the final 1 is lost and
  // the result is 281474943156224.
  EXPECT_EQ(table.squaredLength(3), static_cast<float>(16777215.0 * 16777215.0));
  EXPECT_EQ(table.squaredLength(4), 2.0f);
}

}  // namespace
}  // namespace hpgl::vectrim
