// Double-line elimination (/D): removes lines that another line of the same
// gradient and line type covers from a shared end point, and exact copies,
// before the per-pen passes. Prints its console lines.
#pragma once

#include "common/console.h"
#include "vectrim/line_facts.h"
#include "vectrim/line_table.h"

namespace hpgl::vectrim {

// Runs the whole /D step over lines 1..count and compacts the table;
// returns the number of lines removed (the double count).
// With `facts`, the lines' gradients and end-point numbers by slot after the
// compaction go there.
int eliminateDoubleLines(LineTable& table, float angleThreshold, Console& console, LineFacts* facts = nullptr);

}  // namespace hpgl::vectrim
