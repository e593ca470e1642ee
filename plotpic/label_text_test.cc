// Label characters: which bytes make one character, and the TeX form of a
// text with valid UTF-8, Latin-1 bytes and control characters.
#include "plotpic/label_text.h"

#include <gtest/gtest.h>

#include <string>

namespace hpgl::plotpic {
namespace {

// Runs each row through characterCount and appendTexText, so that cutting and TeX form are checked
// on the same bytes. In malformed UTF-8 each byte stands alone as Latin-1: ED A0 80 counts as
// three characters and gives C3 AD, C2 A0 and a blank.
TEST(LabelText, CharactersAndTheirTexForm) {
  const struct {
    const char* title;
    // Not a plain pointer: one row holds a zero byte, which would end a C string early.
    std::string text;
    std::size_t characters;
    std::string tex;
  } cases[] = {
      {"ASCII", "Ab 1", 4, "Ab 1"},
      {"valid UTF-8 stays", "M\xc3\xbcnchen \xe2\x82\xac \xf0\x9f\x98\x80", 11, "M\xc3\xbcnchen \xe2\x82\xac \xf0\x9f\x98\x80"},
      {"a Latin-1 byte", "M\xfcnchen", 7, "M\xc3\xbcnchen"},
      {"C1 bytes and C1 in UTF-8 are blanks", "a\x85" "b\xc2\x9f" "c", 5, "a b c"},
      {"the first character above C1", "\xa0\xc2\xa0", 2, "\xc2\xa0\xc2\xa0"},
      {"C0 and DEL are blanks", std::string("a\0b\x1f\x7f", 5), 5, "a b  "},
      {"an overlong form is two bytes of Latin-1", "\xc0\x80", 2, "\xc3\x80 "},
      {"a cut sequence", "\xe2\x82", 2, "\xc3\xa2 "},
      {"a surrogate", "\xed\xa0\x80", 3, "\xc3\xad\xc2\xa0 "},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", 4, "\xc3\xb4   "},
      {"a continuation byte alone", "\xbf", 1, "\xc2\xbf"},
      {"TeX's special characters", "%&\\", 3, "\\%\\&\\textbackslash{}"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(characterCount(c.text), c.characters) << c.title;
    // Fresh for each row, since appendTexText adds to what the string holds.
    std::string tex;
    appendTexText(tex, c.text);
    EXPECT_EQ(tex, c.tex) << c.title;
  }
}

}  // namespace
}  // namespace hpgl::plotpic
