// Tests for the dot table: one dot per distinct point, pen and line type,
// in the order they first appeared, however large the table grows.
#include "vectrim/dot_table.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace hpgl::vectrim {
namespace {

bool sameDot(const DotRecord& a, const DotRecord& b) {
  return a.x == b.x && a.y == b.y && a.pen == b.pen && a.lineType == b.lineType;
}

TEST(DotTable, KeepsEachDistinctDotOnceInOrderOfFirstAppearance) {
  // Few coordinates, pens and types, so that most dots repeat, against a
  // plain search of the dots kept so far; enough of them to grow the table
  // several times.
  std::mt19937 random(13);
  DotTable table;
  std::vector<DotRecord> expected;
  for (int k = 0; k < 12000; ++k) {
    DotRecord dot{static_cast<float>(random() % 30), static_cast<float>(random() % 30),
                  static_cast<std::int16_t>(random() % 3), static_cast<std::int32_t>(random() % 3) - 1};
    if (random() % 7 == 0) dot.x = -dot.x;  // -0 among them
    table.add(dot);
    bool seen = false;
    for (const DotRecord& d : expected) seen = seen || sameDot(d, dot);
    if (!seen) expected.push_back(dot);
  }
  ASSERT_EQ(table.all().size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    EXPECT_TRUE(sameDot(table.all()[k], expected[k])) << k;
  }
}

TEST(DotTable, ZeroAndNegativeZeroAreOnePoint) {
  DotTable table;
  table.add({0.0f, 5.0f, 1, -1});
  table.add({-0.0f, 5.0f, 1, -1});
  table.add({0.0f, -0.0f, 1, -1});
  table.add({-0.0f, 0.0f, 1, -1});
  EXPECT_EQ(table.all().size(), 2u);
}

}  // namespace
}  // namespace hpgl::vectrim
