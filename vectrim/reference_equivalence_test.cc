// The program's sort, joinings and double-line search against the plain
// reference loops of vectrim/testing/reference_optimizer.h, on many generated
// tables: every slot (coordinates and pen, removed lines included), the
// count, the gradient list, the console bytes, the returned counts and the
// random generator's state must agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <tuple>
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

using Rng = std::mt19937;

int uniform(Rng& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

// ---- Table generators ----

// Random segments on a small grid: many shared end points, exact copies,
// horizontal, vertical and diagonal lines of equal gradient.
std::vector<Segment> gridSegments(Rng& rng, int n, int grid) {
  std::vector<Segment> out;
  while (static_cast<int>(out.size()) < n) {
    Segment s{uniform(rng, 0, grid), uniform(rng, 0, grid), uniform(rng, 0, grid), uniform(rng, 0, grid),
              uniform(rng, 1, 6)};
    if (s.x1 != s.x2 || s.y1 != s.y2) out.push_back(s);
  }
  return out;
}

// Horizontal and vertical lines only, on a grid: two keys for the sort.
std::vector<Segment> axisSegments(Rng& rng, int n, int grid) {
  std::vector<Segment> out;
  while (static_cast<int>(out.size()) < n) {
    int a = uniform(rng, 0, grid), b = uniform(rng, 0, grid), c = uniform(rng, 0, grid);
    if (a == b) continue;
    if (uniform(rng, 0, 1) == 0)
      out.push_back({a, c, b, c, uniform(rng, 1, 6)});
    else
      out.push_back({c, a, c, b, uniform(rng, 1, 6)});
  }
  return out;
}

// Chains of pieces along a few directions, some pieces drawn backwards,
// some repeated or overlapping, all shuffled.
std::vector<Segment> chains(Rng& rng, int n) {
  std::vector<Segment> out;
  while (static_cast<int>(out.size()) < n) {
    int dx = uniform(rng, 0, 5), dy = uniform(rng, -5, 5);
    if (dx == 0 && dy == 0) dx = 1;
    int x = uniform(rng, -50, 50), y = uniform(rng, -50, 50);
    int pieces = uniform(rng, 1, 40);
    for (int p = 0; p < pieces && static_cast<int>(out.size()) < n; ++p) {
      int len = uniform(rng, 1, 4);
      Segment s{x, y, x + dx * len, y + dy * len, uniform(rng, 1, 2)};
      int kind = uniform(rng, 0, 9);
      if (kind == 0) std::swap(s.x1, s.x2), std::swap(s.y1, s.y2);
      out.push_back(s);
      if (kind == 1) out.push_back({s.x2, s.y2, s.x1, s.y1, uniform(rng, 1, 6)});  // reversed copy
      if (kind == 2) out.push_back({x, y, x + dx * (len + 1), y + dy * (len + 1), 1});  // overlap from the start
      if (kind == 3 && len > 1) out.push_back({x + dx, y + dy, x + dx * len, y + dy * len, 3});  // to the end
      x += dx * len;
      y += dy * len;
    }
  }
  out.resize(static_cast<std::size_t>(n));
  std::shuffle(out.begin(), out.end(), rng);
  return out;
}

// Long, nearly horizontal pieces whose gradients differ by a few
// thousandths of a degree: groups in gradient order drift, and the
// threshold decides pair by pair. Pieces continue one another.
std::vector<Segment> nearThreshold(Rng& rng, int n) {
  std::vector<Segment> out;
  int x = 0, y = 0;
  while (static_cast<int>(out.size()) < n) {
    if (uniform(rng, 0, 7) == 0) x = uniform(rng, 0, 4) * 100000, y = uniform(rng, 0, 4) * 1000;
    int len = 100000;
    int rise = uniform(rng, -40, 40);  // 1 unit in 100000 is about 0.00057 degrees
    Segment s{x, y, x + len, y + rise, 1};
    out.push_back(s);
    if (uniform(rng, 0, 5) == 0) out.push_back({x, y, x + len / 2, y + rise / 2, 1});
    x += len;
    y += rise;
  }
  out.resize(static_cast<std::size_t>(n));
  std::shuffle(out.begin(), out.end(), rng);
  return out;
}

// Fans of rays through a few centres, on both sides of them so that the
// centre is a start point for some and an end point for others; rays come
// in bundles of nearly equal gradient, with copies and collinear pieces.
std::vector<Segment> fans(Rng& rng, int n) {
  std::vector<Segment> out;
  const int centres = uniform(rng, 1, 3);
  while (static_cast<int>(out.size()) < n) {
    int cx = 1000 * uniform(rng, 0, centres - 1), cy = 0;
    int dx = uniform(rng, -3000, 3000), dy = uniform(rng, -3000, 3000);
    if (dx == 0 && dy == 0) continue;
    if (centres > 1 && uniform(rng, 0, 30) == 0) {
      // Copies of a line from one centre to the next: both of its end
      // points have long lists.
      for (int c = uniform(rng, 1, 8); c > 0; --c) out.push_back({0, 0, 1000, 0, uniform(rng, 1, 6)});
      continue;
    }
    int bundle = uniform(rng, 1, 6);
    for (int b = 0; b < bundle; ++b) {
      int ex = dx + uniform(rng, -1, 1), ey = dy + uniform(rng, -1, 1);
      if (ex == 0 && ey == 0) continue;
      int kind = uniform(rng, 0, 5);
      if (kind == 0) {
        out.push_back({cx, cy, cx + ex / 2, cy + ey / 2, uniform(rng, 1, 6)});  // shorter, same direction
      } else if (kind == 1) {
        out.push_back({cx + ex, cy + ey, cx + 2 * ex, cy + 2 * ey, 1});  // continues a ray
      } else {
        out.push_back({cx, cy, cx + ex, cy + ey, uniform(rng, 1, 6)});
      }
      if (kind == 2) out.push_back(out.back());
    }
  }
  out.resize(static_cast<std::size_t>(n));
  for (Segment& s : out)
    if (s.x1 == s.x2 && s.y1 == s.y2) s.x2 += 1;
  std::shuffle(out.begin(), out.end(), rng);
  return out;
}

std::vector<Segment> generate(Rng& rng, int kind, int n) {
  switch (kind % 7) {
    case 5:
      return fans(rng, n);
    case 0:
      return gridSegments(rng, n, uniform(rng, 2, 12));
    case 1:
      return axisSegments(rng, n, uniform(rng, 3, 30));
    case 2:
      return chains(rng, n);
    case 3:
      return nearThreshold(rng, n);
    case 4:
      return gridSegments(rng, n, 1000);  // mostly distinct
    default: {
      // A mixture of everything.
      auto a = chains(rng, n / 2);
      auto b = axisSegments(rng, n - n / 2, 10);
      a.insert(a.end(), b.begin(), b.end());
      std::shuffle(a.begin(), a.end(), rng);
      return a;
    }
  }
}

float pickThreshold(Rng& rng, const std::vector<float>& gradientList) {
  static const float kChoices[] = {0.01f, 0.01f, 0.005f, 0.02f, 0.05f, 0.0f, 1.0f, 30.0f, -1.0f};
  int c = uniform(rng, 0, 9);
  if (c < 9) return kChoices[c];
  // Exactly the difference of two gradients of the table, rounded to float.
  if (gradientList.size() < 3) return 0.01f;
  int a = uniform(rng, 1, static_cast<int>(gradientList.size()) - 1);
  int b = uniform(rng, 1, static_cast<int>(gradientList.size()) - 1);
  return static_cast<float>(std::fabs(static_cast<double>(gradientList[a]) - gradientList[b]));
}

int pickSize(Rng& rng, int seed) {
  if (seed % 10 == 0) return uniform(rng, 0, 3);
  if (seed % 10 == 1) return uniform(rng, 300, 1500);
  return uniform(rng, 2, 120);
}

// ---- Sort ----

// Keys with few distinct values, runs, sorted and reversed stretches.
std::vector<float> sortKeys(Rng& rng, int n, int kind) {
  std::vector<float> keys(static_cast<std::size_t>(n) + 1, 0.0f);
  int distinct = std::vector<int>{1, 2, 3, 5, 1000000, 40}[static_cast<std::size_t>(kind % 6)];
  for (int k = 1; k <= n; ++k) keys[k] = static_cast<float>(uniform(rng, 0, distinct - 1)) * 0.5f - 7.0f;
  if (kind % 7 == 3) std::sort(keys.begin() + 1, keys.end());
  if (kind % 7 == 4) std::sort(keys.begin() + 1, keys.end(), std::greater<>());
  if (kind % 7 == 5) {
    // Mostly one key, a few others.
    for (int k = 1; k <= n; ++k) keys[k] = uniform(rng, 0, 9) == 0 ? static_cast<float>(uniform(rng, -9, 9)) : 90.0f;
  }
  return keys;
}

TEST(ReferenceEquivalence, SortGivesTheSamePermutationDrawsAndDots) {
  for (int seed = 0; seed < 600; ++seed) {
    Rng rng(static_cast<unsigned>(seed));
    int n = seed % 50 == 0 ? uniform(rng, 1000, 3000) : pickSize(rng, seed);
    std::vector<float> keys = sortKeys(rng, n, seed);
    std::vector<int> order = testing::identityOrder(n);
    if (seed % 3 == 0) std::shuffle(order.begin() + 1, order.end(), rng);
    int lo = 1, hi = n;
    if (seed % 11 == 0 && n > 4) lo = uniform(rng, 1, n / 2), hi = uniform(rng, lo, n);

    SortState fastState, referenceState;
    fastState.randomState = referenceState.randomState = static_cast<std::uint32_t>(uniform(rng, 0, 0xFFFFFF));
    fastState.callCounter = referenceState.callCounter = uniform(rng, 0, 9);
    std::vector<int> fastOrder = order, referenceOrder = order;
    CapturedConsole fastConsole, referenceConsole;
    // Two sorts in a row share the generator.
    for (int round = 0; round < 2; ++round) {
      sortByGradient(fastOrder, keys, lo, hi, fastState, fastConsole.console);
      reference::sortByGradient(referenceOrder, keys, lo, hi, referenceState, referenceConsole.console);
      if (round == 0) {
        std::shuffle(fastOrder.begin() + 1, fastOrder.end(), rng);
        referenceOrder = fastOrder;
      }
    }
    ASSERT_EQ(fastOrder, referenceOrder) << "seed " << seed << " n " << n;
    ASSERT_EQ(fastState.randomState, referenceState.randomState) << "seed " << seed;
    ASSERT_EQ(fastState.callCounter, referenceState.callCounter) << "seed " << seed;
    ASSERT_EQ(fastConsole.text(), referenceConsole.text()) << "seed " << seed;
  }
}

// ---- Joining ----

struct JoinOutcome {
  std::vector<testing::Slot> slots;
  int count;
  std::vector<float> gradients;
  std::string console;
  int total;
};

JoinOutcome joinWith(bool useReference, bool fast, const std::vector<Segment>& segments, float threshold,
                     SortState& state, float unit = 1.0f, int fewConnected = 8, unsigned parts = 1) {
  LineTable table = testing::makeTable(segments, unit);
  const int n = table.count;
  std::vector<float> gradientList = testing::gradients(table);
  CapturedConsole console;
  int total;
  if (fast) {
    std::vector<int> order = testing::identityOrder(n);
    state.callCounter = 0;
    if (useReference)
      reference::sortByGradient(order, gradientList, 1, n, state, console.console);
    else
      sortByGradient(order, gradientList, 1, n, state, console.console);
    total = useReference ? reference::fastJoin(table, gradientList, order, threshold, console.console)
                       : fastJoin(table, gradientList, order, threshold, console.console, parts);
  } else {
    total = useReference ? reference::slowJoin(table, gradientList, threshold, console.console)
                       : slowJoin(table, gradientList, threshold, console.console, fewConnected);
  }
  gradientList.resize(static_cast<std::size_t>(table.count) + 1);
  return {testing::records(table, n), table.count, gradientList, console.text(), total};
}

// The records behind the live ones, in a fixed order.
std::vector<testing::Slot> removedLines(const JoinOutcome& outcome) {
  std::vector<testing::Slot> removed(outcome.slots.begin() + outcome.count, outcome.slots.end());
  auto fields = [](const testing::Slot& s) { return std::tie(s.x1, s.y1, s.x2, s.y2, s.pen, s.lineType); };
  std::sort(removed.begin(), removed.end(),
            [&](const testing::Slot& a, const testing::Slot& b) { return fields(a) < fields(b); });
  return removed;
}

void expectSameJoin(bool fast, int seeds, int seedBase) {
  for (int seed = seedBase; seed < seedBase + seeds; ++seed) {
    Rng rng(static_cast<unsigned>(seed));
    int n = pickSize(rng, seed);
    std::vector<Segment> segments = generate(rng, seed, n);
    // Some tables in fractions of a unit: tenths are not exact in binary,
    // yet a point reached twice the same way is the same float.
    const float unit = std::vector<float>{1.0f, 1.0f, 0.25f, 0.1f}[static_cast<std::size_t>(seed % 4)];
    float threshold = pickThreshold(rng, testing::gradients(testing::makeTable(segments, unit)));
    SortState fastState, referenceState;
    // Half of the slow joinings visit only the changeable lines from the
    // second run on; two thirds of the fast ones join groups side by side.
    JoinOutcome mine = joinWith(false, fast, segments, threshold, fastState, unit, seed % 2 == 0 ? 8 : 0,
                                static_cast<unsigned>(1 + seed % 3));
    JoinOutcome ref = joinWith(true, fast, segments, threshold, referenceState, unit);
    SCOPED_TRACE("seed " + std::to_string(seed) + " n " + std::to_string(n) + " threshold " +
                 std::to_string(threshold) + " unit " + std::to_string(unit));
    ASSERT_EQ(mine.console, ref.console);
    ASSERT_EQ(mine.total, ref.total);
    ASSERT_EQ(mine.count, ref.count);
    // The live lines exactly; the removed ones behind them are never read
    // again and may stand in any order (the slow joining compacts once,
    // not after every run).
    ASSERT_TRUE(std::equal(mine.slots.begin(), mine.slots.begin() + mine.count, ref.slots.begin()));
    ASSERT_EQ(removedLines(mine), removedLines(ref));
    ASSERT_EQ(mine.gradients, ref.gradients);
    ASSERT_EQ(fastState.randomState, referenceState.randomState);
  }
}

TEST(ReferenceEquivalence, FastJoiningGivesTheSameTableAndConsole) { expectSameJoin(true, 500, 0); }

TEST(ReferenceEquivalence, SlowJoiningGivesTheSameTableAndConsole) { expectSameJoin(false, 500, 10000); }

// Fans: many rays from one centre, some in collinear pieces (a line that
// grows there keeps the centre as an end), some with opposite rays (joined
// through the centre): after the first run the centre holds many lines
// beside grown ones, and the second run connects nothing or something.
TEST(ReferenceEquivalence, SlowJoiningOfFansGivesTheSameTableAndConsole) {
  for (int seed = 30000; seed < 30060; ++seed) {
    Rng rng(static_cast<unsigned>(seed));
    std::vector<Segment> segments;
    const int rays = uniform(rng, 30, 150);
    for (int r = 0; r < rays; ++r) {
      int dx = uniform(rng, -6, 6), dy = uniform(rng, -6, 6);
      if (dx == 0 && dy == 0) dx = 1;
      const int k = uniform(rng, 2, 4);
      if (uniform(rng, 0, 2) == 0) {
        const int j = uniform(rng, 1, k - 1);
        segments.push_back(Segment{0, 0, j * dx, j * dy});
        segments.push_back(Segment{j * dx, j * dy, k * dx, k * dy});
      } else {
        segments.push_back(Segment{0, 0, k * dx, k * dy});
      }
      if (uniform(rng, 0, 3) == 0) segments.push_back(Segment{0, 0, -uniform(rng, 1, 4) * dx, -uniform(rng, 1, 4) * dy});
    }
    for (std::size_t i = segments.size(); i > 1; --i)
      std::swap(segments[i - 1], segments[static_cast<std::size_t>(uniform(rng, 0, static_cast<int>(i) - 1))]);
    const float threshold = std::vector<float>{0.001f, 0.5f, 3.0f}[static_cast<std::size_t>(seed % 3)];
    SortState state;
    JoinOutcome ref = joinWith(true, false, segments, threshold, state);
    for (int fewConnected : {0, 8}) {
      JoinOutcome mine = joinWith(false, false, segments, threshold, state, 1.0f, fewConnected);
      SCOPED_TRACE("seed " + std::to_string(seed) + " fewConnected " + std::to_string(fewConnected));
      ASSERT_EQ(mine.console, ref.console);
      ASSERT_EQ(mine.count, ref.count);
      ASSERT_TRUE(std::equal(mine.slots.begin(), mine.slots.begin() + mine.count, ref.slots.begin()));
      ASSERT_EQ(mine.gradients, ref.gradients);
    }
  }
}

// ---- Double lines ----

TEST(ReferenceEquivalence, DoubleLineSearchGivesTheSameTableAndConsole) {
  for (int seed = 20000; seed < 20600; ++seed) {
    Rng rng(static_cast<unsigned>(seed));
    int n = pickSize(rng, seed);
    std::vector<Segment> segments = generate(rng, seed, n);
    // Extra copies, some reversed, some with other pens; in some tables
    // lines of three line types, which never cover one another.
    const bool types = seed % 3 == 0;
    if (types)
      for (Segment& s : segments) s.lineType = uniform(rng, 0, 2);
    int copies = uniform(rng, 0, n / 3);
    for (int c = 0; c < copies && !segments.empty(); ++c) {
      Segment s = segments[static_cast<std::size_t>(uniform(rng, 0, static_cast<int>(segments.size()) - 1))];
      if (uniform(rng, 0, 1)) std::swap(s.x1, s.x2), std::swap(s.y1, s.y2);
      s.pen = uniform(rng, 1, 6);
      if (types) s.lineType = uniform(rng, 0, 2);
      segments.insert(segments.begin() + uniform(rng, 0, static_cast<int>(segments.size())), s);
    }
    const float unit = seed % 4 == 1 ? 0.1f : 1.0f;
    LineTable mine = testing::makeTable(segments, unit), ref = testing::makeTable(segments, unit);
    const int total = mine.count;
    // A threshold of 0 leaves only the exact copies.
    float threshold = seed % 4 == 0 ? 0.0f : pickThreshold(rng, testing::gradients(mine));
    CapturedConsole mineConsole, refConsole;
    int mineCount = eliminateDoubleLines(mine, threshold, mineConsole.console);
    int refCount = reference::eliminateDoubleLines(ref, threshold, refConsole.console);
    SCOPED_TRACE("seed " + std::to_string(seed) + " n " + std::to_string(total));
    ASSERT_EQ(mineConsole.text(), refConsole.text());
    ASSERT_EQ(mineCount, refCount);
    ASSERT_EQ(mine.count, ref.count);
    ASSERT_TRUE(testing::records(mine, total) == testing::records(ref, total));
  }
}

// ---- /D handing its gradients and end-point numbers to the joining ----

TEST(ReferenceEquivalence, JoiningWithTheDoubleStepsFactsGivesTheSameTableAndConsole) {
  for (int seed = 40000; seed < 40300; ++seed) {
    Rng rng(static_cast<unsigned>(seed));
    std::vector<Segment> segments = generate(rng, seed, pickSize(rng, seed));
    for (int c = uniform(rng, 0, static_cast<int>(segments.size()) / 4); c > 0; --c)
      segments.push_back(segments[static_cast<std::size_t>(uniform(rng, 0, static_cast<int>(segments.size()) - 1))]);
    std::shuffle(segments.begin(), segments.end(), rng);
    const bool fast = seed % 2 == 0;
    const float threshold = pickThreshold(rng, testing::gradients(testing::makeTable(segments)));
    LineTable mine = testing::makeTable(segments), ref = testing::makeTable(segments);
    CapturedConsole mineConsole, refConsole;
    LineFacts facts;
    eliminateDoubleLines(mine, threshold, mineConsole.console, &facts);
    reference::eliminateDoubleLines(ref, threshold, refConsole.console);
    ASSERT_EQ(facts.gradient, testing::gradients(mine)) << "seed " << seed;
    SortState mineState, refState;
    std::vector<float> refGradients = testing::gradients(ref);
    const int n = ref.count;
    if (fast) {
      GradientEntries sorted(static_cast<std::size_t>(n) + 1);
      for (int k = 1; k <= n; ++k) sorted[static_cast<std::size_t>(k)] = GradientEntry{facts.gradient[k], k};
      sortByGradient(sorted, 1, n, mineState, mineConsole.console);
      fastJoin(mine, sorted, threshold, mineConsole.console, nullptr, &facts);
      std::vector<int> order = testing::identityOrder(n);
      reference::sortByGradient(order, refGradients, 1, n, refState, refConsole.console);
      reference::fastJoin(ref, refGradients, order, threshold, refConsole.console);
    } else {
      std::vector<float> gradientList = facts.gradient;
      slowJoin(mine, gradientList, threshold, mineConsole.console, &facts);
      reference::slowJoin(ref, refGradients, threshold, refConsole.console);
    }
    SCOPED_TRACE("seed " + std::to_string(seed) + " n " + std::to_string(n));
    ASSERT_EQ(mineConsole.text(), refConsole.text());
    ASSERT_EQ(mine.count, ref.count);
    ASSERT_TRUE(testing::records(mine, mine.count) == testing::records(ref, ref.count));
  }
}

// ---- A whole pass sequence: /D, then per pen sort and join, one generator ----

TEST(ReferenceEquivalence, PassesInSequenceShareTheGenerator) {
  for (int seed = 30000; seed < 30060; ++seed) {
    Rng rng(static_cast<unsigned>(seed));
    std::vector<Segment> segments = generate(rng, seed, uniform(rng, 50, 600));
    float threshold = 0.01f;
    SortState mineState, refState;
    std::string mineText, refText;
    for (int pen = 1; pen <= 6; ++pen) {
      std::vector<Segment> ofPen;
      for (const Segment& s : segments)
        if (s.pen == pen) ofPen.push_back(s);
      JoinOutcome mine = joinWith(false, true, ofPen, threshold, mineState);
      JoinOutcome ref = joinWith(true, true, ofPen, threshold, refState);
      ASSERT_EQ(mine.console, ref.console) << "seed " << seed << " pen " << pen;
      ASSERT_TRUE(mine.slots == ref.slots) << "seed " << seed << " pen " << pen;
    }
    ASSERT_EQ(mineState.randomState, refState.randomState);
  }
}

}  // namespace
}  // namespace hpgl::vectrim
