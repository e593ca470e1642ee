// Test helpers for vectrim's algorithms: a console whose text can be
// read back, and line tables built from coordinate lists the way the
// program builds them (stored, counted, normalised).
#pragma once

#include <vector>

#include "tests/captured_console.h"
#include "common/console.h"
#include "vectrim/line_table.h"

namespace hpgl::vectrim::testing {

using hpgl::CapturedConsole;

struct Segment {
  int x1, y1, x2, y2;
  int pen = 1;
  int lineType = 0;
};

// A table holding the segments in slots 1..n, orientation normalised; each
// coordinate is stored as its value times `unit` (a fraction of a unit
// gives coordinates that are not whole).
inline LineTable makeTable(const std::vector<Segment>& segments, float unit = 1.0f) {
  LineTable table;
  auto at = [unit](int v) { return static_cast<float>(static_cast<double>(v) * unit); };
  for (const Segment& s : segments)
    table.store(at(s.x1), at(s.y1), at(s.x2), at(s.y2), static_cast<std::int16_t>(s.pen), s.lineType);
  table.count -= 1;
  table.normaliseOrientation();
  return table;
}

// Slots 1..upTo of a table of whole coordinates as segments, for
// comparisons.
inline std::vector<Segment> slots(const LineTable& table, int upTo) {
  std::vector<Segment> out;
  for (int k = 1; k <= upTo; ++k) {
    const LineRecord& r = table[k];
    out.push_back({static_cast<int>(r.x1), static_cast<int>(r.y1), static_cast<int>(r.x2), static_cast<int>(r.y2),
                   r.pen, r.lineType});
  }
  return out;
}

inline bool operator==(const Segment& a, const Segment& b) {
  return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2 && a.pen == b.pen &&
         a.lineType == b.lineType;
}

// Slots 1..upTo exactly as stored, fractions included.
struct Slot {
  float x1, y1, x2, y2;
  int pen, lineType;
  bool operator==(const Slot&) const = default;
};
inline std::vector<Slot> records(const LineTable& table, int upTo) {
  std::vector<Slot> out;
  for (int k = 1; k <= upTo; ++k) {
    const LineRecord& r = table[k];
    out.push_back({r.x1, r.y1, r.x2, r.y2, r.pen, r.lineType});
  }
  return out;
}

// gradientList (entry 0 unused) of lines 1..n.
inline std::vector<float> gradients(const LineTable& table) {
  std::vector<float> list(static_cast<std::size_t>(table.count) + 1, 0.0f);
  for (int k = 1; k <= table.count; ++k) list[static_cast<std::size_t>(k)] = table.gradient(k);
  return list;
}

// orderList 1, 2, ..., n (entry 0 unused).
inline std::vector<int> identityOrder(int n) {
  std::vector<int> list(static_cast<std::size_t>(n) + 1, 0);
  for (int k = 1; k <= n; ++k) list[static_cast<std::size_t>(k)] = k;
  return list;
}

}  // namespace hpgl::vectrim::testing
