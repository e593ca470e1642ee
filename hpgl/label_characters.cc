// Label characters: see label_characters.h.
#include "hpgl/label_characters.h"

namespace hpgl {
namespace {

// Cuts a label text into characters by stepping from one start byte to the next. characterLength
// checks the form of a sequence before codePoint puts its bits together, because codePoint masks
// the marker bits without checking them.
bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

std::size_t characterLength(std::string_view text, std::size_t at) {
  auto c = static_cast<unsigned char>(text[at]);
  std::size_t length;
  // The lowest code point of each length, so that overlong forms are no
  // valid sequence; surrogates and code points beyond U+10FFFF are not either.
  char32_t lowest;
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
    lowest = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    lowest = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    lowest = 0x10000;
  } else {
    return 1;
  }
  if (text.size() - at < length) return 1;
  for (std::size_t i = 1; i < length; ++i) {
    if (!isContinuation(static_cast<unsigned char>(text[at + i]))) return 1;
  }
  char32_t code = codePoint(text.substr(at, length));
  // E0 80 80 has the right form but gives code 0, below 0x800, so E0 counts as one character by
  // itself.
  if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 1;
  return length;
}

std::size_t characterCount(std::string_view text) {
  std::size_t count = 0;
  // The length is at least 1, so the loop ends whatever the bytes are.
  for (std::size_t at = 0; at < text.size(); at += characterLength(text, at)) ++count;
  return count;
}

char32_t codePoint(std::string_view character) {
  auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(character[i])); };
  switch (character.size()) {
    case 2:
      // C3 A9 gives 3 << 6 | 0x29, which is 0xE9.
      return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
    case 3:
      return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    case 4:
      return (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
    default:
      return byte(0);
  }
}

}  // namespace hpgl
