// Conversion of a collected number text into a number. Blanks, tabs and line
// feeds anywhere are ignored and letters count without regard to case; the
// rest is read as an optional sign, digits with at most one decimal point and
// an optional exponent ("E" or "D", then an optionally signed integer).
// Reading stops at the first character that does not fit; a text without
// digits gives 0; beyond the range the result is an infinity. Never fails.
#pragma once

#include <string_view>

namespace hpgl {

double convertNumberText(std::string_view text);

}  // namespace hpgl
