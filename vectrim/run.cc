// The optimizer's run: see run.h.
#include "vectrim/run.h"

#include <algorithm>
#include <cstdint>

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

namespace hpgl::vectrim {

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

  table.normaliseOrientation();
  int total = 0;
  if (options.eliminateDoubles) total = eliminateDoubleLines(table, options.angleThreshold, console);

  SortState sortState;
  total += runPenPasses(table, reading.dots, announcedPens, options, sortState, output, console);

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
