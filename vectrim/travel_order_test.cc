// /O, the travel-saving order: whole runs in memory on drawings whose best
// order is known, lines that must be drawn reversed, chains written as one
// polyline, two pens and two line types (each starting where the pen is),
// the console line of travel and lifts, and determinism on a large random
// drawing that must still draw its input.
#include "vectrim/travel_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "tests/drawn_segments.h"
#include "vectrim/run.h"
#include "vectrim/testing/optimizer_fixtures.h"

namespace hpgl::vectrim {
namespace {

using testing::CapturedConsole;

struct OrderedRun {
  std::string output, console;
};

OrderedRun runO(const std::string& input, std::vector<std::string> extra = {}) {
  OptimizerOptions options;
  options.travelOrder = true;
  for (const std::string& word : extra) {
    if (word == "/D") options.eliminateDoubles = true;
    if (word == "/N") options.noJoining = true;
    if (word == "/A") options.chainOutput = true;
    if (word == "/S") options.fastJoining = false;
    if (word == "/P") options.ignorePens = true;
  }
  OrderedRun run;
  CapturedConsole console;
  optimizePlot(input, options, OutputTarget{"", &run.output}, console.console);
  run.console = console.text();
  return run;
}

// The vector text after the pass-through "IN;SP1;" line.
std::string vectors(const OrderedRun& run) { return run.output.substr(run.output.find("\r\n") + 2); }

TEST(TravelOrder, KnownBestOrders) {
  const struct {
    const char* title;
    std::string input;
    std::string vectors;
  } cases[] = {
      // Ten parallel strokes, shuffled and in both directions: from the
      // origin the best order is the boustrophedon, one lift per stroke.
      {"shuffled grid",
       "PU0,50;PD100,50;PU100,0;PD0,0;PU0,90;PD100,90;PU0,20;PD100,20;PU100,70;PD0,70;PU0,10;PD100,10;"
       "PU0,40;PD100,40;PU100,30;PD0,30;PU0,80;PD100,80;PU100,60;PD0,60;",
       "SP1;\r\nPU0,0;PD100,0;\r\nPU100,10;PD0,10;\r\nPU0,20;PD100,20;\r\nPU100,30;PD0,30;\r\n"
       "PU0,40;PD100,40;\r\nPU100,50;PD0,50;\r\nPU0,60;PD100,60;\r\nPU100,70;PD0,70;\r\n"
       "PU0,80;PD100,80;\r\nPU100,90;PD0,90;\r\n"},
      // The second line ends where the first ends: it is drawn reversed,
      // without lifting the pen.
      {"reversed line", "PU0,0;PD100,100;PU300,0;PD100,100;", "SP1;\r\nPU0,0;PD100,100,300,0;\r\n"},
      // A zigzag chain given piece by piece, shuffled, some pieces drawn
      // backwards: one polyline from the end nearest the origin.
      {"chain", "PU20,10;PD20,20;PU10,0;PD0,0;PU10,10;PD10,0;PU20,10;PD10,10;PU30,20;PD20,20;",
       "SP1;\r\nPU0,0;PD10,0,10,10,20,10,20,20,30,20;\r\n"},
      // Where three lines meet, the one leading on to more lines is taken
      // before the dead end. Greedy then draws (30,0)-(40,0) from (30,0);
      // the improvement turns it round, which leaves the pen nearer to the
      // last line: 14.1 + 20 instead of 10 + 30.
      {"junction", "PU0,0;PD10,0;PU10,0;PD10,50;PU10,0;PD30,0;PU30,0;PD30,10;PU30,0;PD40,0;",
       "SP1;\r\nPU0,0;PD10,0,30,0,30,10;\r\nPU40,0;PD30,0;\r\nPU10,0;PD10,50;\r\n"},
      // Each pen starts where the last one ended: pen 2 (one line) ends at
      // (1900,0), so pen 1 starts with the line near it, not the one near
      // the origin.
      {"two pens", "SP1;PU0,500;PD0,600;SP2;PU1000,0;PD1900,0;SP1;PU2100,0;PD2000,0;",
       "SP2;\r\nPU1000,0;PD1900,0;\r\nSP1;\r\nPU2000,0;PD2100,0;\r\nPU0,500;PD0,600;\r\n"},
      // Line types are written one after the other, each in its own order
      // from where the pen is. A patterned line keeps its direction, so
      // that its pattern starts where it does without /O, and meeting
      // patterned lines keep their own runs.
      {"line types", "PU0,0;PD0,10;LT2;PU0,30;PD0,20;PU0,40;PD0,30;LT;PU0,100;PD0,90;",
       "SP1;\r\nPU0,0;PD0,10;\r\nPU0,90;PD0,100;\r\nLT2;\r\nPU0,20;PD0,30;\r\nPU0,30;PD0,40;\r\n"},
      // Three patterned lines start at (0,300). The one to (400,100) ends
      // where another line only ends: patterned lines are entered at
      // their starts, so it leads on no more than the other two (dead
      // ends), and the first of them in the table goes first.
      {"patterned lines that lead nowhere", "LT2;PU100,400;PD0,300;PU0,400;PD0,300,400,100,400,0;",
       "SP1;\r\nLT2;\r\nPU0,300;PD100,400;\r\nPU0,300;PD0,400;\r\nPU0,300;PD400,100;\r\nPU400,0;PD400,100;\r\n"},
      // A dot takes its place in the order like a line of length zero;
      // without /O it would come after the pen's lines.
      {"dot", "PU0,0;PD10,0;PU;PU500,0;PD600,0;PU15,0;PD;PU;",
       "SP1;\r\nPU0,0;PD10,0;\r\nPU15,0;PD15,0;\r\nPU500,0;PD600,0;\r\n"},
      // Dots of a line type without lines follow the pass's lines, after
      // their LT.
      {"dots of their own type", "PU0,0;PD10,0;LT3;PU40,0;PD;PU;PU20,0;PD;PU;",
       "SP1;\r\nPU0,0;PD10,0;\r\nLT3;\r\nPU20,0;PD20,0;\r\nPU40,0;PD40,0;\r\n"},
      // A line and its double make a loop of two lines, which has two ends
      // like an open chain but is entered where the pen comes first.
      {"loop of two lines", "PU0,0;PD100,0;PU100,0;PD0,0;PU500,0;PD600,0;",
       "SP1;\r\nPU0,0;PD100,0,0,0;\r\nPU500,0;PD600,0;\r\n"},
      {"no lines", "", "SP1;\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(vectors(runO(c.input, {"/N"})), c.vectors);
    // /A changes nothing: /O writes polylines anyway.
    EXPECT_EQ(vectors(runO(c.input, {"/N", "/A"})), c.vectors);
  }
}

// A run of 230 lines is written as text lines of at most 100 points, each
// going on with PD; long numbers with fractions fill the lines.
TEST(TravelOrder, LongRunsAreCutIntoTextLinesOfAHundredPoints) {
  auto pair = [](int k) { return std::to_string(10 * k) + ".5," + (k % 2 != 0 ? "-54321.25" : "0"); };
  std::string input = "PU.5,0;PD";
  std::string expected = "SP1;\r\nPU.5,0;PD";
  for (int k = 1; k <= 230; ++k) {
    input += pair(k) + (k < 230 ? "," : ";");
    expected += pair(k) + (k == 230 ? ";\r\n" : k % 100 == 0 ? ";\r\nPD" : ",");
  }
  EXPECT_EQ(vectors(runO(input, {"/N"})), expected);
}

TEST(TravelOrder, ConsoleLineOfTravelAndLifts) {
  // As read: from the origin to (100,0), then a line starting where the
  // previous one ended, then a jump back from (200,100): travel 100 +
  // 223.6, 2 lifts. In order: no travel from the origin, one run.
  OrderedRun run = runO("PU100,0;PD200,0;PD200,100;PU0,0;PD100,0;", {"/N"});
  EXPECT_EQ(vectors(run), "SP1;\r\nPU0,0;PD100,0,200,0,200,100;\r\n");
  EXPECT_NE(run.console.find("\n Pen-up travel: 324 -> 0 (-100 %), lifts: 2 -> 1\n 0 lines deleted"),
            std::string::npos)
      << run.console;
  // Pens go in the order of their line counts: here that sends the pen
  // across the sheet and back, more than the input travels, and the sign
  // shows it.
  run = runO("SP1;PU0,0;PD10,0;PD20,0;SP2;PU1000,0;PD1010,0;", {"/N"});
  EXPECT_NE(run.console.find(" Pen-up travel: 980 -> 1990 (+103 %), lifts: 2 -> 2\n"), std::string::npos)
      << run.console;
  // Without /O there is no such line.
  CapturedConsole console;
  std::string output;
  optimizePlot("PU0,0;PD10,0;", OptimizerOptions{}, OutputTarget{"", &output}, console.console);
  EXPECT_EQ(console.text().find("Pen-up travel"), std::string::npos);
}

// Lines on a coarse grid, where no two directions are closer than the
// joining's threshold, so that joining changes no picture.
std::string randomDrawing(int lines, unsigned seed) {
  std::mt19937 rng(seed);
  auto coordinate = [&] { return std::to_string(std::uniform_int_distribution<int>(0, 20)(rng) * 50); };
  std::string input;
  for (int k = 0; k < lines; ++k) {
    input += "SP" + std::to_string(1 + k % 3) + ";PU" + coordinate() + "," + coordinate() + ";PD" + coordinate() +
             "," + coordinate() + ";";
    if (k % 7 == 0) input += "PD" + coordinate() + "," + coordinate() + ";";
  }
  return input;
}

// Patterned lines keep their direction and get no 2-opt step, so their
// order is the plain greedy one: from where the pen is, always a line whose
// start is nearest. Clusters far apart, one of them far denser, lone lines
// between them and a start outside them all make the search cross emptied
// cells and blocks of cells; every step must still take a nearest start,
// as looking at every line left finds it.
TEST(TravelOrder, PatternedLinesTakeTheNearestStartAcrossEmptiedParts) {
  std::mt19937 rng(7);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  struct Line {
    long x1, y1, x2, y2;
  };
  std::vector<Line> lines;
  std::set<std::pair<long, long>> used;
  const std::pair<int, int> centres[] = {{20000, 20000}, {60000, 25000}, {30000, 70000}};
  while (lines.size() < 5000) {
    long x, y;
    if (lines.size() % 500 == 499) {
      x = uniform(5000, 90000), y = uniform(5000, 90000);
    } else {
      // One cluster far denser than the others: the grid's columns and
      // rows follow the ends there rather than the drawing's box.
      const auto& c = centres[lines.size() % 3];
      const int reach = lines.size() % 3 == 0 ? 200 : 3000;
      x = c.first + uniform(-reach, reach), y = c.second + uniform(-reach, reach);
    }
    const long x2 = x + uniform(-40, 40), y2 = y + uniform(-40, 40);
    if ((x2 == x && y2 == y) || used.count({x, y}) || used.count({x2, y2})) continue;
    // No two ends at one place: lines that met would be drawn as one run.
    used.insert({x, y});
    used.insert({x2, y2});
    lines.push_back(Line{x, y, x2, y2});
  }
  std::string input = "LT2;";
  for (const Line& l : lines) {
    input += "PU" + std::to_string(l.x1) + "," + std::to_string(l.y1) + ";PD" + std::to_string(l.x2) + "," +
             std::to_string(l.y2) + ";";
  }
  const std::string out = vectors(runO(input, {"/N"}));
  // The output: the pen, the line type, then one "PUx1,y1;PDx2,y2;" per
  // line, in the direction the table holds it.
  std::vector<Line> written;
  std::size_t at = out.find("LT2;\r\n");
  ASSERT_NE(at, std::string::npos) << out;
  for (at += 6; at < out.size(); at = out.find("\r\n", at) + 2) {
    Line l;
    ASSERT_EQ(std::sscanf(out.c_str() + at, "PU%ld,%ld;PD%ld,%ld;", &l.x1, &l.y1, &l.x2, &l.y2), 4)
        << out.substr(at, 40);
    written.push_back(l);
  }
  // Every line once, either way round.
  auto key = [](const Line& l) {
    const std::pair a{l.x1, l.y1}, b{l.x2, l.y2};
    return a < b ? std::pair{a, b} : std::pair{b, a};
  };
  std::multiset<std::pair<std::pair<long, long>, std::pair<long, long>>> in, drawnOnce;
  for (const Line& l : lines) in.insert(key(l));
  for (const Line& l : written) drawnOnce.insert(key(l));
  EXPECT_TRUE(in == drawnOnce);
  long penX = 0, penY = 0;
  auto squaredFromPen = [&](const Line& l) { return (l.x1 - penX) * (l.x1 - penX) + (l.y1 - penY) * (l.y1 - penY); };
  for (std::size_t k = 0; k < written.size(); ++k) {
    long nearest = std::numeric_limits<long>::max();
    for (std::size_t j = k; j < written.size(); ++j) nearest = std::min(nearest, squaredFromPen(written[j]));
    ASSERT_EQ(squaredFromPen(written[k]), nearest) << "step " << k;
    penX = written[k].x2;
    penY = written[k].y2;
  }
}

// Patterned lines on a small lattice, single and in polylines, so that
// their ends meet in every way: chains that keep their direction, points
// where only chains end (no chain is entered there, and the grid drops
// them once chains are known), points where several chains start. Every
// line is drawn once in the direction the table holds it, and two runs
// write the same.
TEST(TravelOrder, PatternedChainsThatMeetKeepTheirDirections) {
  std::mt19937 rng(11);
  auto lattice = [&] { return std::uniform_int_distribution<int>(0, 30)(rng) * 100; };
  using Piece = std::pair<std::pair<long, long>, std::pair<long, long>>;
  std::multiset<Piece> in;
  std::string input = "LT2;";
  for (int k = 0; k < 600; ++k) {
    long x = lattice(), y = lattice();
    input += "PU" + std::to_string(x) + "," + std::to_string(y) + ";PD";
    const int pieces = k % 4 == 0 ? 5 : 1;
    for (int p = 0; p < pieces; ++p) {
      long x2 = lattice(), y2 = lattice();
      if (x2 == x && y2 == y) x2 = x == 0 ? 100 : 0;
      input += (p > 0 ? "," : "") + std::to_string(x2) + "," + std::to_string(y2);
      // The table holds each line from its smaller end (x, then y).
      in.insert(std::pair{x, y} < std::pair{x2, y2} ? Piece{{x, y}, {x2, y2}} : Piece{{x2, y2}, {x, y}});
      x = x2, y = y2;
    }
    input += ";";
  }
  const std::string out = vectors(runO(input, {"/N"}));
  EXPECT_EQ(out, vectors(runO(input, {"/N"})));
  // The pieces written, each from its run's previous point.
  std::multiset<Piece> written;
  std::size_t at = out.find("LT2;\r\n");
  ASSERT_NE(at, std::string::npos) << out;
  long x = 0, y = 0;
  for (at += 6; at < out.size();) {
    const bool down = out.compare(at, 2, "PD") == 0;
    ASSERT_TRUE(down || out.compare(at, 2, "PU") == 0) << out.substr(at, 40);
    at += 2;
    for (bool first = true; out[at] != ';'; first = false) {
      if (!first) ++at;  // the comma
      char* next = nullptr;
      const long x2 = std::strtol(out.c_str() + at, &next, 10);
      const long y2 = std::strtol(next + 1, &next, 10);
      at = static_cast<std::size_t>(next - out.c_str());
      if (down) written.insert({{x, y}, {x2, y2}});
      x = x2, y = y2;
    }
    at += out.compare(at, 3, ";\r\n") == 0 ? 3 : 1;
  }
  EXPECT_TRUE(in == written);
}

TEST(TravelOrder, DeterministicAndDrawsTheInputInEveryMode) {
  const std::string input = randomDrawing(5000, 14);
  const hpgl::testing::DrawnSegments drawn = hpgl::testing::drawnSegments(input);
  for (const std::vector<std::string>& mode :
       std::vector<std::vector<std::string>>{{"/N"}, {}, {"/D"}, {"/S"}, {"/D", "/A"}}) {
    OrderedRun first = runO(input, mode), second = runO(input, mode);
    EXPECT_EQ(first.output, second.output);
    EXPECT_EQ(first.console, second.console);
    hpgl::testing::DrawnSegments out = hpgl::testing::drawnSegments(first.output);
    if (mode.empty() || mode[0] == "/N") {
      // Without /D nothing is removed, so every line is drawn once: the
      // count of strokes is that of the input, and pen by pen the picture.
      EXPECT_TRUE(out == drawn);
      if (mode == std::vector<std::string>{"/N"}) {
        EXPECT_EQ(out.strokes, drawn.strokes);
      }
    }
    // Fewer lifts than lines: meeting lines share runs.
    EXPECT_LT(out.lifts, drawn.strokes);
  }
}

// A table of `lines` strokes on a lattice of steps of 25 (0..lattice steps
// each way), so that they share points: every ninth a dot, every fifth
// going on from the last, and with `squares` every eleventh a closed
// square of four lines (a loop).
LineTable latticeDrawing(int lines, int lattice, unsigned seed, bool squares) {
  std::mt19937 rng(seed);
  auto coordinate = [&] { return static_cast<float>(std::uniform_int_distribution<int>(0, lattice)(rng) * 25); };
  LineTable table;
  for (int k = 0; k < lines; ++k) {
    const float x = coordinate(), y = coordinate();
    if (k % 9 == 8) {
      table.store(x, y, x, y, 1);
    } else if (squares && k % 11 == 10) {
      table.store(x, y, x + 25, y, 1);
      table.store(x + 25, y, x + 25, y + 25, 1);
      table.store(x + 25, y + 25, x, y + 25, 1);
      table.store(x, y + 25, x, y, 1);
    } else if (k % 5 == 4) {
      const LineRecord& last = table[table.count - 1];
      table.store(last.x2, last.y2, x, y, 1);
    } else {
      table.store(x, y, coordinate(), coordinate(), 1);
    }
  }
  table.count -= 1;
  return table;
}

// The improvement's candidates come from lists fixed when it starts; they
// must be the ends the grid's general search finds, for the same work
// (the work decides where the improvement stops). Lines on a coarse
// lattice share points, so that there are chains, loops, points of many
// ends, dots and copies; small and larger tables, dense and sparse.
TEST(TravelOrder, ImprovementSearchFindsWhatTheGridSearchFinds) {
  for (const auto& [lines, lattice, seed] : {std::tuple{1, 4, 1u}, {12, 3, 2u}, {200, 6, 3u}, {700, 40, 4u},
                                              {3000, 12, 5u}, {3000, 400, 6u}}) {
    const LineTable table = latticeDrawing(lines, lattice, seed, false);
    EXPECT_EQ(testing::improvementSearchDifferences(table, 300, seed), 0) << lines << " lines, lattice " << lattice;
  }
}

// The greedy step's searches (the nine cells around the pen, then rings
// and blocks of cells) must find the end that looking at every end finds,
// ties going to the same end. Lattice drawings have ties, shared points,
// chains and loops; a dense cluster with a few far lines leaves the pen
// in emptied neighbourhoods that the search must cross; the pen starts at
// the origin, inside the drawing and far from it; large enough for blocks
// of blocks.
TEST(TravelOrder, GreedySearchFindsWhatLookingAtEveryEndFinds) {
  struct Drawing {
    int lines, lattice, cluster;
    unsigned seed;
  };
  for (const Drawing& d : {Drawing{1, 4, 0, 1u}, {30, 3, 0, 2u}, {400, 8, 0, 3u}, {600, 50, 300, 4u},
                           {2000, 1000, 1800, 5u}, {4500, 200, 0, 6u}}) {
    std::mt19937 rng(d.seed);
    auto coordinate = [&](int range) { return static_cast<float>(std::uniform_int_distribution<int>(0, range)(rng) * 10); };
    LineTable table;
    for (int k = 0; k < d.lines; ++k) {
      // The first `cluster` lines short, in a corner of the lattice.
      const int range = k < d.cluster ? d.lattice / 20 + 1 : d.lattice;
      const float x = coordinate(range), y = coordinate(range);
      if (k % 7 == 6 && table.count > 1) {
        const LineRecord& last = table[table.count - 1];
        table.store(last.x2, last.y2, x, y, 1);
      } else {
        table.store(x, y, coordinate(range), coordinate(range), 1);
      }
    }
    table.count -= 1;
    for (const PlotPoint start : {PlotPoint{0, 0}, PlotPoint{d.lattice * 5.0 + 3, d.lattice * 5.0}, PlotPoint{-7e5, 3e6}}) {
      for (const bool reversible : {true, false}) {
        EXPECT_EQ(testing::greedySearchDifferences(table, start, reversible), 0)
            << d.lines << " lines, seed " << d.seed << ", from " << start.x << "," << start.y << (reversible ? "" : ", directed");
      }
    }
  }
}

// Large plans are made in parts on helper threads: the order must be the
// one made in one part, whichever thread makes which part. Lattice
// drawings have shared points, chains, dots and copies, and closed squares
// are loops; both directions kept and not.
TEST(TravelOrder, PlanInPartsGivesTheOrderOfOnePart) {
  for (const auto& [lines, lattice, seed] :
       {std::tuple{1, 4, 1u}, {9, 2, 2u}, {300, 6, 3u}, {2500, 30, 4u}, {6000, 700, 5u}}) {
    const LineTable table = latticeDrawing(lines, lattice, seed, true);
    auto listed = [](const std::vector<OrderedLine>& order) {
      std::vector<std::pair<int, bool>> out;
      for (const OrderedLine& line : order) out.emplace_back(line.slot, line.reversed);
      return out;
    };
    const PlotPoint start{lattice * 10.0, 3.0};
    for (const bool reversible : {true, false}) {
      const auto inOne = listed(travelOrder(table, start, reversible));
      for (unsigned parts = 2; parts <= 4; ++parts) {
        TravelPlan plan = planTravel(table, reversible, parts);
        EXPECT_EQ(listed(travelOrder(plan, start)), inOne)
            << lines << " lines, " << parts << " parts" << (reversible ? "" : ", directed");
      }
    }
  }
}

}  // namespace
}  // namespace hpgl::vectrim
