// The drawing store: what plotpic takes from the HPGL file and later writes
// as a picture - vectors in drawing order, solid fills, label lines, pen
// changes - and the bounding box of everything drawn. Vectors are numbered from 2 (number 1 is
// never used), labels and pen changes from 1; a pen change names the vector
// number from which it applies. The tables are not limited to 16 bits: only
// the numbering is observable.
#pragma once

#include <new>
#include <string>
#include <vector>

#include "plotpic/point.h"
#include "plotpic/vector_table.h"

namespace hpgl::plotpic {

struct LabelEntry {
  std::string text;
  double x, y;
  double direction;  // 10, 1, 0 or -1
  float charWidth, charHeight;
  // The true direction of the label in degrees, (-180, 180], for /T.
  double angle = 0;
};

struct PenChange {
  long firstVector;  // 0 in the entry that ends the closed list
  int pen;
};

// A solid fill: closed subpolygons filled as one area, by the even-odd rule
// or, with nonZero, by the non-zero winding rule. A fill is drawn in the
// stream of vectors and pen changes where it was made: before vector
// beforeVector and after pen-change entry penChangeCount (the entries made
// until then), so that a pen selected after it never applies to it.
struct FillEntry {
  long beforeVector;
  long penChangeCount;
  bool nonZero;
  std::vector<std::vector<Point>> subpolygons;
};

// The box starts empty: the first point offered sets all four bounds, later
// points widen it by strict tests. A box that never got a point is all 0.
struct Bounds {
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  bool empty = true;
  void extend(double x, double y) {
    if (empty) {
      minX = maxX = x;
      minY = maxY = y;
      empty = false;
      return;
    }
    if (x > maxX) maxX = x;
    if (y > maxY) maxY = y;
    if (x < minX) minX = x;
    if (y < minY) minY = y;
  }
};

class DrawingStore {
 public:
  // More vectors than this are refused with "Out of Memory!!": a few bytes
  // of patterned arc could otherwise ask for hundreds of millions of dashes,
  // far beyond any picture LaTeX can set. 10 million vectors take 160 to
  // 320 MB.
  static constexpr std::size_t kMaxVectors = 10'000'000;
  // The limit of this store (the fuzz target sets a smaller one).
  std::size_t maxVectors = kMaxVectors;
  // Vectors that the IW window cut away entirely, and the points of the
  // solid fills: they count towards the limit with the stored vectors, since
  // making (and writing) them takes the same time. So do the `pending` dots
  // that a stroke collects before they are stored.
  std::size_t clippedVectors = 0;
  std::size_t fillPoints = 0;
  bool full(std::size_t pending = 0) const {
    return vectors.size() + clippedVectors + fillPoints + pending >= maxVectors;
  }

  DrawingStore();

  // Vector number n is stored at vectors[n - 2].
  VectorTable vectors;
  void appendVector(const VectorEntry& v) { vectors.push_back(v); }
  VectorEntry vector(long number) const { return vectors[static_cast<std::size_t>(number - 2)]; }

  // In the order they were made; beforeVector never decreases.
  std::vector<FillEntry> fills;

  // Label entry k (1-based) is labels[k - 1]; labelCount() == labels.size().
  std::vector<LabelEntry> labels;
  long labelCount() const { return static_cast<long>(labels.size()); }

  // Entry 1 is preset to pen 1 (firstVector 0) before reading; the first pen
  // selection overwrites it. Use setPenChange / penChange by entry number.
  long penChangeCount = 0;
  void setPenChange(long entry, const PenChange& change);
  // Entry k, or the zero entry beyond the list.
  PenChange penChange(long entry) const;
  // After reading: with penChangeCount > 0 the list holds exactly
  // penChangeCount + 1 entries, the last one zero.
  void closePenChanges();

  Bounds bounds;
  void extendBounds(double x, double y) { bounds.extend(x, y); }

  // Stores a vector and widens the box by both its ends. The start of a
  // vector that continues the last one is in the box already.
  [[gnu::always_inline]] void addVector(double x1, double y1, double x2, double y2) {
    bool continues = vectors.continuesAt(x1, y1);
    if (!continues) bounds.extend(x1, y1);
    bounds.extend(x2, y2);
    vectors.push_back(x1, y1, x2, y2, continues);
  }

 private:
  std::vector<PenChange> penChanges_;  // index 0 unused
};

// The vectors of a stroke walked apart from the drawing store
// (stroke_walker.h), with the box of their ends: the part of the store that
// drawing a line uses. It is never full; the store it is merged into checks
// its own limit before the merge. The vectors are kept as the table keeps
// them (vector_table.h): the points of their chains, and a bit per vector
// that starts a chain here (the first always does).
struct PieceStore {
  PointVector points;
  std::vector<std::uint64_t> starts;
  std::size_t count = 0;
  Bounds bounds;
  std::size_t clippedVectors = 0;  // (no window cuts a stroke walked apart)
  bool full(std::size_t = 0) const { return false; }
  void extendBounds(double x, double y) { bounds.extend(x, y); }
  // Both ends widen the box (a start that continues the last piece is in
  // it already).
  [[gnu::always_inline]] void addVector(double x1, double y1, double x2, double y2) {
    if ((count & 63) == 0) starts.push_back(0);
    if (count == 0 || !VectorTable::sameBits(x1, points.back().x) || !VectorTable::sameBits(y1, points.back().y)) {
      starts.back() |= std::uint64_t{1} << (count & 63);
      points.push_back(Point{x1, y1});
      bounds.extend(x1, y1);
    }
    bounds.extend(x2, y2);
    points.push_back(Point{x2, y2});
    ++count;
  }
  // Vector i, for i below count, reading on from `point`, the index of
  // its first point of its own (see VectorTable::adoptChains).
  VectorEntry vector(std::size_t i, std::size_t& point) const {
    Point start = (starts[i >> 6] >> (i & 63) & 1) != 0 ? points[point++] : points[point - 1];
    Point end = points[point++];
    return VectorEntry{start.x, start.y, end.x, end.y};
  }
  // Empties the store; its points are taken from `source` from here on,
  // room for `expected` of them at once (the table may since have adopted
  // the points before: they are left where they lie).
  void restart(PointSource* source, std::size_t expected) {
    points = PointVector(PointAllocator{source});
    try {
      points.reserve(expected);
    } catch (const std::bad_alloc&) {
      // (The first point stored meets it again.)
    }
    starts.clear();
    count = 0;
    bounds = Bounds{};
  }
  // The room taken that the points do not use goes back to the source.
  void giveBackRoom(PointSource* source) {
    source->giveBack(points.data() + points.size(), points.data() + points.capacity());
  }
  // After giveBackRoom, when nobody takes the points: all of their room.
  void giveBackAll(PointSource* source) { source->giveBack(points.data(), points.data() + points.size()); }
};

}  // namespace hpgl::plotpic
