// The converter's geometry: see geometry.h.
#include "plotpic/geometry.h"

#include <algorithm>
#include <utility>

#include "common/failure.h"
#include "plotpic/picture_numbers.h"

namespace hpgl::plotpic {
namespace {

// Double division does not trap, so a zero divisor is tested here.
double divide(double numerator, double denominator) {
  if (denominator == 0) raiseFailure(failure::kDivisionByZero);
  return numerator / denominator;
}

}  // namespace

void resetScalingPoints(PlotState& state) {
  // Both frames measure 10000 by 7200 units; the turned one has its long side along y (610 to
  // 10610).
  if (state.rotated) {
    state.p1 = {0, 610};
    state.p2 = {7200, 10610};
  } else {
    state.p1 = {603, 521};
    state.p2 = {10603, 7721};
  }
}

void scalingPointsCommand(PlotScanner& scanner, PlotState& state, DrawingStore& store) {
  // The size has to be saved before P1 changes. From P1 (603, 521) and P2 (10603, 7721), IP0,0
  // gives P2 (10000, 7200).
  double sizeX = state.p2.x - state.p1.x;
  double sizeY = state.p2.y - state.p1.y;
  state.p1.x = scanner.readNumber();
  if (!scanner.hasMoreParameters()) {
    resetScalingPoints(state);
  } else {
    state.p1.y = scanner.readNumber();
    // P2x is read even when it turns out to be the last parameter; with two
    // parameters the frame moves and keeps its size.
    state.p2.x = scanner.readNumber();
    if (scanner.hasMoreParameters()) {
      state.p2.y = scanner.readNumber();
    } else {
      state.p2 = {state.p1.x + sizeX, state.p1.y + sizeY};
    }
  }
  if (state.useScalingPoints) {
    store.extendBounds(state.p1.x, state.p1.y);
    store.extendBounds(state.p2.x, state.p2.y);
  }
}

void userScalingCommand(PlotScanner& scanner, PlotState& state) {
  double xmin = scanner.readNumber();
  if (!scanner.hasMoreParameters()) {
    state.scaleX = state.scaleY = 1;
    resetScalingPoints(state);
    return;
  }
  double xmax = scanner.readNumber();
  // Only the length of the user range counts here: on a frame 10000 wide, 0,100 and 50,150 both
  // give 100 plotter units per user unit. A range that runs backwards gives a negative scale,
  // which mirrors the axis.
  if (xmin != 0 || xmax != 0) state.scaleX = divide(state.p2.x - state.p1.x, xmax - xmin);
  double ymin = scanner.readNumber();
  double ymax = scanner.readNumber();
  if (ymin != 0 || ymax != 0) state.scaleY = divide(state.p2.y - state.p1.y, ymax - ymin);
}

void rotationCommand(PlotScanner& scanner, PlotState& state) {
  state.rotated = false;
  double angle = scanner.readNumber();
  if (angle == 90) state.rotated = true;
}

Point quarterTurn(double x, double y, int rotation) {
  if (rotation > 0) return {-y, x};
  return {y, -x};
}

PictureGeometry rotateAndScale(DrawingStore& store, long nextVector, const ConverterSettings& settings,
                               Console& console) {
  Bounds& box = store.bounds;
  if (settings.rotation != 0) {
    if (store.labelCount() >= 1) {
      console.line("WARNING!");
      console.line("Labels detected and rotated output is choosen.");
      console.line("This might not give an adequate result (TeX can't print rotated boxes)!");
      // Only the reference points turn with the drawing; the label texts are left as they are,
      // hence the warning.
      for (LabelEntry& label : store.labels) {
        Point turned = quarterTurn(label.x, label.y, settings.rotation);
        label.x = turned.x;
        label.y = turned.y;
      }
    }
    console.text("Rotating output for ");
    console.text(settings.rotation > 0 ? " 90" : "-90");
    console.text(" Degrees ");
    Point low = quarterTurn(box.minX, box.minY, settings.rotation);
    Point high = quarterTurn(box.maxX, box.maxY, settings.rotation);
    box.minX = low.x;
    box.minY = low.y;
    box.maxX = high.x;
    box.maxY = high.y;
    // A quarter turn changes which corner is the lower one. The box (0, 0) to (10, 4) turned by
    // +90 gives (0, 0) and (-4, 10), so the x values must trade places or the extent would be
    // negative.
    if (box.maxX < box.minX) std::swap(box.minX, box.maxX);
    if (box.maxY < box.minY) std::swap(box.minY, box.maxY);
    // Vector numbers start at 2, and nextVector is the first number not yet used, so it is left
    // out.
    for (long number = 2; number < nextVector; ++number) {
      if (number % 50 == 0) console.dot();
      VectorEntry& v = store.vector(number);
      Point start = quarterTurn(v.x1, v.y1, settings.rotation);
      Point end = quarterTurn(v.x2, v.y2, settings.rotation);
      v = {start.x, start.y, end.x, end.y};
    }
    console.lineBreak();
  }

  // A scale exists only for an axis the drawing extends along, so that a
  // drawing of horizontal lines only, or an empty one, still gets a picture.
  double unitLength = settings.unitLength;
  // Tested here because a drawing without extent never reaches divide, and a zero unit length has
  // to fail for it too.
  if (unitLength == 0) raiseFailure(failure::kDivisionByZero);
  double extentX = box.maxX - box.minX;
  double extentY = box.maxY - box.minY;
  bool hasXScale = extentX > 0;
  bool hasYScale = extentY > 0;
  // Requested size over natural size: a width of 100 with a unit length of 0.025 and an extent of
  // 8000 gives 100 / 200 = 0.5.
  double xScale = hasXScale ? divide(settings.pictureWidth, unitLength * extentX) : 0;
  double yScale = hasYScale ? divide(settings.pictureHeight, unitLength * extentY) : 0;
  double pictureScale = 0;
  if (hasXScale && hasYScale) {
    // A size equal to 135 counts as not given. With both sizes given, the smaller scale makes the
    // drawing fit both: 0.5 and 0.3 give 0.3. With one given, that axis decides and the other
    // follows in proportion, whatever its length; with none, the width decides.
    bool widthGiven = settings.pictureWidth != 135.0f;
    bool heightGiven = settings.pictureHeight != 135.0f;
    pictureScale = xScale;
    if (widthGiven && heightGiven) {
      pictureScale = std::min(xScale, yScale);
    } else if (heightGiven) {
      pictureScale = yScale;
    }
  } else if (hasXScale) {
    pictureScale = xScale;
  } else if (hasYScale) {
    pictureScale = yScale;
  }

  // From here on maxX and maxY hold the extents, while minX and minY are still the lower corner. A
  // second call on the same store would therefore subtract the minimum twice.
  box.maxX = extentX;
  box.maxY = extentY;
  console.line("width x height: " + coordinateText(unitLength * extentX, pictureScale) + " x " +
               coordinateText(unitLength * extentY, pictureScale) + " mm");

  // The corner and extents are handed on in plotter units, after any turn but before scaling;
  // pictureScale stays 0 when the drawing extends along neither axis.
  PictureGeometry geometry;
  geometry.minX = box.minX;
  geometry.minY = box.minY;
  geometry.extentX = extentX;
  geometry.extentY = extentY;
  geometry.pictureScale = pictureScale;
  return geometry;
}

}  // namespace hpgl::plotpic
