// Unit tests of the IW window: lines and polygons cut to it, the visible
// part always on the original line.
#include "plotpic/clip_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace hpgl::plotpic {
namespace {

ClipWindow window(double x1, double y1, double x2, double y2) {
  ClipWindow w;
  w.set(x1, y1, x2, y2);
  return w;
}

TEST(ClipWindow, Lines) {
  const ClipWindow w = window(100, 100, 0, 0);
  const struct {
    Point a, b;
    bool visible;
    Point a2, b2;
  } cases[] = {
      {{10, 10}, {90, 90}, true, {10, 10}, {90, 90}},        // inside: unchanged
      {{-50, 50}, {150, 50}, true, {0, 50}, {100, 50}},      // through
      {{50, 50}, {50, 300}, true, {50, 50}, {50, 100}},      // leaves
      {{-10, -10}, {-10, 200}, false, {}, {}},               // beside, parallel
      {{-10, 90}, {10, 120}, false, {}, {}},                 // misses the corner
      {{0, 100}, {-50, 150}, true, {0, 100}, {0, 100}},      // touches a corner
      {{40, 40}, {40, 40}, true, {40, 40}, {40, 40}},        // a dot inside
      {{140, 40}, {140, 40}, false, {}, {}},                 // a dot outside
  };
  for (const auto& c : cases) {
    Point a = c.a, b = c.b;
    ASSERT_EQ(w.clipLine(a, b), c.visible) << c.a.x << "," << c.a.y << " " << c.b.x << "," << c.b.y;
    if (!c.visible) continue;
    EXPECT_NEAR(a.x, c.a2.x, 1e-12);
    EXPECT_NEAR(a.y, c.a2.y, 1e-12);
    EXPECT_NEAR(b.x, c.b2.x, 1e-12);
    EXPECT_NEAR(b.y, c.b2.y, 1e-12);
  }
  ClipWindow none;
  Point a{-1e9, 0}, b{1e9, 0};
  EXPECT_TRUE(none.clipLine(a, b));
  EXPECT_EQ(a.x, -1e9);
}

// The visible part lies inside the window and on the line, keeps the
// line's direction and is never longer.
TEST(ClipWindow, ClippedPartLiesOnTheLine) {
  const ClipWindow w = window(-300, -200, 700, 500);
  std::mt19937 random(7);
  std::uniform_real_distribution<double> coordinate(-2000, 2000);
  for (int i = 0; i < 20000; ++i) {
    Point a{coordinate(random), coordinate(random)}, b{coordinate(random), coordinate(random)};
    Point a2 = a, b2 = b;
    if (!w.clipLine(a2, b2)) continue;
    for (const Point& p : {a2, b2}) {
      EXPECT_TRUE(w.contains(p.x, p.y));
      double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
      EXPECT_LE(std::fabs(cross), 1e-7 * std::hypot(b.x - a.x, b.y - a.y) * 4000);
    }
    EXPECT_LE(std::hypot(b2.x - a2.x, b2.y - a2.y), std::hypot(b.x - a.x, b.y - a.y) * (1 + 1e-12));
    EXPECT_GE((b2.x - a2.x) * (b.x - a.x) + (b2.y - a2.y) * (b.y - a.y), 0);
    if (w.contains(a.x, a.y)) {
      EXPECT_TRUE(a2.x == a.x && a2.y == a.y);
    }
    if (w.contains(b.x, b.y)) {
      EXPECT_TRUE(b2.x == b.x && b2.y == b.y);
    }
  }
}

TEST(ClipWindow, Polygons) {
  const ClipWindow w = window(0, 0, 100, 100);
  // A triangle over the right edge loses its tip; one outside vanishes.
  std::vector<Point> cut = w.clipPolygon({{50, 20}, {150, 50}, {50, 80}});
  ASSERT_EQ(cut.size(), 4u);
  for (const Point& p : cut) EXPECT_TRUE(w.contains(p.x, p.y));
  EXPECT_TRUE(w.clipPolygon({{200, 200}, {300, 200}, {300, 300}}).empty());
  // A polygon around the window becomes the window.
  EXPECT_EQ(w.clipPolygon({{-10, -10}, {110, -10}, {110, 110}, {-10, 110}}).size(), 4u);
}

}  // namespace
}  // namespace hpgl::plotpic
