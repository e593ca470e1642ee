// Unit tests of the point-list reader: moves and draws, the pen state of PA,
// PR, PU and PD, and relative pairs at the edge of the coordinate range.
#include "hpgl/point_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hpgl {
namespace {

struct IntPoint {
  std::int32_t x, y;
};

// Runs the pen commands of the input as both interpreters do (IN and SP set
// the pen state, PA/PR/PU/PD read point lists) and lists the moves and
// draws.
std::string trace(const std::string& input) {
  HpglScanner<float> s(input, '\0');
  PenState<IntPoint> pen;
  std::string out;
  auto point = [&](const char* kind) {
    return [&, kind](std::int32_t x, std::int32_t y) {
      pen.position = {x, y};
      out += std::string(kind) + "(" + std::to_string(x) + "," + std::to_string(y) + ") ";
    };
  };
  while (auto m = s.nextMnemonic()) {
    if (*m == mnemonic("IN")) {
      pen.initialize();
    } else if (*m == mnemonic("SP")) {
      s.readCharacter();
      pen.movePending = true;
    } else if (*m == mnemonic("PA") || *m == mnemonic("PR") || *m == mnemonic("PU") || *m == mnemonic("PD")) {
      pen.startPointList(*m);
      readPointList(s, pen, [&](int) { return s.readInteger(); }, point("move"), point("draw"));
    }
  }
  return out;
}

TEST(PointList, PenUpLastsUntilPenDown) {
  const struct {
    const char* input;
    const char* expected;
  } cases[] = {
      {"PA10,20;", "move(10,20) "},
      {"PA10,20,30;", "move(10,20) "},
      {"PU10,10,20,20;", "move(10,10) move(20,20) "},
      {"PU;PA10,10,20,20;", "move(10,10) move(20,20) "},
      {"IN;PA10,10;PA20,20;", "move(10,10) move(20,20) "},
      {"PD;PA10,10,20,20;", "draw(10,10) draw(20,20) "},
      {"PD10,20PU30,40;", "draw(10,20) move(30,40) "},
      {"PU5,5;PD;PR10,0,0,10;", "move(5,5) draw(15,5) draw(15,15) "},
      // A pending move lasts for one pair, with the pen down.
      {"PD10,10;SP2;PA20,20,30,30;", "draw(10,10) move(20,20) draw(30,30) "},
      {"PD10,10;IN;PA20,20;PD30,30;", "draw(10,10) move(20,20) draw(30,30) "},
      {"PD;PU;PD;PA5,5;", "draw(5,5) "},
  };
  for (const auto& c : cases) EXPECT_EQ(trace(c.input), c.expected) << c.input;
}

TEST(PointList, RelativeCoordinatesWrapInsteadOfOverflowing) {
  EXPECT_EQ(trace("PD;PR2147483647,0,10,0;"), "draw(2147483647,0) draw(-2147483639,0) ");
}

}  // namespace
}  // namespace hpgl
