// Unit tests of plotpic's arcs and circles: chords, directions, whole sweeps,
// scaled ellipses, angle limits and the 32-bit start angle.
#include "plotpic/arcs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/captured_console.h"
#include "common/failure.h"
#include "tests/failure_number.h"

namespace hpgl::plotpic {
namespace {

const double kPi = std::acos(-1.0);

struct ArcRun {
  PlotState state;
  DrawingStore store;
  CapturedConsole captured;
  std::string parameters;
  PlotScanner scanner;

  ArcRun(double x, double y, std::string what) : parameters(std::move(what)), scanner(parameters, 'A') {
    state.position = {x, y};
    state.movePending = false;
  }
  void arc(bool relative) { arcCommand(scanner, state, store, captured.console, relative); }
  void circle() { circleCommand(scanner, state, store, captured.console); }
};

// The end of chord i lies at the given angle on the circle.
void expectChordEndsAt(const ArcRun& run, double cx, double cy, double r, double firstDegrees, double stepDegrees) {
  for (std::size_t i = 0; i < run.store.vectors.size(); ++i) {
    double a = (firstDegrees + stepDegrees * static_cast<double>(i)) * kPi / 180;
    EXPECT_NEAR(run.store.vectors[i].x2, cx + r * std::cos(a), 1e-9) << "chord " << i;
    EXPECT_NEAR(run.store.vectors[i].y2, cy + r * std::sin(a), 1e-9) << "chord " << i;
  }
}

TEST(Arc, AbsoluteCentreDefaultChords) {
  ArcRun run(100, 0, "0,0,90;");
  run.arc(false);
  ASSERT_EQ(run.store.vectors.size(), 18u);
  expectChordEndsAt(run, 0, 0, 100, 5, 5);
  EXPECT_EQ(run.store.vectors[0].x1, 100);
  EXPECT_NEAR(run.state.position.x, 0, 1e-9);
  EXPECT_NEAR(run.state.position.y, 100, 1e-9);
  // The next point still draws.
  EXPECT_FALSE(run.state.movePending);
}

TEST(Arc, RelativeCentreClockwise) {
  ArcRun run(100, 0, "-100,0,-90,30;");
  run.arc(true);
  ASSERT_EQ(run.store.vectors.size(), 3u);
  expectChordEndsAt(run, 0, 0, 100, -30, -30);
  EXPECT_NEAR(run.state.position.y, -100, 1e-9);
}

TEST(Arc, EndsWithAShorterChordAtTheSweepsEnd) {
  const struct {
    const char* parameters;
    std::size_t chords;
    double endDegrees;  // where the pen ends, on the circle of radius 100
  } cases[] = {
      {"0,0,100,30;", 4, 100},   // 30, 60, 90, then 10 degrees more
      {"0,0,90,30;", 3, 90},     // a divisible sweep gains no chord
      {"0,0,100,7;", 15, 100},   // 14 chords to 98, one to 100
      {"0,0,20,30;", 1, 20},     // a sweep below the chord angle is one chord
      {"0,0,-100,30;", 4, -100},  // clockwise alike
      {"0,0,90,0.3;", 18, 90},   // a chord angle rounding to 0 draws 5-degree chords
      {"0,0,90,-10;", 0, 0},     // a negative chord angle never reaches the sweep
      {"0,0,0,5;", 0, 0},        // no sweep, no chord
      {"0,0,2.5,2.5;", 1, 2},    // both round to 2 (halves to even)
      {"0,0,32767,32767;", 1, 32767},
  };
  for (const auto& c : cases) {
    ArcRun run(100, 0, c.parameters);
    run.arc(false);
    EXPECT_EQ(run.store.vectors.size(), c.chords) << c.parameters;
    double a = c.endDegrees * kPi / 180;
    EXPECT_NEAR(run.state.position.x, 100 * std::cos(a), 1e-9) << c.parameters;
    EXPECT_NEAR(run.state.position.y, 100 * std::sin(a), 1e-9) << c.parameters;
  }
}

TEST(Arc, UnequalScalesGiveAnEllipse) {
  ArcRun run(0, 0, "0,0,90,90;");
  run.state.scaleX = 2;
  run.state.scaleY = 1;
  run.state.position = {200, 0};  // 100 user units from the centre
  run.arc(false);
  ASSERT_EQ(run.store.vectors.size(), 1u);
  EXPECT_NEAR(run.state.position.x, 0, 1e-9);
  EXPECT_NEAR(run.state.position.y, 100, 1e-9);
}

TEST(Arc, AngleOutsideSixteenBitsIsFailure215) {
  for (const char* parameters : {"0,0,32768;", "0,0,-40000,5;", "0,0,90,32767.5;", "0,0,90,-32769;"}) {
    ArcRun run(100, 0, parameters);
    EXPECT_EQ(hpgl::testing::failureNumberOf([&] { run.arc(false); }), 215) << parameters;
  }
}

TEST(Circle, DefaultChordsAroundThePosition) {
  ArcRun run(0, 0, "100;");
  run.circle();
  ASSERT_EQ(run.store.vectors.size(), 72u);
  EXPECT_EQ(run.store.vectors[0].x1, 100);
  EXPECT_EQ(run.store.vectors[0].y1, 0);
  expectChordEndsAt(run, 0, 0, 100, 5, 5);
  EXPECT_EQ(run.state.position.x, 0);
  EXPECT_EQ(run.state.position.y, 0);
  EXPECT_TRUE(run.state.movePending);
}

TEST(Circle, NegativeRadiusStartsOppositeAndAnUndividedCircleCloses) {
  ArcRun opposite(10, 20, "-100;");
  opposite.circle();
  ASSERT_EQ(opposite.store.vectors.size(), 72u);
  EXPECT_NEAR(opposite.store.vectors[0].x1, -90, 1e-9);
  EXPECT_NEAR(opposite.store.vectors[0].y1, 20, 1e-9);
  expectChordEndsAt(opposite, 10, 20, 100, 185, 5);

  ArcRun closed(0, 0, "100,7;");
  closed.circle();
  ASSERT_EQ(closed.store.vectors.size(), 52u);
  const VectorEntry& shorter = closed.store.vectors[51];
  EXPECT_NEAR(shorter.x1, 100 * std::cos(357 * kPi / 180), 1e-9);
  EXPECT_NEAR(shorter.x2, 100, 1e-9);
  EXPECT_NEAR(shorter.y2, 0, 1e-9);
}

TEST(Circle, ChordAngleChecks) {
  const struct {
    const char* parameters;
    std::size_t chords;
  } cases[] = {{"100,400;", 72}, {"100,-400;", 72}, {"100,-5;", 0}, {"100,0.4;", 72}, {"100,360;", 1}, {"100,200;", 2}};
  for (const auto& c : cases) {
    ArcRun run(50, 50, c.parameters);
    run.circle();
    EXPECT_EQ(run.store.vectors.size(), c.chords) << c.parameters;
    EXPECT_EQ(run.state.position.x, 50) << c.parameters;
    EXPECT_TRUE(run.state.movePending) << c.parameters;
  }
}

TEST(Circle, ScaleYMakesAnEllipse) {
  ArcRun run(0, 0, "10,90;");
  run.state.scaleX = 2;
  run.state.scaleY = 1;
  run.circle();  // radius 20 in x, 10 in y
  ASSERT_EQ(run.store.vectors.size(), 4u);
  EXPECT_NEAR(run.store.vectors[0].x1, 20, 1e-9);
  EXPECT_NEAR(run.store.vectors[0].y2, 10, 1e-9);
}

TEST(AngleOf, Quadrants) {
  EXPECT_EQ(angleOf(0, 5), 90);
  EXPECT_EQ(angleOf(0, -5), -90);
  EXPECT_EQ(angleOf(0, 0), -90);
  EXPECT_EQ(angleOf(3, 0), 0);
  EXPECT_EQ(angleOf(-3, 0), 180);
  EXPECT_NEAR(angleOf(1, 1), 45, 1e-12);
  EXPECT_NEAR(angleOf(-1, 1), 135, 1e-12);
  EXPECT_NEAR(angleOf(-1, -1), 225, 1e-12);
  EXPECT_NEAR(angleOf(1, -1), -45, 1e-12);
}

TEST(AngleOf, StartAngleIsAFloat) {
  // 18.43494882292201 in double; the float's digits move the chord ends.
  EXPECT_EQ(angleOf(3, 1), 18.434947967529297);
  ArcRun run(3000, 1000, "0,0,90,90;");
  run.arc(false);
  ASSERT_EQ(run.store.vectors.size(), 1u);
  EXPECT_EQ(run.store.vectors[0].x2, -999.9999552117417);
  EXPECT_EQ(run.store.vectors[0].y2, 3000.000014929419);
}

}  // namespace
}  // namespace hpgl::plotpic
