// The optimizer's run: see run.h.
#include "vectrim/run.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "common/failure.h"
#include "common/platform.h"
#include "common/rounding.h"
#include "vectrim/command_line.h"
#include "vectrim/double_lines.h"
#include "vectrim/error_report.h"
#include "vectrim/interpreter.h"
#include "vectrim/line_sort.h"
#include "vectrim/line_table.h"
#include "vectrim/pen_passes.h"
#include "vectrim/travel_order.h"

namespace hpgl::vectrim {

namespace {

// " Pen-up travel: 1234567 -> 234567 (-81 %), lifts: 4021 -> 388".
std::string travelLine(const PenTravel& before, const PenTravel& after) {
  auto whole = [](double v) { return std::to_string(roundToInteger<std::int64_t>(v)); };
  std::int64_t percent =
      before.travel > 0 ? roundToInteger<std::int64_t>((after.travel - before.travel) / before.travel * 100) : 0;
  return " Pen-up travel: " + whole(before.travel) + " -> " + whole(after.travel) + " (" +
         (percent > 0 ? "+" : "") + std::to_string(percent) + " %), lifts: " + std::to_string(before.lifts) +
         " -> " + std::to_string(after.lifts);
}

}  // namespace

void optimizePlot(std::string_view input, const OptimizerOptions& options, const OutputTarget& output,
                  Console& console) {
  LineTable table;
  ReadingResult reading;
  {
    OutputFile out;
    output.open(out, OutputFile::Mode::kCreate);
    reading = interpretHpgl(input, table, out, console);
    out.close();
  }
  table.count -= 1;
  console.lineBreak();

  if (reading.zeroLengthCount >= 1) {
    console.text(" Lines of length Zero :");
    console.number(reading.zeroLengthCount);
    console.lineBreak();
  }
  if (!reading.ignoredCommands.empty()) console.line(reading.ignoredCommands.consoleLine());
  console.text(" Found");
  console.number(table.count);
  console.line("lines");

  int announcedPens = 0;
  for (std::int64_t& counter : table.penCounters) {
    if (counter != 0) ++announcedPens;
    counter = 0;
  }
  console.number(announcedPens);
  console.line("different Pen(s) announced");
  if (options.ignorePens) {
    announcedPens = 1;
    console.line(" Optimizing output for 1 Pen");
  }

  // The input's travel is measured on its lines and dots as read, before
  // any line is turned round.
  const PenTravel inputTravel = options.travelOrder ? tableTravel(table, reading.dots) : PenTravel{};
  table.normaliseOrientation();
  int total = 0;
  if (options.eliminateDoubles) total = eliminateDoubleLines(table, options.angleThreshold, console);

  SortState sortState;
  PenTravel outputTravel;
  total += runPenPasses(table, reading.dots, announcedPens, options, sortState, output, outputTravel, console);
  if (options.travelOrder) console.line(travelLine(inputTravel, outputTravel));

  console.number(total);
  console.line("lines deleted or connected");
}

int runVectrim(const std::vector<std::string>& words, Console& console, const std::function<int()>& readKey) {
  console.lineBreak();
  console.line(" Vectrim 0.13");
  console.lineBreak();

  OptimizerOptions options;
  FileNames names;
  CommandLineResult commandLine = parseCommandLine(words, options, names, console, readKey);
  if (!commandLine.goOn) return commandLine.exitStatus;

  try {
    console.text("Reading " + names.input);
    double start = monotonicSeconds();
    std::string input = readWholeFile(names.input);
    optimizePlot(input, options, OutputTarget{names.output}, console);
    double elapsed = std::max(0.0, monotonicSeconds() - start);
    console.number(roundToInteger<std::int64_t>(elapsed));
    console.line("Seconds needed");
    return 0;
  } catch (...) {
    reportFailure(currentFailure(), console);
    return kEndedByFailure;
  }
}

}  // namespace hpgl::vectrim
