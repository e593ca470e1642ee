// Label characters: see label_text.h.
#include "plotpic/label_text.h"

namespace hpgl::plotpic {
namespace {

// Turns label bytes into text that TeX can set: appendTexText cuts the text into characters, and
// appendTexCharacter copies, escapes, blanks or encodes each one. A character of several bytes is
// already UTF-8 and is copied unless it is a C1 control. A single byte from 0xA0 up counts as
// Latin-1 and goes through appendUtf8, so 0xFC becomes C3 BC.
void appendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else {
    // Only Latin-1 characters are encoded here: two bytes.
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

void appendTexCharacter(std::string& out, std::string_view character) {
  if (character.size() > 1) {
    char32_t code = codePoint(character);
    if (code <= 0x9F) {
      out += ' ';  // a C1 control character
    } else {
      out += character;
    }
    return;
  }
  char c = character.empty() ? ' ' : character[0];
  switch (c) {
    case '\\':
      out += "\\textbackslash{}";
      return;
    case '^':
      out += "\\textasciicircum{}";
      return;
    case '~':
      out += "\\textasciitilde{}";
      return;
    case '{':
    case '}':
    case '$':
    case '&':
    case '#':
    case '%':
    case '_':
      out += '\\';
      out += c;
      return;
    default:
      break;
  }
  // Unsigned, because where char is signed a byte such as 0xE9 would be negative, fall below 32
  // and come out as a blank.
  auto code = static_cast<unsigned char>(c);
  if (code < 32 || (code >= 0x7F && code <= 0x9F)) {
    out += ' ';  // control characters
  } else {
    appendUtf8(out, code);  // ASCII, or a byte of Latin-1
  }
}

void appendTexText(std::string& out, std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    std::size_t length = characterLength(text, at);
    appendTexCharacter(out, text.substr(at, length));
    at += length;
  }
}

}  // namespace hpgl::plotpic
