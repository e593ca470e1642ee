// Fuzz target for vectrim's whole path in memory: interpreter, orientation,
// /D, the per-pen passes with sort and joining, and the vector writer, with
// the options chosen by the first byte. A failure number is a defined end of
// the run; any other exception, a crash, a sanitizer report or a run of more
// than a second is a defect.
//
// Without joining and double removal the output must draw exactly the lines
// of the input: the whole output is read back and its lines compared with
// those of the input's sections, as a multiset of undirected segments with
// their pens and line types, and its dots with the input's.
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

struct Drawn {
  std::vector<Segment> lines;
  std::vector<DotKey> dots;
};

void addDots(Drawn& drawn, const DotTable& dots, bool onePen, const LineTypes& types) {
  for (const DotRecord& d : dots.all()) drawn.dots.emplace_back(d.x, d.y, onePen ? 1 : d.pen, types.command(d.lineType));
}

// The dots as a set: with one pen, two pens' dots at one point are one.
void dedupe(std::vector<DotKey>& keys) {
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
}

// The input's lines and dots section by section, with the pen each is
// written with: pen 1 for all of a section that announces fewer than two
// pens.
Drawn inputLines(std::string_view input, const OptimizerOptions& options, Console& console, bool& exact) {
  LineTable table;
  Drawn drawn;
  auto take = [&](const ReadingResult& reading) {
    int announced = 0;
    for (int pen = 1; pen <= 6; ++pen) announced += table.penCounters[static_cast<std::size_t>(pen)] != 0;
    bool onePen = options.ignorePens || announced < 2;
    for (int k = 1; k < table.count; ++k) {
      exact = exact && writtenExactly(table[k]);
      drawn.lines.push_back(segmentOf(table[k], onePen ? 1 : table[k].pen, table.lineTypes));
    }
    for (const DotRecord& d : reading.dots.all()) exact = exact && writtenExactly(LineRecord{d.x, d.y, d.x, d.y, d.pen});
    addDots(drawn, reading.dots, onePen, table.lineTypes);
    table.empty();
  };
  std::string ignored;
  OutputFile out;
  out.openMemory(&ignored);
  Sections sections;
  sections.end = take;
  take(interpretHpgl(input, table, out, console, sections));
  return drawn;
}

// Every line and dot that the output draws, read as one section: the
// pass-through text between the sections draws none (polygons, symbol-mode
// point lists and the commands passed on never enter the table).
Drawn outputLines(std::string_view output, Console& console) {
  LineTable table;
  std::string ignored;
  OutputFile out;
  out.openMemory(&ignored);
  // A last line written without its ";" ("TL" alone) would make the reader
  // look for its parameter past the end; a plotter takes it as it is.
  const std::string completed = std::string(output) + ";";
  ReadingResult reading = interpretHpgl(completed, table, out, console);
  Drawn drawn;
  for (int k = 1; k < table.count; ++k) drawn.lines.push_back(segmentOf(table[k], table[k].pen, table.lineTypes));
  addDots(drawn, reading.dots, false, table.lineTypes);
  return drawn;
}

// DI, DR, SI and SR without parameters are written without their ";" (as
// "SP1;DI"), so that reading the output back takes the letters of the next
// line as their parameters; a plotter, which reads parameters as numbers,
// does not.
bool readsBackAsWritten(std::string_view output) {
  for (std::size_t at = 0; at < output.size();) {
    std::size_t end = output.find("\r\n", at);
    if (end == std::string_view::npos) end = output.size();
    std::string_view line = output.substr(at, end - at);
    if (line.size() == 6 && line.starts_with("SP") && line[3] == ';' &&
        (line.ends_with("DI") || line.ends_with("DR") || line.ends_with("SI") || line.ends_with("SR")))
      return false;
    at = end + 2;
  }
  return true;
}

void checkSameLines(std::string_view input, const std::string& output, const OptimizerOptions& options,
                    Console& console) {
  if (!readsBackAsWritten(output)) return;
  bool exact = true;
  Drawn expected = inputLines(input, options, console, exact);
  if (!exact) return;
  Drawn actual = outputLines(output, console);
  dedupe(expected.dots);
  dedupe(actual.dots);
  std::sort(expected.lines.begin(), expected.lines.end());
  std::sort(actual.lines.begin(), actual.lines.end());
  check(expected.lines == actual.lines);
  // Every dot of the input is drawn; the output may have more only where
  // a line ends anyway (a position prefix "PU x,y;PD;" before a polygon
  // puts the pen down at the end of the line drawn before it).
  for (const DotKey& dot : expected.dots) check(std::binary_search(actual.dots.begin(), actual.dots.end(), dot));
  for (const DotKey& dot : actual.dots) {
    if (std::binary_search(expected.dots.begin(), expected.dots.end(), dot)) continue;
    const float x = std::get<0>(dot), y = std::get<1>(dot);
    check(std::any_of(actual.lines.begin(), actual.lines.end(), [x, y](const Segment& line) {
      return (std::get<0>(line) == x && std::get<1>(line) == y) || (std::get<2>(line) == x && std::get<3>(line) == y);
    }));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  OptimizerOptions options = optionsFor(data[0]);
  // /O has no bit of its own in the option byte: every third input length.
  // Its output is only checked for running cleanly: a section's lines end
  // elsewhere than the input's, and pass-through text that draws from the
  // pen position (a label whose terminator never comes, read back as
  // commands) then draws from another point.
  options.travelOrder = size % 3 == 0;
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
    if (options.noJoining && !options.eliminateDoubles && !options.travelOrder)
      checkSameLines(input, output, options, console);
  }
  return 0;
}
