// The per-pen passes: the lines are optimised and written one pen at a
// time, pens in ascending order of their line counts, so that the output
// selects each pen once and then draws all of its lines and then its dots.
// With fewer than two announced pens all lines and dots form one group
// drawn with pen 1.
#pragma once

#include "common/console.h"
#include "vectrim/dot_table.h"
#include "vectrim/line_facts.h"
#include "vectrim/line_sort.h"
#include "vectrim/line_table.h"
#include "vectrim/optimizer_options.h"
#include "vectrim/output_target.h"
#include "vectrim/travel_order.h"

namespace hpgl::vectrim {

// Runs every pass over lines 1..count of the table (orientation normalised,
// penCounters all 0) and appends each pass's lines and dots to the output.
// A pen with dots but no lines gets a pass too. Returns the number of lines
// the joining connected.
// With /O each line type's lines and dots are written in a travel-saving
// order from where the pen is, and `travel` follows the pen through the
// passes.
// `facts`, when given, hold what the double-line step learned of lines
// 1..count (it takes them over).
int runPenPasses(LineTable& table, const DotTable& dots, int announcedPens, const OptimizerOptions& options,
                 SortState& sortState, const OutputTarget& output, PenTravel& travel, Console& console,
                 LineFacts* facts = nullptr);

// How many threads the passes of a large drawing of several pens use: the
// calling thread sorts the line-type groups of each pen in turn (the sorts
// share one random generator), and up to `helpers` threads join and write
// the groups meanwhile, each into memory, shown and written in order. The
// output and console are the same whatever the threads. With /O the helpers
// plan the groups' orders; the calling thread makes each order's greedy
// step from where the pen will be, and a helper its improvement.
struct PassThreads {
  unsigned helpers = 0;
  // Passes over fewer lines than this, and groups of fewer lines than
  // `leastGroupLines`, are not worth the threads' start and the copies of
  // the lines.
  int leastLines = 1 << 14;
  int leastGroupLines = 1 << 11;
  // With /N the helpers only write, which pays on large drawings only.
  int leastLinesWritingOnly = 1 << 17;
  // /O: a group's improvement goes to a helper from this many lines on,
  // while the calling thread begins the next group's order from where the
  // greedy step left the pen, and begins it again from where the pen is
  // if the improvement moved that place.
  int leastLinesImprovedAside = 1 << 10;
  // Tests: how often an order begun ahead was kept, and how often begun
  // again; with `guessWrong` every order ahead is begun from a wrong place.
  struct OrdersAhead {
    int kept = 0, begunAgain = 0;
  };
  OrdersAhead* ordersAhead = nullptr;
  bool guessWrong = false;
  // No more threads than the processors the run may use, and at most four
  // at once.
  static PassThreads ofThisMachine();
};

// The same with the helpers given (tests try the threads on small tables).
int runPenPasses(LineTable& table, const DotTable& dots, int announcedPens, const OptimizerOptions& options,
                 SortState& sortState, const OutputTarget& output, PenTravel& travel, Console& console,
                 LineFacts* facts, const PassThreads& threads);

}  // namespace hpgl::vectrim
