// The vector output writer: appends one pen pass's lines to the output as
// HPGL, after one pen selection: one pen-up move and pen-down stroke per
// line, or with /A as chains in which every line that continues at the
// pen's current point is drawn without lifting the pen; after the lines,
// the pass's dots, each a pen-down stroke of no length.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/platform.h"
#include "vectrim/dot_table.h"
#include "vectrim/line_table.h"
#include "vectrim/line_types.h"
#include "vectrim/output_target.h"
#include "vectrim/travel_order.h"

namespace hpgl::vectrim {

// Opens the output for appending, writes "SP<pen>;" and lines 1..count of
// the table, closes the output and prints a line break.
void writePass(const LineTable& table, int pen, bool chainOutput, const OutputTarget& target, Console& console);

// The same with the `heading` lines (a pen selection, a line type, or
// none) before the lines.
void writeLines(const LineTable& table, const std::vector<std::string>& heading, bool chainOutput,
                const OutputTarget& target, Console& console);

// "SP<pen>;".
std::string penSelection(int pen);

// Appends "PUx,y;PDx,y" for each dot, grouped by line type in the order of
// the types' numbers (solid first), each group after its LT when the output
// draws another type; nothing when there are no dots.
void writeDots(std::span<const DotRecord> dots, LineTypes& lineTypes, const OutputTarget& target);

// /O: the same, with lines 1..count written in `order`, with `polylines`
// as polylines: a line that starts where the previous one ended continues
// the pen-down run. A patterned line type starts its pattern afresh with
// every run, so its lines are written one run each, as without /O.
// `travel` follows the pen through the passes.
void writeOrderedLines(const LineTable& table, const std::vector<std::string>& heading,
                       const std::vector<OrderedLine>& order, bool polylines, const OutputTarget& target,
                       PenTravel& travel, Console& console);

// Lines 1..count of the table only, into an open file.
void writePlainLines(const LineTable& table, OutputFile& out);
void writeChainLines(const LineTable& table, OutputFile& out);
void writeOrderedLines(const LineTable& table, const std::vector<OrderedLine>& order, OutputFile& out,
                       PenTravel& travel, bool polylines);

}  // namespace hpgl::vectrim
