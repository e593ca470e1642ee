// The vector output writer: see vector_writer.h.
//
// Chain mode is defined by a scan over the unwritten lines in ascending
// slot order that links every line starting (tested first) or ending at the
// current point, and starts again from line 2 after any scan that linked
// something; when a scan links nothing, the lowest unwritten line starts a
// new segment. Every line below the one being scanned is written already,
// so each scan visits exactly the unwritten lines in slot order, and the
// lines it links are, one after the other, the lowest unwritten line above
// the last link that starts or ends at the current point. An index of end
// points finds those directly, instead of rescanning the table after every
// link, which is quadratic on long chains.
#include "vectrim/vector_writer.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "common/number_text.h"

namespace hpgl::vectrim {
namespace {

void appendCoordinate(std::string& text, std::int32_t value) {
  appendTrimmedNumberText(text, static_cast<float>(value));
}

void newSegment(std::string& text, const LineRecord& r) {
  text = "PU";
  appendCoordinate(text, r.x1);
  text += ',';
  appendCoordinate(text, r.y1);
  text += ";PD";
  appendCoordinate(text, r.x2);
  text += ',';
  appendCoordinate(text, r.y2);
}

void continueTo(std::string& text, std::int32_t x, std::int32_t y) {
  text = "PD";
  appendCoordinate(text, x);
  text += ',';
  appendCoordinate(text, y);
}

// Per end point, the slots of the lines that start there and of those that
// end there, each list in ascending slot order and closed by a sentinel.
// Written lines are skipped by "next present entry" links with path
// halving, so each query costs a binary search and near-constant skipping.
class ChainIndex {
 public:
  static constexpr int kSentinel = std::numeric_limits<int>::max();

  explicit ChainIndex(const LineTable& table) : n_(table.count) {
    std::vector<std::uint64_t> keys;
    keys.reserve(2 * static_cast<std::size_t>(n_));
    for (int k = 1; k <= n_; ++k) {
      keys.push_back(key(table[k].x1, table[k].y1));
      keys.push_back(key(table[k].x2, table[k].y2));
    }
    std::vector<std::uint64_t> points = keys;
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    startPoint_.assign(static_cast<std::size_t>(n_) + 1, 0);
    endPoint_.assign(static_cast<std::size_t>(n_) + 1, 0);
    for (int k = 1; k <= n_; ++k) {
      startPoint_[at(k)] = pointNumber(points, keys[2 * at(k - 1)]);
      endPoint_[at(k)] = pointNumber(points, keys[2 * at(k - 1) + 1]);
    }
    int pointCount = static_cast<int>(points.size());
    starts_.build(startPoint_, pointCount, n_);
    ends_.build(endPoint_, pointCount, n_);
  }

  int startPoint(int slot) const { return startPoint_[at(slot)]; }
  int endPoint(int slot) const { return endPoint_[at(slot)]; }

  // The lowest unwritten slot above `after` whose line starts (or ends) at
  // `point`; kSentinel when there is none.
  int nextStarting(int point, int after) { return starts_.next(point, after); }
  int nextEnding(int point, int after) { return ends_.next(point, after); }

  void markWritten(int slot) {
    starts_.remove(slot);
    ends_.remove(slot);
  }

 private:
  class Lists {
   public:
    void build(const std::vector<int>& pointOf, int pointCount, int n) {
      begin_.assign(static_cast<std::size_t>(pointCount) + 1, 0);
      for (int k = 1; k <= n; ++k) ++begin_[at(pointOf[at(k)]) + 1];
      // One sentinel entry per list.
      for (int p = 0; p < pointCount; ++p) begin_[at(p) + 1] += begin_[at(p)] + 1;
      std::size_t total = static_cast<std::size_t>(begin_[at(pointCount)]);
      slots_.assign(total, kSentinel);
      present_.resize(total);
      for (std::size_t e = 0; e < total; ++e) present_[e] = static_cast<int>(e);
      entryOf_.assign(static_cast<std::size_t>(n) + 1, 0);
      std::vector<int> fill(begin_.begin(), begin_.end() - 1);
      for (int k = 1; k <= n; ++k) {
        int entry = fill[at(pointOf[at(k)])]++;
        slots_[at(entry)] = k;
        entryOf_[at(k)] = entry;
      }
    }

    int next(int point, int after) {
      auto first = slots_.begin() + begin_[at(point)];
      auto last = slots_.begin() + begin_[at(point) + 1];
      int entry = static_cast<int>(std::upper_bound(first, last, after) - slots_.begin());
      return slots_[at(firstPresent(entry))];
    }

    void remove(int slot) {
      int entry = entryOf_[at(slot)];
      present_[at(entry)] = entry + 1;
    }

   private:
    int firstPresent(int entry) {
      while (present_[at(entry)] != entry) {
        int up = present_[at(entry)];
        present_[at(entry)] = present_[at(up)];
        entry = up;
      }
      return entry;
    }

    std::vector<int> begin_;    // first entry of each point's list
    std::vector<int> slots_;    // the lists, one after the other
    std::vector<int> present_;  // the entry itself, or a later one to look at
    std::vector<int> entryOf_;  // by slot
  };

  static std::size_t at(int i) { return static_cast<std::size_t>(i); }
  static std::uint64_t key(std::int32_t x, std::int32_t y) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32 | static_cast<std::uint32_t>(y);
  }
  static int pointNumber(const std::vector<std::uint64_t>& points, std::uint64_t k) {
    return static_cast<int>(std::lower_bound(points.begin(), points.end(), k) - points.begin());
  }

  int n_;
  std::vector<int> startPoint_, endPoint_;  // by slot
  Lists starts_, ends_;
};

}  // namespace

void writePlainLines(const LineTable& table, OutputFile& out) {
  std::string text;
  for (int k = 1; k <= table.count; ++k) {
    newSegment(text, table[k]);
    out.writeLine(text);
  }
}

void writeChainLines(const LineTable& table, OutputFile& out) {
  const int n = table.count;
  if (n <= 0) return;
  ChainIndex index(table);
  std::vector<bool> written(static_cast<std::size_t>(n) + 1, false);
  std::string text;
  int current = 0;  // point number of the current point
  auto startSegment = [&](int slot) {
    newSegment(text, table[slot]);
    out.writeLine(text);
    current = index.endPoint(slot);
    written[static_cast<std::size_t>(slot)] = true;
    index.markWritten(slot);
  };

  startSegment(1);
  int lowestUnwritten = 2;
  for (;;) {
    // One scan over the unwritten lines.
    bool linked = false;
    for (int after = 0;;) {
      int forward = index.nextStarting(current, after);
      int backward = index.nextEnding(current, after);
      int slot = std::min(forward, backward);
      if (slot == ChainIndex::kSentinel) break;
      const LineRecord& r = table[slot];
      if (slot == forward) {
        continueTo(text, r.x2, r.y2);
        current = index.endPoint(slot);
      } else {
        continueTo(text, r.x1, r.y1);
        current = index.startPoint(slot);
      }
      out.writeLine(text);
      written[static_cast<std::size_t>(slot)] = true;
      index.markWritten(slot);
      linked = true;
      after = slot;
    }
    if (linked) continue;
    while (lowestUnwritten <= n && written[static_cast<std::size_t>(lowestUnwritten)]) ++lowestUnwritten;
    if (lowestUnwritten > n) return;
    startSegment(lowestUnwritten);
  }
}

void writePass(const LineTable& table, int pen, bool chainOutput, const OutputTarget& target, Console& console) {
  OutputFile out;
  target.open(out, OutputFile::Mode::kAppend);
  std::string selection = "SP";
  appendCoordinate(selection, pen);
  out.writeLine(selection + ";");
  if (chainOutput) {
    writeChainLines(table, out);
  } else {
    writePlainLines(table, out);
  }
  // Closing writes out the buffered text: a failure there belongs to the
  // writing, before the pass ends its console line.
  out.close();
  console.lineBreak();
}

}  // namespace hpgl::vectrim
