// vectrim's run: see run.h.
#include "vectrim/run.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <system_error>
#include <string>

#include "common/failure.h"
#include "common/platform.h"
#include "common/rounding.h"
#include "vectrim/command_line.h"
#include "vectrim/double_lines.h"
#include "vectrim/error_report.h"
#include "vectrim/helper_threads.h"
#include "vectrim/interpreter.h"
#include "vectrim/line_sort.h"
#include "vectrim/line_table.h"
#include "vectrim/pen_passes.h"
#include "vectrim/travel_order.h"

namespace hpgl::vectrim {

namespace {

// A run's peak memory over its input's size, about: the input, the line
// table and the largest step's work lists.
constexpr std::size_t kHeapPerInputByte = 8;
constexpr int kMostLinesForFacts = 1 << 18;
constexpr int kLeastLinesFaultedAhead = 1 << 17;
constexpr std::size_t kAheadBytesPerLine = 40;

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
  SortState sortState;
  int total = 0;
  // The pen-up travel of all sections, for /O; the output's goes on from
  // section to section.
  PenTravel inputTravel, outputTravel;

  // The counts of one section's reading, then its optimization and passes.
  // A last section that draws nothing (after a final IN or PG) shows
  // nothing.
  int section = 1;
  bool sectionShown = true;
  auto optimizeSection = [&](const ReadingResult& reading) {
    if (section > 1 && table.count <= 1 && reading.dots.all().empty()) return;
    if (!sectionShown) console.text("Reading section " + std::to_string(section));
    table.count -= 1;
    console.lineBreak();

    if (reading.zeroLengthCount >= 1) {
      console.text(" Lines of length Zero :");
      console.number(reading.zeroLengthCount);
      console.lineBreak();
    }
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
    if (options.travelOrder) {
      PenTravel read = tableTravel(table, reading.dots);
      inputTravel.travel += read.travel;
      inputTravel.lifts += read.lifts;
    }
    // A large single group's first tables (gradients, the end-point
    // index's numbers and hash: some 40 bytes a line) are faulted in on a
    // helper, in one go, while this thread turns the lines round.
    std::size_t aheadBytes = 0;
    if (table.count >= kLeastLinesFaultedAhead && announcedPens < 2 && !options.noJoining)
      aheadBytes = static_cast<std::size_t>(table.count) * kAheadBytesPerLine / kHugePageBytes * kHugePageBytes;
    void* ahead = aheadBytes > 0 ? mapHugePages(aheadBytes) : nullptr;
    HelperThreads faulting(ahead != nullptr ? std::min(1u, helperThreadsOfThisRun()) : 0);
    std::size_t faultingJob = 0;
    if (ahead != nullptr) {
      keepHugePages(ahead, aheadBytes);
      faultingJob = faulting.add([ahead, aheadBytes] { faultInPages(ahead, aheadBytes); });
    }
    table.normaliseOrientation();
    // The passes' own helpers start only after this one has ended.
    if (ahead != nullptr) faulting.finish(faultingJob);
    // A single pass joins the lines in the slots that the double-line step
    // leaves them in: what the step learned of them serves it. A large
    // table keeps the facts' 12 bytes per line out of the passes' peak
    // memory and works them out again.
    LineFacts facts;
    const bool handOn = announcedPens < 2 && !options.noJoining && table.count <= kMostLinesForFacts;
    if (options.eliminateDoubles)
      total += eliminateDoubleLines(table, options.angleThreshold, console, handOn ? &facts : nullptr);
    total += runPenPasses(table, reading.dots, announcedPens, options, sortState, output, outputTravel, console,
                          facts.known() ? &facts : nullptr);
  };

  OutputFile out;
  output.open(out, OutputFile::Mode::kCreate);
  Sections sections;
  sections.end = [&](const ReadingResult& reading) {
    out.close();
    optimizeSection(reading);
    table.empty();
    ++section;
    sectionShown = false;
    output.open(out, OutputFile::Mode::kAppend);
  };
  // A later section is named before its first line, so that the dots of
  // its reading follow the name.
  sections.start = [&] {
    console.text("Reading section " + std::to_string(section));
    sectionShown = true;
  };
  ReadingResult reading = interpretHpgl(input, table, out, console, sections);
  out.close();
  optimizeSection(reading);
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
    std::error_code sizeUnknown;
    const std::uintmax_t inputBytes = std::filesystem::file_size(names.input, sizeUnknown);
    if (!sizeUnknown && inputBytes < std::numeric_limits<std::size_t>::max() / kHeapPerInputByte)
      prepareHeap(kHeapPerInputByte * static_cast<std::size_t>(inputBytes));
    // The input is mapped, not copied: reading a large file into fresh
    // memory costs as much as a pass (the command line has made sure that
    // the output, which the run empties first, is another file).
    InputText input(names.input);
    optimizePlot(input.text(), options, OutputTarget{names.output}, console);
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
