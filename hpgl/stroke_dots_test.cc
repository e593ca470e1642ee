// StrokeDots: which zero-length pieces of a stroke become dots, once each and
// in order, and how many zero-length points one stroke can hold.
#include "hpgl/stroke_dots.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace hpgl {
namespace {

struct Point {
  double x, y;
};

// Runs a stroke script: "z x y" a zero-length piece, "p x1 y1 x2 y2" a real
// piece, "|" the end of a stroke; lists the dots as "(x,y)" per stroke,
// strokes separated by "|".
std::string dots(const std::string& script) {
  StrokeDots<Point> collector;
  std::istringstream in(script);
  std::ostringstream out;
  auto end = [&] { collector.endStroke([&](const Point& p) { out << "(" << p.x << "," << p.y << ")"; }); };
  for (std::string op; in >> op;) {
    if (op == "z") {
      Point p;
      in >> p.x >> p.y;
      collector.addZeroLength(p);
    } else if (op == "p") {
      Point a, b;
      in >> a.x >> a.y >> b.x >> b.y;
      collector.addPiece(a, b);
    } else {
      end();
      out << "|";
    }
  }
  end();
  return out.str();
}

TEST(StrokeDots, ZeroLengthPointsThatNoLineCovers) {
  const struct {
    const char* title;
    const char* script;
    const char* dots;
  } cases[] = {
      {"a lone dot", "z 10 10", "(10,10)"},
      {"given twice, one dot", "z 10 10 z 10 10", "(10,10)"},
      {"a line from the dot's point covers it", "z 0 0 p 0 0 10 0", ""},
      {"a line to it, too", "p 0 0 10 0 z 10 0", ""},
      {"a repeated vertex inside a polyline", "p 0 0 10 0 z 10 0 p 10 0 10 10", ""},
      {"a line of the same stroke that only passes by", "z 5 0 p 0 0 10 0", "(5,0)"},
      {"first-appearance order", "z 3 3 z 1 1 z 3 3 z 2 2", "(3,3)(1,1)(2,2)"},
      {"only lines of the same stroke cover", "p 0 0 10 0 | z 10 0", "|(10,0)"},
      {"every stroke dots once", "z 1 1 | z 1 1", "(1,1)|(1,1)"},
      {"a line that starts there later", "z 5 5 z 9 9 p 5 5 7 7", "(9,9)"},
      {"minus zero is zero", "z 0 -0 p -0 0 5 5", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(dots(c.script), c.dots) << c.title;
}

TEST(StrokeDots, ManyPointsInOneStroke) {
  // Beyond the points searched one by one: the index keeps order and
  // finds the covered ones.
  std::string script, expected;
  for (int i = 0; i < 40; ++i) {
    std::string p = std::to_string(i) + " " + std::to_string(i);
    script += "z " + p + " z " + p + " ";
    if (i % 3 == 0) {
      script += "p " + p + " 100 100 ";
    } else {
      expected += "(" + std::to_string(i) + "," + std::to_string(i) + ")";
    }
  }
  EXPECT_EQ(dots(script + "| z 1 1"), expected + "|(1,1)");
}

}  // namespace
}  // namespace hpgl
