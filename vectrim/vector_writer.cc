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
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "common/number_text.h"
#include "vectrim/endpoint_index.h"

namespace hpgl::vectrim {
namespace {

// One output line of at most two coordinate pairs, built in place in the
// output's buffer: the writer's hot path copies no text.
class LineText {
 public:
  explicit LineText(OutputFile& out) : out_(out), end_(out.lineSpace(kMaxLength)) {}
  template <std::size_t N>
  LineText& put(const char (&text)[N]) {
    std::memcpy(end_, text, N - 1);
    end_ += N - 1;
    return *this;
  }
  LineText& pair(float x, float y) {
    end_ = putPlainNumberText(end_, x);
    *end_++ = ',';
    end_ = putPlainNumberText(end_, y);
    return *this;
  }
  void write() { out_.endLine(end_); }

 private:
  static constexpr std::size_t kMaxLength = 4 * kPlainNumberTextMax + 16;
  OutputFile& out_;
  char* end_;
};

void writeSegment(OutputFile& out, float x1, float y1, float x2, float y2) {
  LineText(out).put("PU").pair(x1, y1).put(";PD").pair(x2, y2).write();
}

void writeSegment(OutputFile& out, const LineRecord& r) { writeSegment(out, r.x1, r.y1, r.x2, r.y2); }

void writeContinuation(OutputFile& out, float x, float y) { LineText(out).put("PD").pair(x, y).write(); }

}  // namespace

void writePlainLines(const LineTable& table, OutputFile& out) {
  for (int k = 1; k <= table.count; ++k) writeSegment(out, table[k]);
}

void writeChainLines(const LineTable& table, OutputFile& out) {
  const int n = table.count;
  if (n <= 0) return;
  EndpointIndex index;
  index.reset(1, n);
  for (int k = 1; k <= n; ++k) index.add(k, table[k]);
  index.build();
  // The lowest unwritten slot above `after` whose line starts (or ends) at
  // `point`; kNoSlot when there is none.
  constexpr int kNoSlot = std::numeric_limits<int>::max();
  auto nextIn = [&](EndpointIndex::PointLists& lists, int point, int after) {
    int entry = lists.find(point, after);
    return entry == EndpointIndex::kNone ? kNoSlot : lists.position(entry);
  };
  std::vector<std::uint8_t> written(static_cast<std::size_t>(n) + 1, 0);
  // A line that no other line starts or ends at, at either end, is a chain
  // of its own: nothing can reach it, so it needs neither a scan nor
  // leaving the index.
  int lowestUnwritten = 1;
  for (;;) {
    while (lowestUnwritten <= n && written[static_cast<std::size_t>(lowestUnwritten)]) ++lowestUnwritten;
    if (lowestUnwritten > n) return;
    const int first = lowestUnwritten;
    writeSegment(out, table[first]);
    written[static_cast<std::size_t>(first)] = 1;
    if (index.oneLineAt(index.startPoint(first)) && index.oneLineAt(index.endPoint(first))) continue;
    int current = index.endPoint(first);  // point number of the current point
    index.remove(first);
    // Scans over the unwritten lines, until one links nothing.
    for (bool linked = true; linked;) {
      linked = false;
      for (int after = 0;;) {
        int forward = nextIn(index.starts(), current, after);
        int backward = nextIn(index.ends(), current, after);
        int slot = std::min(forward, backward);
        if (slot == kNoSlot) break;
        const LineRecord& r = table[slot];
        if (slot == forward) {
          writeContinuation(out, r.x2, r.y2);
          current = index.endPoint(slot);
        } else {
          writeContinuation(out, r.x1, r.y1);
          current = index.startPoint(slot);
        }
        written[static_cast<std::size_t>(slot)] = 1;
        index.remove(slot);
        linked = true;
        after = slot;
      }
    }
  }
}

void writeOrderedLines(const LineTable& table, const std::vector<OrderedLine>& order, OutputFile& out,
                       PenTravel& travel, bool polylines) {
  // Long runs are cut into text lines of this many points, each going on
  // with PD, so that no text line grows without bound.
  constexpr int kPointsPerLine = 100;
  // Each text line is built in place in the output's buffer, with room
  // for its longest form.
  constexpr std::size_t kPairMax = 2 * kPlainNumberTextMax + 1;
  constexpr std::size_t kTextMax = 6 + (kPointsPerLine + 1) * (kPairMax + 1);
  char* text = nullptr;
  int points = 0;
  auto putPair = [&](float x, float y) {
    text = putPlainNumberText(text, x);
    *text++ = ',';
    text = putPlainNumberText(text, y);
  };
  auto put = [&](const char* piece) {
    std::memcpy(text, piece, 2);
    text += 2;
  };
  auto endText = [&] {
    *text++ = ';';
    out.endLine(text);
  };
  // After a pen selection or a line type the pen is up: the first line
  // starts a run. A dot (a line of length zero) is a run of its own: in a
  // run through its point it would be no dot when the file is read again.
  bool running = false;
  bool afterDot = false;
  // The order reads the table at random: the records of the lines a few
  // places ahead come in while a line is written.
  constexpr std::size_t kAhead = 8;
  for (std::size_t k = 0; k < order.size(); ++k) {
    if (k + kAhead < order.size()) __builtin_prefetch(&table[order[k + kAhead].slot]);
    const OrderedLine& line = order[k];
    const LineRecord& r = table[line.slot];
    const PlotPoint from = entryPoint(r, line.reversed);
    const bool dot = r.x1 == r.x2 && r.y1 == r.y2;
    if (!running || !polylines || dot || afterDot || !(from == travel.at)) {
      if (running) endText();
      travel.startRun(from);
      text = out.lineSpace(kTextMax);
      put("PU");
      if (line.reversed)
        putPair(r.x2, r.y2);
      else
        putPair(r.x1, r.y1);
      *text++ = ';';
      put("PD");
      points = 0;
      running = true;
    } else if (points == kPointsPerLine) {
      endText();
      text = out.lineSpace(kTextMax);
      put("PD");
      points = 0;
    }
    if (points > 0) *text++ = ',';
    if (line.reversed)
      putPair(r.x1, r.y1);
    else
      putPair(r.x2, r.y2);
    ++points;
    travel.at = exitPoint(r, line.reversed);
    afterDot = dot;
  }
  if (running) endText();
}

std::string penSelection(int pen) {
  std::string selection = "SP";
  appendTrimmedNumberText(selection, static_cast<float>(pen));
  return selection + ";";
}

void writePass(const LineTable& table, int pen, bool chainOutput, const OutputTarget& target, Console& console) {
  writeLines(table, {penSelection(pen)}, chainOutput, target, console);
}

void writeLines(const LineTable& table, const std::vector<std::string>& heading, bool chainOutput,
                const OutputTarget& target, Console& console) {
  OutputFile out;
  target.open(out, OutputFile::Mode::kAppend);
  for (const std::string& line : heading) out.writeLine(line);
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

void writeDots(std::span<const DotRecord> dots, LineTypes& lineTypes, const OutputTarget& target) {
  if (dots.empty()) return;
  std::vector<DotRecord> byType(dots.begin(), dots.end());
  std::stable_sort(byType.begin(), byType.end(),
                   [](const DotRecord& a, const DotRecord& b) { return a.lineType < b.lineType; });
  OutputFile out;
  target.open(out, OutputFile::Mode::kAppend);
  for (const DotRecord& dot : byType) {
    if (dot.lineType != lineTypes.inOutput) {
      out.writeLine(lineTypes.command(dot.lineType));
      lineTypes.inOutput = dot.lineType;
    }
    writeSegment(out, dot.x, dot.y, dot.x, dot.y);
  }
  out.close();
}

void writeOrderedLines(const LineTable& table, const std::vector<std::string>& heading,
                       const std::vector<OrderedLine>& order, bool polylines, const OutputTarget& target,
                       PenTravel& travel, Console& console) {
  OutputFile out;
  target.open(out, OutputFile::Mode::kAppend);
  for (const std::string& line : heading) out.writeLine(line);
  writeOrderedLines(table, order, out, travel, polylines);
  out.close();
  console.lineBreak();
}

}  // namespace hpgl::vectrim
