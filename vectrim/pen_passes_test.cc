// The per-pen passes with helper threads against the same passes on the
// calling thread alone: on small generated drawings of several pens, line
// types and dots, in passes per pen or in one pass, with the helpers forced on, the output bytes, the console
// text, the count returned, the table left behind and the random
// generator's state must be the same in every mode; and a failing output
// must leave the console where the passes without helpers leave it.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/failure.h"
#include "tests/failure_number.h"
#include "vectrim/pen_passes.h"
#include "vectrim/testing/optimizer_fixtures.h"

namespace hpgl::vectrim {
namespace {

using testing::CapturedConsole;
using testing::Segment;

using Rng = std::mt19937;

int uniform(Rng& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

// Axis-parallel and diagonal pieces on a small grid, so that many of them
// join; pens 1..6, some pens missing, mostly solid with two patterned types.
struct Drawing {
  std::vector<Segment> segments;
  std::vector<DotRecord> dots;
};

Drawing makeDrawing(Rng& rng, int n) {
  Drawing d;
  const int grid = uniform(rng, 3, 40);
  const int pens = uniform(rng, 2, 6);
  while (static_cast<int>(d.segments.size()) < n) {
    int x = uniform(rng, 0, grid), y = uniform(rng, 0, grid), len = uniform(rng, 1, 4);
    int dir = uniform(rng, 0, 3);
    Segment s{x, y, x + (dir != 1 ? len : 0), y + (dir == 1 ? len : dir == 3 ? len : 0), uniform(rng, 1, pens)};
    if (uniform(rng, 0, 3) == 0) s.pen = 6;
    int typeDraw = uniform(rng, 0, 9);
    s.lineType = typeDraw < 7 ? 0 : typeDraw < 9 ? 1 : 2;
    d.segments.push_back(s);
  }
  for (int k = uniform(rng, 0, 6); k > 0; --k) {
    d.dots.push_back(DotRecord{static_cast<float>(uniform(rng, 0, grid)), static_cast<float>(uniform(rng, 0, grid)),
                               static_cast<std::int16_t>(uniform(rng, 1, 6)), uniform(rng, 0, 2)});
  }
  return d;
}

struct Outcome {
  std::string output, console;
  int connected = 0;
  int count = 0;
  std::vector<testing::Slot> slots;
  std::array<std::int64_t, kPenCount + 1> penCounters{};
  std::int32_t inOutput = 0;
  std::uint32_t randomState = 0;
  PenTravel travel;
};

Outcome runPasses(const Drawing& drawing, const OptimizerOptions& options, const PassThreads& threads,
                  int announcedPens) {
  LineTable table = testing::makeTable(drawing.segments);
  table.lineTypes.number("1");
  table.lineTypes.number("2,4");
  DotTable dots;
  for (const DotRecord& dot : drawing.dots) dots.add(dot);
  SortState sortState;
  PenTravel travel;
  Outcome outcome;
  CapturedConsole console;
  const int n = table.count;
  outcome.connected = runPenPasses(table, dots, announcedPens, options, sortState, OutputTarget{"", &outcome.output},
                                   travel, console.console, nullptr, threads);
  outcome.console = console.text();
  outcome.count = table.count;
  outcome.slots = testing::records(table, n);
  outcome.penCounters = table.penCounters;
  outcome.inOutput = table.lineTypes.inOutput;
  outcome.randomState = sortState.randomState;
  outcome.travel = travel;
  return outcome;
}

OptimizerOptions mode(int m) {
  OptimizerOptions options;
  switch (m) {
    case 1: options.fastJoining = false; break;  // /S
    case 2: options.chainOutput = true; break;   // /A
    case 3: options.noJoining = true; break;     // /N
    case 4: options.angleThreshold = 0.5f; break;
    case 5: options.travelOrder = true; break;  // /O
    case 6:                                     // /O /S
      options.travelOrder = true;
      options.fastJoining = false;
      break;
    default: break;
  }
  return options;
}

// What the helpers must leave as the calling thread alone leaves it: the
// bytes, the console, the table and its counters, the random generator's
// state and the pen's travel.
void expectSameOutcome(const Outcome& shared, const Outcome& alone) {
  EXPECT_EQ(shared.output, alone.output);
  EXPECT_EQ(shared.console, alone.console);
  EXPECT_EQ(shared.connected, alone.connected);
  EXPECT_EQ(shared.count, alone.count);
  EXPECT_TRUE(shared.slots == alone.slots);
  EXPECT_EQ(shared.penCounters, alone.penCounters);
  EXPECT_EQ(shared.inOutput, alone.inOutput);
  EXPECT_EQ(shared.randomState, alone.randomState);
  EXPECT_EQ(shared.travel.at, alone.travel.at);
  EXPECT_EQ(shared.travel.travel, alone.travel.travel);
  EXPECT_EQ(shared.travel.lifts, alone.travel.lifts);
}

TEST(PenPasses, HelpersGiveTheSameOutputConsoleAndTable) {
  for (int seed = 1; seed <= 40; ++seed) {
    Rng rng(static_cast<unsigned>(seed));
    const Drawing drawing = makeDrawing(rng, seed % 8 == 0 ? uniform(rng, 0, 5) : uniform(rng, 20, 1500));
    // Every group to a helper, or only the larger ones; a pass per pen, or
    // one pass whose groups are its line types.
    PassThreads helpers{3, 0, seed % 3 == 0 ? 0 : 40, 0};
    const int announcedPens = seed % 4 == 1 ? 1 : 6;
    for (int m = 0; m <= 6; ++m) {
      const OptimizerOptions options = mode(m);
      Outcome alone = runPasses(drawing, options, PassThreads{}, announcedPens);
      Outcome shared = runPasses(drawing, options, helpers, announcedPens);
      SCOPED_TRACE("seed " + std::to_string(seed) + " mode " + std::to_string(m));
      expectSameOutcome(shared, alone);
    }
  }
}

// /O with helpers begins each group's order from where the group before it
// is expected to leave the pen, while that group's improvement runs: kept
// when the pen is there, made again from where it is when not. Both ways
// must give what the calling thread alone gives; `guessWrong` makes every
// order begun ahead wrong.
TEST(PenPasses, OrdersBegunAheadGiveTheSameOutputWhetherKeptOrMadeAgain) {
  for (bool guessWrong : {false, true}) {
    PassThreads::OrdersAhead counts;
    for (int seed = 1; seed <= 30; ++seed) {
      Rng rng(static_cast<unsigned>(100 + seed));
      const Drawing drawing = makeDrawing(rng, uniform(rng, 200, 2500));
      PassThreads helpers{3, 0, 0, 0, 0, &counts, guessWrong};
      // A pass per pen, or one pass whose groups are its line types.
      const int announcedPens = seed % 5 == 0 ? 1 : 6;
      for (int m : {5, 6}) {
        const OptimizerOptions options = mode(m);
        Outcome alone = runPasses(drawing, options, PassThreads{}, announcedPens);
        Outcome shared = runPasses(drawing, options, helpers, announcedPens);
        SCOPED_TRACE("seed " + std::to_string(seed) + " mode " + std::to_string(m));
        expectSameOutcome(shared, alone);
      }
    }
    // Which orders were begun ahead depends on the helpers' timing; over
    // these runs each way comes up. (The first order begun ahead starts
    // where the pen is, so even wrong guesses keep some.)
    EXPECT_GT(guessWrong ? counts.begunAgain : counts.kept, 0);
  }
}

// The pieces held for later pens are never shown after the first write
// fails.
TEST(PenPasses, FailingOutputStopsTheConsoleWhereItWouldWithoutHelpers) {
  Rng rng(7);
  const Drawing drawing = makeDrawing(rng, 600);
  auto consoleOfFailure = [&](const PassThreads& threads, bool travelOrder) {
    LineTable table = testing::makeTable(drawing.segments);
    table.lineTypes.number("1");
    table.lineTypes.number("2,4");
    DotTable dots;
    SortState sortState;
    PenTravel travel;
    CapturedConsole console;
    auto run = [&] {
      OptimizerOptions options;
      options.travelOrder = travelOrder;
      runPenPasses(table, dots, 6, options, sortState, OutputTarget{"/dev/full"}, travel, console.console, nullptr,
                   threads);
    };
    EXPECT_EQ(hpgl::testing::failureNumberOf(run), failure::kDiskFull);
    return console.text();
  };
  for (bool travelOrder : {false, true})
    EXPECT_EQ(consoleOfFailure(PassThreads{3, 0, 0, 0, 0}, travelOrder), consoleOfFailure(PassThreads{}, travelOrder));
}

}  // namespace
}  // namespace hpgl::vectrim
