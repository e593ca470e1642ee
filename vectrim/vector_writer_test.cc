// Tests of the vector output writer: the texts of plain and chain mode,
// chain mode against a literal transcription of its defining scan loop on
// generated tables, and the dots after the lines, grouped by line type.
#include "vectrim/vector_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "common/number_text.h"
#include "vectrim/testing/optimizer_fixtures.h"

namespace hpgl::vectrim {
namespace {

using testing::CapturedConsole;
using testing::Segment;

LineTable tableOf(const std::vector<Segment>& segments) {
  LineTable table;
  auto at = [](int v) { return static_cast<float>(v); };
  for (const Segment& s : segments) table.store(at(s.x1), at(s.y1), at(s.x2), at(s.y2), static_cast<std::int16_t>(s.pen));
  table.count -= 1;
  return table;
}

// The file starts with text of its own, so a writer that truncated instead of appending would show
// up in the returned string.
std::string pass(const LineTable& table, int pen, bool chain) {
  std::string file = "before\r\n";
  CapturedConsole console;
  writePass(table, pen, chain, OutputTarget{"", &file}, console.console);
  EXPECT_EQ(console.text(), "\n");
  return file;
}

// The chain loop as it is defined: after every scan that linked a line the
// search starts again from line 2.
std::string literalChain(const LineTable& table) {
  auto t = [](float v) { return trimmedNumberText(v); };
  std::string out;
  const int n = table.count;
  if (n == 0) return out;
  // Indexed by line number, with slot 0 unused: -1 is a line still to be written, 0 one already
  // written.
  std::vector<int> markList(static_cast<std::size_t>(n) + 1, -1);
  auto mark = [&](int k) -> int& { return markList[static_cast<std::size_t>(k)]; };
  auto segment = [&](int k) {
    const LineRecord& r = table[k];
    out += "PU" + t(r.x1) + "," + t(r.y1) + ";PD" + t(r.x2) + "," + t(r.y2) + "\r\n";
  };
  segment(1);
  float cx = table[1].x2, cy = table[1].y2;
  mark(1) = 0;
  int i = 1;
  while (i < n) {
    i = i + 1;
    if (mark(i) == 0) continue;
    bool linked = false;
    // The current point moves during the scan, so one scan can link several lines, but only in
    // rising line number.
    for (int j = i; j <= n; ++j) {
      if (mark(j) == 0) continue;
      const LineRecord& r = table[j];
      if (r.x1 == cx && r.y1 == cy) {
        out += "PD" + t(r.x2) + "," + t(r.y2) + "\r\n";
        cx = r.x2;
        cy = r.y2;
        mark(j) = 0;
        linked = true;
      } else if (r.x2 == cx && r.y2 == cy) {
        // The line's second end is at the pen, so it is drawn backwards, towards its first end.
        out += "PD" + t(r.x1) + "," + t(r.y1) + "\r\n";
        cx = r.x1;
        cy = r.y1;
        mark(j) = 0;
        linked = true;
      }
    }
    if (linked) {
      i = 1;
    } else {
      // Nothing unwritten touches the pen, so it lifts and goes to the lowest unwritten line; i
      // stays, as all lines before it are written.
      segment(i);
      cx = table[i].x2;
      cy = table[i].y2;
      mark(i) = 0;
    }
  }
  return out;
}

// Chain output alone, without pen selection or console, so that it compares directly with
// literalChain().
std::string chainLines(const LineTable& table) {
  std::string text;
  OutputFile out;
  out.openMemory(&text);
  writeChainLines(table, out);
  out.close();
  return text;
}

TEST(VectorWriter, Texts) {
  struct Case {
    const char* title;
    std::vector<Segment> lines;
    int pen;
    bool chain;
    const char* appended;
  };
  // Coordinates pass through float, which holds 24 significant bits: in the last case 16777217
  // becomes 16777216 and -123456789 becomes -123456792.
  const Case cases[] = {
      {"plain", {{0, 0, 100, 0}, {100, 0, 100, 50}}, 3, false, "SP3;\r\nPU0,0;PD100,0\r\nPU100,0;PD100,50\r\n"},
      {"chain", {{0, 0, 100, 0}, {100, 0, 100, 50}}, 3, true, "SP3;\r\nPU0,0;PD100,0\r\nPD100,50\r\n"},
      {"chain backward", {{0, 0, 10, 0}, {5, 5, 10, 0}}, 1, true, "SP1;\r\nPU0,0;PD10,0\r\nPD5,5\r\n"},
      {"chain found after the restart",
       {{0, 0, 10, 0}, {20, 0, 30, 0}, {10, 0, 20, 0}},
       1,
       true,
       "SP1;\r\nPU0,0;PD10,0\r\nPD20,0\r\nPD30,0\r\n"},
      {"chain, a gap starts a new segment",
       {{0, 0, 10, 0}, {50, 50, 60, 60}, {60, 60, 70, 60}},
       2,
       true,
       "SP2;\r\nPU0,0;PD10,0\r\nPU50,50;PD60,60\r\nPD70,60\r\n"},
      {"chain, single line", {{1, 2, 3, 4}}, 1, true, "SP1;\r\nPU1,2;PD3,4\r\n"},
      {"chain, no line", {}, 4, true, "SP4;\r\n"},
      {"plain, no line", {}, 1, false, "SP1;\r\n"},
      {"negative coordinates", {{-20, -35, 0, -35}}, 6, false, "SP6;\r\nPU-20,-35;PD0,-35\r\n"},
      {"beyond seven digits, never in exponent form", {{10000000, 0, 16777217, -123456789}}, 1, false,
       "SP1;\r\nPU10000000,0;PD16777216,-123456792\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(pass(tableOf(c.lines), c.pen, c.chain), std::string("before\r\n") + c.appended);
  }
}

// Chain mode gives exactly the output of its defining loop.
TEST(VectorWriter, ChainModeMatchesTheLiteralLoop) {
  // The fixed seed makes a failing trial number repeatable.
  std::mt19937 random(12345);
  for (int trial = 0; trial < 400; ++trial) {
    SCOPED_TRACE(trial);
    int n = 1 + static_cast<int>(random() % 120);
    // Small grids give many shared end points, branches and cycles; every
    // fourth trial's wider grid mixes in lines alone at both ends.
    int grid = trial % 4 == 3 ? 16 + static_cast<int>(random() % 24) : 2 + static_cast<int>(random() % 8);
    std::vector<Segment> lines;
    while (static_cast<int>(lines.size()) < n) {
      Segment s{static_cast<int>(random() % grid), static_cast<int>(random() % grid),
                static_cast<int>(random() % grid), static_cast<int>(random() % grid)};
      // Lines of no length are drawn again rather than counted; a grid is at least 2 wide, so
      // others can always turn up. Duplicate lines are kept.
      if (s.x1 == s.x2 && s.y1 == s.y2) continue;
      lines.push_back(s);
    }
    LineTable table = tableOf(lines);
    // Odd trials keep the random directions, so both kinds of table are compared.
    if (trial % 2 == 0) table.normaliseOrientation();
    ASSERT_EQ(chainLines(table), literalChain(table));
  }
}

TEST(VectorWriter, ChainModeOnAShuffledChainMatchesTheLiteralLoop) {
  std::mt19937 random(7);
  std::vector<Segment> lines;
  // Line k ends where line k + 1 starts and x never repeats, so the lines form one path without
  // branches. Shuffling then forces many restarts.
  for (int k = 0; k < 2000; ++k) lines.push_back({k, k % 3, k + 1, (k + 1) % 3});
  std::shuffle(lines.begin(), lines.end(), random);
  LineTable table = tableOf(lines);
  table.normaliseOrientation();
  EXPECT_EQ(chainLines(table), literalChain(table));
}

TEST(VectorWriter, DotsByLineTypeEachAfterItsLt) {
  LineTypes types;
  // "2" is registered before "1" and so gets the lower number, which puts its group first in the
  // expected text: groups follow these numbers, not the LT values. Within a group the dots keep
  // their given order, 5,5 before 3,3.
  std::int32_t dashed = types.number("2");
  std::int32_t dotted = types.number("1");
  // The output draws solid lines (after "IN;"): the solid dot needs no LT.
  const DotRecord dots[] = {{5, 5, 1, dashed}, {1, 2, 1, LineTypes::kSolid}, {7, 7, 1, dotted}, {3, 3, 1, dashed}};
  std::string file;
  writeDots(dots, types, OutputTarget{"", &file});
  EXPECT_EQ(file, "PU1,2;PD1,2\r\nLT2;\r\nPU5,5;PD5,5\r\nPU3,3;PD3,3\r\nLT1;\r\nPU7,7;PD7,7\r\n");
  // The last type written stays recorded as the one the output draws, since no LT back to solid
  // follows the dots.
  EXPECT_EQ(types.inOutput, dotted);
  std::string none = "before";
  writeDots({}, types, OutputTarget{"", &none});
  EXPECT_EQ(none, "before");
}

}  // namespace
}  // namespace hpgl::vectrim
