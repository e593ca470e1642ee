// The characters of a label text. A label holds the bytes of the file as
// they are; a valid UTF-8 sequence is one character, and any other byte is
// one character of Latin-1. Box widths, the stacked form and the pen
// advance count these characters, and the picture gets each as TeX can set
// it: UTF-8, with TeX's special characters escaped and control characters
// (C0, DEL and C1) as blanks.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace hpgl::plotpic {

// The byte length of the character that starts at `at` (< text.size()):
// that of a valid UTF-8 sequence, else 1.
std::size_t characterLength(std::string_view text, std::size_t at);

// The number of characters of the text.
std::size_t characterCount(std::string_view text);

// Appends one character (as cut by characterLength) in its TeX form.
void appendTexCharacter(std::string& out, std::string_view character);

// Appends the whole text in its TeX form.
void appendTexText(std::string& out, std::string_view text);

}  // namespace hpgl::plotpic
