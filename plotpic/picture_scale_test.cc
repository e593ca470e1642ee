// Unit tests of the step after reading: the quarter turn and the choice of
// the picture scale from /W, /H and /U.
#include "plotpic/picture_scale.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/captured_console.h"
#include "common/failure.h"
#include "tests/failure_number.h"

namespace hpgl::plotpic {
namespace {

// Runs the turn and scaling on small hand-made stores and checks the geometry, the changed store
// and the exact console text together. The scale helper builds a store, extends its bounds by both
// ends of each vector, calls rotateAndScale with a captured console and returns all three results.
// Settings come from options, so a case names just the sizes, the turn and the unit length it
// varies.
struct Scaled {
  PictureGeometry geometry;
  DrawingStore store;
  std::string console;
};

// A store with the given vectors, scaled with the given settings.
Scaled scale(const std::vector<VectorEntry>& vectors, const ConverterSettings& settings,
             const std::vector<LabelEntry>& labels = {}) {
  Scaled s;
  for (const VectorEntry& v : vectors) {
    s.store.appendVector(v);
    s.store.extendBounds(v.x1, v.y1);
    s.store.extendBounds(v.x2, v.y2);
  }
  // Labels are set directly and do not extend the bounds, so the expected sizes depend on the
  // vectors alone.
  s.store.labels = labels;
  CapturedConsole captured;
  // The count starts at 2, as the vector numbers do, which matters for the progress dots.
  s.geometry = rotateAndScale(s.store, 2 + static_cast<long>(vectors.size()), settings, captured.console);
  s.console = captured.text();
  return s;
}

ConverterSettings options(float width, float height, int rotation = 0, float unitLength = 1) {
  ConverterSettings settings;
  settings.pictureWidth = width;
  settings.pictureHeight = height;
  settings.rotation = rotation;
  settings.unitLength = unitLength;
  return settings;
}

// Wider than high, so the width and height scales differ: 135 / 10000 = 0.0135 against 135 / 7200
// = 0.01875.
const std::vector<VectorEntry> kFrame = {{0, 0, 10000, 7200}};

TEST(PictureScale, PictureScale) {
  // 135 is the default size and so counts as not given: 135 x 100 follows the height, while 100 x
  // 100 takes the smaller of 0.01 and 0.01389.
  const struct {
    ConverterSettings settings;
    double scale;
    const char* console;
  } cases[] = {
      {options(135, 135), 0.0135, "width x height: 135.00 x 97.20 mm\n"},
      {options(135, 100), 100.0 / 7200, "width x height: 138.89 x 100.00 mm\n"},
      {options(100, 100), 0.01, "width x height: 100.00 x 72.00 mm\n"},
      {options(100, 135), 0.01, "width x height: 100.00 x 72.00 mm\n"},
      // The picture size is given in millimetres whatever the unit length.
      {options(135, 135, 0, 2), 0.00675, "width x height: 135.00 x 97.20 mm\n"},
      {options(-135, 135), -0.0135, "width x height: -135.00 x -97.20 mm\n"},
  };
  for (const auto& c : cases) {
    Scaled s = scale(kFrame, c.settings);
    EXPECT_DOUBLE_EQ(s.geometry.pictureScale, c.scale) << c.console;
    EXPECT_EQ(s.console, c.console);
    EXPECT_EQ(s.geometry.extentX, 10000);
    EXPECT_EQ(s.geometry.extentY, 7200);
    // The box maximum now holds the extent; this frame starts at 0, so the two are equal here.
    EXPECT_EQ(s.store.bounds.maxX, 10000);
  }
}

TEST(PictureScale, ScaleOfFlatAndEmptyDrawings) {
  Scaled horizontal = scale({{0, 500, 1000, 500}, {0, 600, 500, 600}}, options(135, 135));
  EXPECT_DOUBLE_EQ(horizontal.geometry.pictureScale, 0.135);
  EXPECT_EQ(horizontal.console, "width x height: 135.00 x 13.50 mm\n");
  // No extent in x, so the height alone sets the scale.
  Scaled vertical = scale({{7, 0, 7, 1000}}, options(135, 135));
  EXPECT_EQ(vertical.console, "width x height: 0.00 x 135.00 mm\n");
  Scaled empty = scale({}, options(100, 100));
  EXPECT_EQ(empty.geometry.pictureScale, 0);
  EXPECT_EQ(empty.console, "width x height: 0.00 x 0.00 mm\n");
}

TEST(PictureScale, ZeroUnitLengthIsDivisionByZero) {
  // The empty drawing must fail too, although it has no extent to divide by.
  for (const auto& vectors : {kFrame, std::vector<VectorEntry>{}}) {
    EXPECT_EQ(hpgl::testing::failureNumberOf([&] { scale(vectors, options(135, 135, 0, 0)); }),
              failure::kDivisionByZero);
  }
}

TEST(PictureScale, QuarterTurn) {
  Point plus = quarterTurn(3, 4, 1);
  EXPECT_EQ(plus.x, -4);
  EXPECT_EQ(plus.y, 3);
  Point minus = quarterTurn(3, 4, -1);
  EXPECT_EQ(minus.x, 4);
  EXPECT_EQ(minus.y, -3);
}

TEST(PictureScale, RotatedOutput) {
  // Turned, the frame is 7200 wide and 10000 high: 135 / 7200 = 0.01875, and the height grows to
  // 187.50, past the default that was not asked for.
  Scaled plus = scale(kFrame, options(135, 135, 1));
  EXPECT_EQ(plus.console, "Rotating output for  90 Degrees \nwidth x height: 135.00 x 187.50 mm\n");
  EXPECT_EQ(plus.geometry.minX, -7200);
  EXPECT_EQ(plus.geometry.minY, 0);
  EXPECT_EQ(plus.store.vectors[0].x2, -7200);
  EXPECT_EQ(plus.store.vectors[0].y2, 10000);

  Scaled minus = scale(kFrame, options(135, 135, -1));
  EXPECT_EQ(minus.console, "Rotating output for -90 Degrees \nwidth x height: 135.00 x 187.50 mm\n");
  EXPECT_EQ(minus.geometry.minX, 0);
  // The opposite turn puts the drawing below the x axis instead of left of the y axis.
  EXPECT_EQ(minus.geometry.minY, -10000);
}

TEST(PictureScale, RotationWarnsOfLabelsAndPrintsDots) {
  std::vector<VectorEntry> vectors;
  // The x ends run from 10 to 129, so the turned box is 5 wide and 129 high: 135 / 5 = 27, and 129
  // x 27 = 3483.
  for (int i = 0; i < 120; ++i) vectors.push_back({0, 0, 10.0 + i, 5});
  std::vector<LabelEntry> labels = {{"A", 10, 20, 10, 75, 108}};
  Scaled s = scale(vectors, options(135, 135, 1), labels);
  EXPECT_EQ(s.console,
            "WARNING!\nLabels detected and rotated output is choosen.\n"
            "This might not give an adequate result (TeX can't print rotated boxes)!\n"
            "Rotating output for  90 Degrees ..\nwidth x height: 135.00 x 3483.00 mm\n");
  // (10, 20) becomes (-20, 10), while the direction keeps its value.
  EXPECT_EQ(s.store.labels[0].x, -20);
  EXPECT_EQ(s.store.labels[0].y, 10);
  EXPECT_EQ(s.store.labels[0].direction, 10);
}

}  // namespace
}  // namespace hpgl::plotpic
