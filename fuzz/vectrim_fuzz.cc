// Fuzz target for vectrim's whole path in memory: interpreter, orientation,
// /D, the per-pen passes with sort and joining, and the vector writer, with
// the options chosen by the first byte. A failure number is a defined end of
// the run; any other exception, a crash, a sanitizer report or a run of more
// than a second is a defect.
//
// Without joining and double removal the output must draw exactly the lines
// of the input: the vector sections (the output after the pass-through text)
// are read back and compared with the stored lines, as a multiset of
// undirected segments with their pens, and their dots with the input's.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "common/console.h"
#include "common/failure.h"
#include "common/number_text.h"
#include "common/rounding.h"
#include "hpgl/number_conversion.h"
#include "common/platform.h"
#include "fuzz/fuzz_support.h"
#include "vectrim/error_report.h"
#include "vectrim/interpreter.h"
#include "vectrim/line_table.h"
#include "vectrim/optimizer_options.h"
#include "vectrim/output_target.h"
#include "vectrim/run.h"

namespace {

using namespace hpgl;
using namespace hpgl::vectrim;
using namespace hpgl::fuzzing;

OptimizerOptions optionsFor(std::uint8_t choice) {
  OptimizerOptions options;
  options.eliminateDoubles = (choice & 1) != 0;
  options.fastJoining = (choice & 2) == 0;
  options.ignorePens = (choice & 4) != 0;
  options.noJoining = (choice & 8) != 0;
  options.chainOutput = (choice & 16) != 0;
  static constexpr float kThresholds[] = {0.01f, 0.0f, 0.5f, 5.0f, 90.0f, -1.0f, 1e30f, 1e-7f};
  options.angleThreshold = kThresholds[choice >> 5];
  return options;
}

// A line with its pen and the LT command it is drawn with.
using Segment = std::tuple<float, float, float, float, int, std::string>;

// Undirected: the smaller end point first.
Segment segmentOf(const LineRecord& r, int pen, const LineTypes& types) {
  const std::string& type = types.command(r.lineType);
  if (std::tie(r.x2, r.y2) < std::tie(r.x1, r.y1)) return {r.x2, r.y2, r.x1, r.y1, pen, type};
  return {r.x1, r.y1, r.x2, r.y2, pen, type};
}

// A dot with its pen and the LT command it is drawn with.
using DotKey = std::tuple<float, float, int, std::string>;

// Every pen-down line of `text`, read the way vectrim reads its input, and
// its dots.
std::vector<LineRecord> readLines(std::string_view text, LineTable& table, Console& console, DotTable& dots) {
  std::string ignored;
  OutputFile out;
  out.openMemory(&ignored);
  dots = interpretHpgl(text, table, out, console).dots;
  std::vector<LineRecord> lines;
  for (int k = 1; k < table.count; ++k) lines.push_back(table[k]);
  return lines;
}

// The dots as a set: with one pen, two pens' dots at one point are one.
std::vector<DotKey> dotKeys(const DotTable& dots, bool onePen, const LineTypes& types) {
  std::vector<DotKey> keys;
  for (const DotRecord& d : dots.all()) keys.emplace_back(d.x, d.y, onePen ? 1 : d.pen, types.command(d.lineType));
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return keys;
}

// Whether the coordinates' texts (seven significant digits at most) read
// back as the same 32-bit values.
bool writtenExactly(const LineRecord& r) {
  auto exact = [](float v) {
    std::string text;
    appendPlainNumberText(text, v);
    return toFloat(convertNumberText(text)) == v;
  };
  return exact(r.x1) && exact(r.y1) && exact(r.x2) && exact(r.y2);
}

void checkSameLines(std::string_view input, const std::string& output, const OptimizerOptions& options,
                    Console& console) {
  LineTable original;
  std::string passThrough;
  std::vector<LineRecord> stored;
  DotTable dots;
  {
    OutputFile out;
    out.openMemory(&passThrough);
    dots = interpretHpgl(input, original, out, console).dots;
    out.close();
    for (int k = 1; k < original.count; ++k) stored.push_back(original[k]);
  }
  check(output.starts_with(passThrough));
  if (!std::all_of(stored.begin(), stored.end(), writtenExactly)) return;
  for (const DotRecord& d : dots.all()) {
    if (!writtenExactly(LineRecord{d.x, d.y, d.x, d.y, d.pen})) return;
  }
  int announced = 0;
  for (int pen = 1; pen <= 6; ++pen) announced += original.penCounters[static_cast<std::size_t>(pen)] != 0;
  bool onePen = options.ignorePens || announced < 2;

  LineTable reread;
  DotTable rereadDots;
  std::vector<LineRecord> written =
      readLines(std::string_view(output).substr(passThrough.size()), reread, console, rereadDots);
  std::vector<Segment> expected, actual;
  for (const LineRecord& r : stored) expected.push_back(segmentOf(r, onePen ? 1 : r.pen, original.lineTypes));
  for (const LineRecord& r : written) actual.push_back(segmentOf(r, r.pen, reread.lineTypes));
  std::sort(expected.begin(), expected.end());
  std::sort(actual.begin(), actual.end());
  check(expected == actual);
  check(dotKeys(dots, onePen, original.lineTypes) == dotKeys(rereadDots, false, reread.lineTypes));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  OptimizerOptions options = optionsFor(data[0]);
  std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);

  Console console(discardingStream());
  std::string output;
  bool ended = false;
  try {
    optimizePlot(input, options, OutputTarget{"FUZZ.PLT", &output}, console);
    ended = true;
  } catch (const Failure& failure) {
    reportFailure(failure.number, console);
  }
  if (ended) {
    check(output.starts_with("IN;SP1;\r\n"));
    if (options.noJoining && !options.eliminateDoubles) checkSameLines(input, output, options, console);
  }
  return 0;
}
