// The characters of a label text (hpgl/label_characters.h): box widths,
// the stacked form and the pen advance count them, and the picture gets
// each as TeX can set it: UTF-8, with TeX's special characters escaped and
// control characters (C0, DEL and C1) as blanks.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "hpgl/label_characters.h"

namespace hpgl::plotpic {

// Appends one character (as cut by characterLength) in its TeX form.
void appendTexCharacter(std::string& out, std::string_view character);

// Appends the whole text in its TeX form.
void appendTexText(std::string& out, std::string_view text);

}  // namespace hpgl::plotpic
