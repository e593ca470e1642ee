// The characters of a label text, for both programs: a label holds the
// bytes of the file as they are; a valid UTF-8 sequence is one character,
// and any other byte is one character (of Latin-1). Label widths and the
// pen's advance after a label count these characters.
#pragma once

#include <cstddef>
#include <string_view>

namespace hpgl {

// The byte length of the character that starts at `at` (< text.size()):
// that of a valid UTF-8 sequence, else 1.
std::size_t characterLength(std::string_view text, std::size_t at);

// The number of characters of the text.
std::size_t characterCount(std::string_view text);

// The code point of one character as cut by characterLength (a single
// byte is its own code).
char32_t codePoint(std::string_view character);

}  // namespace hpgl
