// Unit tests of the vector table against a plain array of the same vectors:
// chains, breaks, starts that equal the last end only as numbers (-0, NaN),
// and a table across the first block of points; appending chains in bulk
// (from a stroke walked apart), copied or taken as they lie, against
// pushing the vectors one by one.
#include "plotpic/vector_table.h"

#include "plotpic/drawing_store.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace hpgl::plotpic {
namespace {

bool sameBits(const VectorEntry& a, const VectorEntry& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Each vector continues the one before, or starts elsewhere, or starts at
// a point equal to the last end but of other bits.
std::vector<VectorEntry> randomVectors(std::mt19937& random, std::size_t count) {
  std::uniform_int_distribution<int> kind(0, 9), coordinate(-3, 3);
  std::vector<VectorEntry> vectors;
  double x = 0, y = 0;
  for (std::size_t i = 0; i < count; ++i) {
    VectorEntry v{x, y, 0, 0};
    switch (kind(random)) {
      case 0:
        v.x1 = coordinate(random);
        v.y1 = coordinate(random);
        break;
      case 1:
        if (x == 0) v.x1 = -x;  // 0 and -0 compare equal, but are kept apart
        break;
      case 2:
        v.x1 = NAN;
        break;
      default:
        break;
    }
    v.x2 = x = kind(random) == 0 ? std::nan("") : double(coordinate(random));
    v.y2 = y = kind(random) == 0 ? -0.0 : double(coordinate(random));
    vectors.push_back(v);
  }
  return vectors;
}

TEST(VectorTable, KeepsEveryVectorBitForBit) {
  std::mt19937 random(11);
  for (std::size_t count : {0u, 1u, 2u, 63u, 64u, 65u, 129u, 1000u}) {
    std::vector<VectorEntry> expected = randomVectors(random, count);
    VectorTable table;
    for (const VectorEntry& v : expected) table.push_back(v);
    ASSERT_EQ(table.size(), count);
    EXPECT_EQ(table.empty(), count == 0);
    std::size_t i = 0;
    for (VectorEntry v : table) {
      ASSERT_LT(i, count);
      EXPECT_TRUE(sameBits(v, expected[i])) << "iterated vector " << i << " of " << count;
      EXPECT_TRUE(sameBits(table[i], expected[i])) << "vector " << i << " of " << count;
      ++i;
    }
    EXPECT_EQ(i, count);
  }
}

TEST(VectorTable, TurnsPointsAndCrossesBlocks) {
  // More points than one block holds: a polyline, then single vectors.
  std::vector<VectorEntry> expected;
  for (int i = 0; i < 100000; ++i) expected.push_back({double(i), double(i % 7), double(i + 1), double((i + 1) % 7)});
  for (int i = 0; i < 40000; ++i) expected.push_back({double(-i), 0.5, double(i), -0.5});
  VectorTable table;
  for (const VectorEntry& v : expected) table.push_back(v);
  auto turn = [](const Point& q) { return Point{-q.y, q.x}; };
  table.transformPoints(turn);
  std::size_t i = 0;
  for (VectorEntry v : table) {
    const VectorEntry& e = expected[i];
    VectorEntry turned{-e.y1, e.x1, -e.y2, e.x2};
    ASSERT_TRUE(sameBits(v, turned)) << i;
    ++i;
  }
  ASSERT_EQ(i, expected.size());
  for (std::size_t k : {0u, 99999u, 100000u, 131070u, 131071u, 131072u, 139999u}) {
    const VectorEntry& e = expected[k];
    EXPECT_TRUE(sameBits(table[k], VectorEntry{-e.y1, e.x1, -e.y2, e.x2})) << k;
  }
}

// Runs of every length, at every offset in a starts word, the first of a
// run continuing the table's last vector or not; across a block. Each run
// is taken as it lies (adoptChains, from the table's chunks) or pushed
// vector by vector, in random turns, and the table must read as the
// vectors pushed one by one: in order, by number, and turned.
TEST(VectorTable, AppendsAndAdoptsChainsAsVectorAfterVector) {
  std::mt19937 random(5);
  std::vector<VectorEntry> all = randomVectors(random, 150000);
  VectorTable pushed, appended;
  PointSource source(&appended.chunks());
  std::size_t at = 0;
  std::uniform_int_distribution<std::size_t> length(0, 140), way(1, 2);
  std::size_t adopted = 0;
  while (at < all.size()) {
    std::size_t n = std::min(all.size() - at, at > 2000 && at < 120000 ? length(random) * 50 : length(random));
    std::size_t how = way(random);
    PieceStore run;
    if (how == 1) run.restart(&source, length(random));
    for (std::size_t i = at; i < at + n; ++i) {
      const VectorEntry& v = all[i];
      pushed.push_back(v);
      if (how == 2) {
        appended.push_back(v);
      } else {
        run.addVector(v.x1, v.y1, v.x2, v.y2);
      }
    }
    std::size_t point = 0;
    for (std::size_t i = 0; i < run.count; ++i) ASSERT_TRUE(sameBits(run.vector(i, point), all[at + i])) << at + i;
    if (how == 1) {
      run.giveBackRoom(&source);
      appended.adoptChains(run.points.data(), run.points.size(), run.starts.data(), run.count);
      adopted += n;
    }
    ASSERT_EQ(appended.size(), pushed.size());
    at += n;
  }
  EXPECT_GT(adopted, 1000u);  // (the way taken is random)
  auto p = pushed.begin();
  std::size_t i = 0;
  for (VectorEntry v : appended) {
    ASSERT_TRUE(sameBits(v, *p)) << i;
    ASSERT_TRUE(sameBits(appended[i], all[i])) << i;
    ++p;
    ++i;
  }
  EXPECT_EQ(i, all.size());
  // Reading on from any vector, after the quarter turn.
  auto turn = [](const Point& q) { return Point{-q.y, q.x}; };
  appended.transformPoints(turn);
  std::uniform_int_distribution<std::size_t> anyVector(0, all.size() - 1);
  for (int k = 0; k < 200; ++k) {
    std::size_t from = anyVector(random);
    auto v = appended.at(from);
    for (std::size_t j = from; j < std::min(all.size(), from + 300); ++j, ++v) {
      const VectorEntry& e = all[j];
      ASSERT_TRUE(sameBits(*v, VectorEntry{-e.y1, e.x1, -e.y2, e.x2})) << j << " from " << from;
    }
  }
}

}  // namespace
}  // namespace hpgl::plotpic
