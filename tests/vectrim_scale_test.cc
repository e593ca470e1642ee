// vectrim on a drawing of 100,000 lines, three times the table's old limit,
// in every mode: each run must end normally and its output must draw what
// the input draws, pen by pen. The drawing mixes what the optimization
// works on: grid lines cut into pieces (equal gradients by the ten
// thousand, collinear continuations, copies and overlaps), shuffled
// diagonal chains with pieces drawn backwards, and random segments. Lines
// that share a supporting line share a pen, so that the doubles removed
// across pens (/D keeps one copy with the higher pen) leave each pen's
// picture as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/drawn_segments.h"
#include "tests/robustness_support.h"

namespace hpgl::testing {
namespace {

struct Piece {
  int x1, y1, x2, y2, pen;
};

std::string largeDrawing(int lines) {
  std::mt19937 rng(13);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::vector<Piece> pieces;
  while (static_cast<int>(pieces.size()) < lines) {
    int kind = uniform(0, 9);
    if (kind < 4) {
      // A grid piece of 10 to 30 units, horizontal or vertical.
      int g = uniform(0, 300) * 10, s = uniform(0, 300) * 10, len = uniform(1, 3) * 10;
      Piece p = uniform(0, 1) ? Piece{s, g, s + len, g, 1 + g / 10 % 3} : Piece{g, s, g, s + len, 1 + g / 10 % 3};
      pieces.push_back(p);
      if (uniform(0, 9) == 0) pieces.push_back({p.x2, p.y2, p.x1, p.y1, p.pen});  // reversed copy
      if (uniform(0, 9) == 0) pieces.push_back({p.x1, p.y1, (p.x1 + p.x2) / 2, (p.y1 + p.y2) / 2, p.pen});  // covered
    } else if (kind < 7) {
      // A chain of pieces along (3, 1) on one of 50 parallel lines.
      int line = uniform(0, 49), x = uniform(0, 1000) * 3, y = x / 3 + line * 200;
      for (int k = uniform(1, 30); k > 0; --k) {
        int len = uniform(1, 3);
        Piece p{x, y, x + 3 * len, y + len, 1 + line % 3};
        if (uniform(0, 2) == 0) std::swap(p.x1, p.x2), std::swap(p.y1, p.y2);
        pieces.push_back(p);
        x += 3 * len;
        y += len;
      }
    } else {
      Piece p{uniform(0, 999999), uniform(0, 999999), uniform(0, 999999), uniform(0, 999999), uniform(1, 3)};
      if (p.x1 != p.x2 || p.y1 != p.y2) pieces.push_back(p);
    }
  }
  pieces.resize(static_cast<std::size_t>(lines));
  std::shuffle(pieces.begin(), pieces.end(), rng);
  std::string text = "IN;";
  for (const Piece& p : pieces) {
    text += "SP" + std::to_string(p.pen) + ";PU" + std::to_string(p.x1) + "," + std::to_string(p.y1) + ";PD" +
            std::to_string(p.x2) + "," + std::to_string(p.y2) + ";";
  }
  return text;
}

TEST(VectrimScale, HundredThousandLinesInEveryModeDrawTheInput) {
  const int lines = 100000;
  std::string dir = makeScratchDir();
  std::string input = largeDrawing(lines);
  writeFile(dir + "/in.plt", input);
  const DrawnSegments byPen = drawnSegments(input);
  const DrawnSegments anyPen = drawnSegments(input, true);
  const std::vector<std::vector<std::string>> modes = {
      {}, {"/D"}, {"/S"}, {"/A"}, {"/N"}, {"/P"}, {"/D", "/S"}, {"/D", "/A"}, {"/N", "/A"}, {"/O"}, {"/O", "/D"},
      {"/O", "/P"}};
  for (const std::vector<std::string>& mode : modes) {
    std::string name;
    for (const std::string& word : mode) name += " " + word;
    SCOPED_TRACE(name.empty() ? "default" : name);
    std::vector<std::string> arguments = {"in.plt", "out.plt"};
    arguments.insert(arguments.end(), mode.begin(), mode.end());
    std::filesystem::remove(dir + "/out.plt");
    LimitedResult v = runLimited(kVectrimProgram, arguments, dir, 30);
    ASSERT_EQ(v.exitStatus, 0) << v.console.substr(0, 2000);
    EXPECT_NE(v.console.find(" Found 100000 lines\n"), std::string::npos);
    EXPECT_NE(v.console.find(" 3 different Pen(s) announced\n"), std::string::npos);
    const bool ignorePens = std::find(mode.begin(), mode.end(), "/P") != mode.end();
    DrawnSegments output = drawnSegments(readFile(dir + "/out.plt"), ignorePens);
    EXPECT_TRUE(output == (ignorePens ? anyPen : byPen));
    EXPECT_EQ(output.lines.size(), (ignorePens ? anyPen : byPen).lines.size());
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace hpgl::testing
