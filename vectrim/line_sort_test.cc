// The gradient sort: its generator, fixed permutations from the start
// state, the counter dots and the stack guard.
#include "vectrim/line_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/failure.h"
#include "vectrim/testing/optimizer_fixtures.h"
#include "tests/failure_number.h"

namespace hpgl::vectrim {
namespace {

using testing::CapturedConsole;

// What one sort leaves behind, gathered so that a test can check the permutation, the dots, the
// call counter and the generator's final state from a single run.
struct Sorted {
  std::vector<int> order;  // positions 1..n
  std::string console;
  SortState state;
};

// Key k of the input becomes slot k + 1, since entry 0 of both lists is unused. Each run gets a
// fresh SortState, so the draws restart from 0x50000 and the same keys give the same permutation.
// With no keys, lo = 1 exceeds hi = 0 and the sort returns without a draw or a counted call.
Sorted sortKeys(const std::vector<float>& keys) {
  std::vector<float> gradientList(1, 0.0f);
  gradientList.insert(gradientList.end(), keys.begin(), keys.end());
  const int n = static_cast<int>(keys.size());
  std::vector<int> order = testing::identityOrder(n);
  Sorted out;
  CapturedConsole console;
  sortByGradient(order, gradientList, 1, n, out.state, console.console);
  out.order.assign(order.begin() + 1, order.end());
  out.console = console.text();
  return out;
}

TEST(SortState, GeneratorStartsAt0x50000AndStepsModulo2To24) {
  SortState state;
  EXPECT_EQ(state.randomState, 0x50000u);
  EXPECT_EQ(state.nextRandom(), 0xB49EC3 / 16777216.0);
  EXPECT_EQ(state.nextRandom(), 0x888E7A / 16777216.0);
  EXPECT_EQ(state.nextRandom(), 0x945B55 / 16777216.0);
}

TEST(SortByGradient, FixedPermutations) {
  struct Case {
    std::vector<float> keys;
    std::vector<int> order;
    int calls;
    // Pins the number of random draws: a range of two entries is counted but draws nothing, so
    // those cases end at 0x50000.
    std::uint32_t finalState;
  };
  const Case cases[] = {
      {{}, {}, 0, 0x50000},
      {{7}, {1}, 0, 0x50000},
      {{45, 0}, {2, 1}, 1, 0x50000},
      {{0, 45}, {1, 2}, 1, 0x50000},
      // Which of the two slots with key 10 comes first follows from the draws.
      {{10, -5, 10, 3}, {2, 4, 1, 3}, 3, 0x888E7A},
      // Equal keys: a fixed permutation, not the input order.
      {std::vector<float>(10, 7.0f), {10, 6, 7, 1, 4, 2, 3, 9, 5, 8}, 9, 0xC2BEC8},
  };
  // Traced for {10, -5, 10, 3}: the first draw, 0.7055, picks position 3, a largest key, which
  // stays on top. The second, 0.533 over three entries, picks position 2, the smallest key, which
  // goes to the front. The last two are already in order, giving 2, 4, 1, 3.
  for (const Case& c : cases) {
    Sorted s = sortKeys(c.keys);
    EXPECT_EQ(s.order, c.order) << ::testing::PrintToString(c.keys);
    EXPECT_EQ(s.state.callCounter, c.calls) << ::testing::PrintToString(c.keys);
    EXPECT_EQ(s.state.randomState, c.finalState) << ::testing::PrintToString(c.keys);
    EXPECT_EQ(s.console, "");
  }
}

TEST(SortByGradient, EveryTenthCountedCallPrintsADot) {
  // n equal keys take n - 1 counted calls.
  EXPECT_EQ(sortKeys(std::vector<float>(10, 1.0f)).console, "");
  EXPECT_EQ(sortKeys(std::vector<float>(11, 1.0f)).console, ".");
  EXPECT_EQ(sortKeys(std::vector<float>(21, 1.0f)).console, "..");
  Sorted s = sortKeys(std::vector<float>(21, 1.0f));
  EXPECT_EQ(s.order, (std::vector<int>{4, 2, 19, 16, 10, 17, 3, 7, 8, 5, 21, 9, 14, 20, 1, 13, 18, 6, 12, 11, 15}));
}

TEST(SortByGradient, LargestTablesOfAnyShapeSortWithoutTrippingTheGuard) {
  const int n = 32766;
  std::vector<std::vector<float>> shapes(5, std::vector<float>(static_cast<std::size_t>(n)));
  for (int k = 0; k < n; ++k) {
    shapes[0][k] = 0.0f;                       // all horizontal
    shapes[1][k] = k % 2 ? 90.0f : 0.0f;       // horizontal and vertical
    shapes[2][k] = static_cast<float>(k);      // sorted
    shapes[3][k] = static_cast<float>(n - k);  // reversed
    shapes[4][k] = static_cast<float>((k * 7919) % 181 - 90);  // few keys, scattered
  }
  // Ascending keys alone would not show a slot lost or doubled, so the sorted slots must also
  // equal 1..n.
  for (const auto& keys : shapes) {
    Sorted s = sortKeys(keys);
    std::vector<float> sorted;
    for (int slot : s.order) sorted.push_back(keys[static_cast<std::size_t>(slot - 1)]);
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
    std::vector<int> slots = s.order;
    std::sort(slots.begin(), slots.end());
    std::vector<int> all = testing::identityOrder(n);
    all.erase(all.begin());
    EXPECT_EQ(slots, all);
  }
}

TEST(SortByGradient, GuardRaisesFailure100AfterTheDotsSoFar) {
  std::vector<float> gradientList(1, 0.0f);
  // 37 and 200 share no factor, so the keys are 0..199, each once, in scattered order.
  for (int k = 0; k < 200; ++k) gradientList.push_back(static_cast<float>((k * 37) % 200));
  std::vector<int> order = testing::identityOrder(200);
  SortState state;
  CapturedConsole console;
  auto sort = [&] { sortByGradient(order, gradientList, 1, 200, state, console.console, 3); };
  EXPECT_EQ(hpgl::testing::failureNumberOf(sort), kSortOutOfStack);
  // At least ten counted calls means at least one dot is due, so the console check below cannot
  // pass on empty text.
  EXPECT_GE(state.callCounter, 10);
  EXPECT_EQ(console.text(), std::string(static_cast<std::size_t>(state.callCounter / 10), '.'));
}

}  // namespace
}  // namespace hpgl::vectrim
