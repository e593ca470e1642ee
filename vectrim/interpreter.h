// vectrim's HPGL interpreter: reads the input once, stores every
// pen-down vector with its pen in the line table, keeps the dots where the
// pen goes down without drawing a line, and writes every other command to
// the output at once, in input order, behind "IN;SP1;". A command that
// changes where later coordinates land ends a section of the drawing.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "common/console.h"
#include "common/platform.h"
#include "vectrim/dot_table.h"
#include "vectrim/line_table.h"

namespace hpgl::vectrim {

struct ReadingResult {
  // Vectors whose end equals their start; they are no lines (some are
  // dots).
  std::int64_t zeroLengthCount = 0;
  // The dots of every stroke.
  DotTable dots;
};

// The drawing's sections: `end` is called when a command that changes where
// later coordinates land (IN, SC, PG, ...) follows drawn lines or dots; the
// section's lines are in the table, its counts and dots in the result. It must
// optimize and write them, with `out` closed meanwhile, and leave the table
// empty (LineTable::empty). `start` is called before the first line of
// every later section is stored.
struct Sections {
  std::function<void(const ReadingResult&)> end;
  std::function<void()> start;
};

// Reads all of `input` into `table` (whose count is the next free slot, 1 at
// the start) and the pass-through text into `out`, which must be open; marks
// each selected pen as announced (penCounters entry -1) and prints a dot for
// every 50th line slot. Ends at the end of input, with the last section's
// lines in the table; a read past the end raises failure 62, a full table
// failure 101. Without `sections.end` the whole drawing is one section.
ReadingResult interpretHpgl(std::string_view input, LineTable& table, OutputFile& out, Console& console,
                            const Sections& sections = {});

}  // namespace hpgl::vectrim
