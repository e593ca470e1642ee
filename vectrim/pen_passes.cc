// The per-pen passes: see pen_passes.h.
#include "vectrim/pen_passes.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "common/failure.h"
#include "hpgl/plotter.h"
#include "vectrim/collinear_join.h"
#include "vectrim/line_facts.h"
#include "vectrim/vector_writer.h"

namespace hpgl::vectrim {
namespace {

constexpr int kPens = kPenCount;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// The pen with the fewest lines, ties to the lower number; 0 when no pen
// has a line or a dot left. A pen with dots only has 0 lines.
int selectPen(const LineTable& table, const std::array<bool, kPens + 1>& dotsLeft) {
  // Starts above any count, so that a pen of a billion lines is selected too.
  std::int64_t fewest = std::numeric_limits<std::int64_t>::max();
  int selected = 0;
  for (int p = 1; p <= kPens; ++p) {
    std::int64_t lines = table.penCounters[at(p)];
    if ((lines >= 1 || dotsLeft[at(p)]) && lines < fewest) {
      fewest = lines;
      selected = p;
    }
  }
  return selected;
}

// Moves the lines 1..remaining that `belongs` to slots 1..m, keeping their
// relative order.
template <typename Belongs>
void gather(LineTable& table, int remaining, Belongs&& belongs) {
  int first = 1;
  while (first <= remaining && !belongs(table[first])) ++first;
  if (first > remaining) return;
  table.swapLines(1, first);
  int nextSlot = 2;
  for (int k = 2; k <= remaining; ++k) {
    if (belongs(table[k])) {
      table.swapLines(k, nextSlot);
      ++nextSlot;
    }
  }
}

// Moves slots 1..m behind the other lines of 1..remaining, which take
// slots 1..remaining - m.
void retire(LineTable& table, int m, int remaining) {
  for (int k = 1; k <= m; ++k) table.swapLines(k, remaining - k + 1);
}

// Sorts and joins lines 1..count; returns the number connected.
// `facts`, when known, hold the gradients and end-point numbers of lines
// 1..count.
int join(LineTable& table, const OptimizerOptions& options, SortState& sortState, Console& console,
         LineFacts& facts) {
  const int n = table.count;
  auto gradient = [&](int k) { return facts.known() ? facts.gradient[at(k)] : table.gradient(k); };
  const LineFacts* known = facts.known() ? &facts : nullptr;
  if (options.fastJoining) {
    // The gradients go straight beside their slots: the sort and the
    // joining read them in gradient order, and no separate gradient or
    // order list is needed.
    GradientEntries sorted(at(n) + 1);
    for (int k = 1; k <= n; ++k) sorted[at(k)] = GradientEntry{gradient(k), k};
    std::vector<float>().swap(facts.gradient);
    console.lineBreak();
    console.text("Sorting");
    sortState.callCounter = 0;
    sortByGradient(sorted, 1, n, sortState, console);
    console.lineBreak();
    console.line("Connecting Lines");
    return fastJoin(table, sorted, options.angleThreshold, console, nullptr, known);
  }
  std::vector<float> gradientList;
  if (facts.known()) {
    gradientList = std::move(facts.gradient);
  } else {
    gradientList.assign(at(n) + 1, 0.0f);
    for (int k = 1; k <= n; ++k) gradientList[at(k)] = table.gradient(k);
  }
  console.lineBreak();
  console.line("Connecting Lines");
  return slowJoin(table, gradientList, options.angleThreshold, console, known);
}

// /O: lines 1..count of the group of line type `type` and the pass's dots
// of that type, in a travel-saving order; patterned types keep their
// lines' directions and runs.
void writeOrderedGroup(const LineTable& table, const std::vector<DotRecord>& passDots, std::int32_t type,
                       const std::vector<std::string>& heading, const OutputTarget& output, PenTravel& travel,
                       Console& console) {
  const bool solid = type == LineTypes::kSolid;
  bool anyDots = false;
  for (const DotRecord& dot : passDots) anyDots = anyDots || dot.lineType == type;
  if (!anyDots) {
    writeOrderedLines(table, heading, travelOrder(table, travel.at, solid), solid, output, travel, console);
    return;
  }
  // Dots go into the order as lines of length zero, in a table of their own
  // with the group's lines.
  LineTable items;
  for (int k = 1; k <= table.count; ++k) {
    const LineRecord& r = table[k];
    items.store(r.x1, r.y1, r.x2, r.y2, r.pen, r.lineType);
  }
  for (const DotRecord& dot : passDots) {
    if (dot.lineType == type) items.store(dot.x, dot.y, dot.x, dot.y, dot.pen, dot.lineType);
  }
  items.count -= 1;
  writeOrderedLines(items, heading, travelOrder(items, travel.at, solid), solid, output, travel, console);
}

// /O: the pass's dots of the line types that had no lines, type by type,
// each after its LT when the output draws another type, each in a
// travel-saving order.
void writeOrderedDots(LineTable& table, const std::vector<DotRecord>& passDots,
                      const std::vector<std::int32_t>& typesDone, std::vector<std::string> heading,
                      const OutputTarget& output, PenTravel& travel) {
  std::vector<std::int32_t> types;
  for (const DotRecord& dot : passDots) {
    if (std::find(typesDone.begin(), typesDone.end(), dot.lineType) == typesDone.end() &&
        std::find(types.begin(), types.end(), dot.lineType) == types.end())
      types.push_back(dot.lineType);
  }
  std::sort(types.begin(), types.end());
  for (std::int32_t type : types) {
    LineTable items;
    for (const DotRecord& dot : passDots) {
      if (dot.lineType == type) items.store(dot.x, dot.y, dot.x, dot.y, dot.pen, dot.lineType);
    }
    items.count -= 1;
    if (type != table.lineTypes.inOutput) {
      heading.push_back(table.lineTypes.command(type));
      table.lineTypes.inOutput = type;
    }
    OutputFile out;
    output.open(out, OutputFile::Mode::kAppend);
    for (const std::string& line : heading) out.writeLine(line);
    writeOrderedLines(items, travelOrder(items, travel.at, true), out, travel, true);
    out.close();
    heading.clear();
  }
}

}  // namespace

int runPenPasses(LineTable& table, const DotTable& dots, int announcedPens, const OptimizerOptions& options,
                 SortState& sortState, const OutputTarget& output, PenTravel& travel, Console& console,
                 LineFacts* factsOfSlots) {
  const bool perPen = announcedPens >= 2;
  // The facts hold for the slots as they stand: only a single pass over
  // one line type, whose lines nothing gathers, can use them.
  LineFacts facts;
  if (factsOfSlots != nullptr && !perPen) facts = std::move(*factsOfSlots);
  if (perPen) {
    for (int k = 1; k <= table.count; ++k) ++table.penCounters[at(table[k].pen)];
    for (int p = 1; p <= kPens; ++p) {
      if (table.penCounters[at(p)] >= 1) {
        console.text(" Pen");
        console.number(p);
        console.text(":");
        console.number(table.penCounters[at(p)]);
        console.line("lines");
      }
    }
  }

  std::array<bool, kPens + 1> dotsLeft{};
  for (const DotRecord& dot : dots.all()) dotsLeft[at(dot.pen)] = true;

  int connected = 0;
  int remaining = table.count;
  for (int pass = 1; pass <= kPens; ++pass) {
    if (remaining < 1) remaining = 1;
    table.resize(remaining);
    int pen = 1;
    int passLines = 0;
    if (perPen) {
      pen = selectPen(table, dotsLeft);
      if (pen == 0) break;
      passLines = static_cast<int>(table.penCounters[at(pen)]);
      gather(table, remaining, [pen](const LineRecord& r) { return r.pen == pen; });
      table.count = passLines;
      console.text(" Optimizing Pen");
      console.number(pen);
    }

    // The pass's lines, one line type after the other: solid first, then
    // in the order the types first appeared. Each group is joined and
    // written on its own, after its LT when the output draws another type.
    int left = table.count;
    std::vector<std::string> heading = {penSelection(pen)};
    const std::vector<DotRecord> passDots = perPen ? dots.ofPen(pen) : dots.all();
    // /O: the dots of each line type are ordered with its lines; the types
    // of dots without lines follow.
    std::vector<std::int32_t> dotTypesDone;
    do {
      std::int32_t type = left > 0 ? table[1].lineType : LineTypes::kSolid;
      bool mixed = false;
      for (int k = 2; k <= left; ++k) {
        mixed = mixed || table[k].lineType != type;
        type = std::min(type, table[k].lineType);
      }
      int groupLines = left;
      if (mixed) {
        facts.forget();
        gather(table, left, [type](const LineRecord& r) { return r.lineType == type; });
        groupLines = 0;
        while (groupLines < left && table[groupLines + 1].lineType == type) ++groupLines;
      }
      table.count = groupLines;
      if (heading.empty()) console.line(" Line type " + table.lineTypes.command(type));
      if (groupLines > 0 && type != table.lineTypes.inOutput) {
        heading.push_back(table.lineTypes.command(type));
        table.lineTypes.inOutput = type;
      }

      if (options.noJoining) {
        console.line(" --- no action");
      } else {
        connected += join(table, options, sortState, console, facts);
      }
      facts.forget();

      console.lineBreak();
      console.line("Writing output");
      if (options.travelOrder) {
        writeOrderedGroup(table, passDots, type, heading, output, travel, console);
        dotTypesDone.push_back(type);
      } else {
        writeLines(table, heading, options.chainOutput, output, console);
      }
      heading.clear();
      if (mixed) retire(table, groupLines, left);
      left -= groupLines;
    } while (left > 0);
    if (options.travelOrder) {
      writeOrderedDots(table, passDots, dotTypesDone, heading, output, travel);
    } else {
      writeDots(passDots, table.lineTypes, output);
    }
    if (!perPen) break;

    // Retire the pen: its lines, removed ones included, go behind the
    // lines of the other pens, and the next resize cuts them off.
    retire(table, passLines, remaining);
    remaining -= passLines;
    table.penCounters[at(pen)] = 0;
    dotsLeft[at(pen)] = false;
  }
  return connected;
}

}  // namespace hpgl::vectrim
