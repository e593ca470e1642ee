// The commands that vectrim passes on as read, in input order, without
// optimizing them: which of them begin a new section of the drawing, which
// draw from the pen position and so are written behind the position
// prefix, and where those leave the pen.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace hpgl::vectrim {

// A command after which later coordinates land elsewhere or on another
// page: IN, DF, IP, IR, SC, RO, IW, PS and the page commands PG, FR, AF,
// AH and BP. Once lines have been drawn, it ends the drawing's section.
bool endsSection(std::uint16_t pair);

// A command passed on that draws or moves from the pen position: the
// rectangles and wedges EA, ER, RA, RR, EW, WG, the three-point arcs and
// curves AT, RT, BZ, BR, the polygon fill and edge FP, EP, and PB.
bool drawsFromPen(std::uint16_t pair);

// AT, RT, BZ and BR draw only with the pen down, like a point list.
bool drawsWithPenState(std::uint16_t pair);

// ER, RR, RT and BR: their parameters are offsets from the pen position.
bool isRelative(std::uint16_t pair);

// A command that neither moves the pen nor changes it: a label that
// follows a label or CP across it goes on where the plotter's pen stands.
bool keepsLabelPen(std::uint16_t pair);

// PW, WU, PC, NP, LA and UL: how the lines drawn after them look.
bool changesLineLook(std::uint16_t pair);

// The numbers of a parameter text, separated by commas or blanks, each
// converted like a number the scanner reads.
std::vector<double> parameterNumbers(std::string_view parameters);

struct PenPosition {
  double x, y;
};

// Where a command passed on leaves a pen that stood at `from`: the end of
// an AT or RT arc, the last end point of BZ or BR curves; every other
// command leaves it where it was.
PenPosition penAfter(std::uint16_t pair, std::string_view parameters, PenPosition from);

}  // namespace hpgl::vectrim
