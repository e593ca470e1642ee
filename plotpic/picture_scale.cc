// The quarter turn and the picture scale: see picture_scale.h.
#include "plotpic/picture_scale.h"

#include <algorithm>
#include <utility>

#include "common/failure.h"
#include "hpgl/plotter.h"
#include "plotpic/picture_numbers.h"

namespace hpgl::plotpic {

// Turns the drawing in the store by a quarter when asked, then derives the one scale that fits it
// to the requested size. The turn comes first because it exchanges the extents from which the
// scale is computed. Both steps work on the store's own bounds, vectors, labels and fills, so the
// writer gets turned data along with the returned geometry.
Point quarterTurn(double x, double y, int rotation) {
  if (rotation > 0) return {-y, x};
  return {y, -x};
}

// Vector numbers start at 2 and nextVector is one past the last. Not repeatable on the same store:
// the data would turn again, and the box no longer holds its maxima afterwards.
PictureGeometry rotateAndScale(DrawingStore& store, long nextVector, const ConverterSettings& settings,
                               Console& console) {
  Bounds& box = store.bounds;
  if (settings.rotation != 0) {
    if (store.labelCount() >= 1) {
      // With /T the labels turn with the drawing: no reason to warn.
      if (!settings.turnLabels) {
        console.line("WARNING!");
        console.line("Labels detected and rotated output is choosen.");
        console.line("This might not give an adequate result (TeX can't print rotated boxes)!");
      }
      // Only the anchor point turns; the label's direction stays as it was.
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
    // A turn reverses one axis, so the corners can trade places: (0, 0)-(10000, 7200) turned by
    // +90 gives x from 0 to -7200, which is swapped to keep min below max.
    if (box.maxX < box.minX) std::swap(box.minX, box.maxX);
    if (box.maxY < box.minY) std::swap(box.minY, box.maxY);
    for (long number = 2; number < nextVector; ++number) {
      if (number % kProgressDotInterval == 0) console.dot();
    }
    store.vectors.transformPoints([&](const Point& q) { return quarterTurn(q.x, q.y, settings.rotation); });
    for (FillEntry& fill : store.fills) {
      for (auto& outline : fill.subpolygons) {
        for (Point& q : outline) q = quarterTurn(q.x, q.y, settings.rotation);
      }
    }
    console.lineBreak();
  }

  // A scale exists only for an axis the drawing extends along, so that a
  // drawing of horizontal lines only, or an empty one, still gets a picture.
  double unitLength = settings.unitLength;
  // Checked up front because a drawing without extent skips both divisions below.
  if (unitLength == 0) raiseFailure(failure::kDivisionByZero);
  double extentX = box.maxX - box.minX;
  double extentY = box.maxY - box.minY;
  bool hasXScale = extentX > 0;
  bool hasYScale = extentY > 0;
  double xScale = hasXScale ? divideOrFail(settings.pictureWidth, unitLength * extentX) : 0;
  double yScale = hasYScale ? divideOrFail(settings.pictureHeight, unitLength * extentY) : 0;
  double pictureScale = 0;
  if (hasXScale && hasYScale) {
    // A size equal to the default counts as not given, even if it was typed. With neither given
    // the width decides, and the height may then exceed its default.
    bool widthGiven = settings.pictureWidth != kDefaultPictureSize;
    bool heightGiven = settings.pictureHeight != kDefaultPictureSize;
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

  // From here on the maxima hold width and height, not the upper right corner.
  box.maxX = extentX;
  box.maxY = extentY;
  console.line("width x height: " + coordinateText(unitLength * extentX, pictureScale) + " x " +
               coordinateText(unitLength * extentY, pictureScale) + " mm");

  PictureGeometry geometry;
  geometry.minX = box.minX;
  geometry.minY = box.minY;
  geometry.extentX = extentX;
  geometry.extentY = extentY;
  geometry.pictureScale = pictureScale;
  return geometry;
}

}  // namespace hpgl::plotpic
