// The optimizer's HPGL interpreter: reads the input once, stores every
// pen-down vector with its pen in the line table, keeps the dots where the
// pen goes down without drawing a line, and writes the other
// commands it knows (labels, character settings, arcs, circles, ticks,
// scaling) to the output at once, one command per line, behind "IN;SP1;".
#pragma once

#include <cstdint>
#include <string_view>

#include "common/console.h"
#include "common/platform.h"
#include "hpgl/ignored_commands.h"
#include "vectrim/dot_table.h"
#include "vectrim/line_table.h"

namespace hpgl::vectrim {

struct ReadingResult {
  // Vectors whose end equals their start; they are no lines (some are
  // dots).
  std::int64_t zeroLengthCount = 0;
  // The commands of the file that are neither carried out nor passed on.
  IgnoredCommands ignoredCommands;
  // The dots of every stroke.
  DotTable dots;
};

// Reads all of `input` into `table` (whose count is the next free slot, 1 at
// the start) and the pass-through text into `out`, which must be open; marks
// each selected pen as announced (penCounters entry -1) and prints a dot for
// every 50th line slot. Ends at the end of input; a read past the end raises
// failure 62, a full table failure 101.
ReadingResult interpretHpgl(std::string_view input, LineTable& table, OutputFile& out, Console& console);

}  // namespace hpgl::vectrim
