// Unit tests of plotpic's label lines: box and stacked forms in both font
// modes, position and sizes, escaping for TeX, the font ladder, box widths.
#include "plotpic/label_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/captured_console.h"

namespace hpgl::plotpic {
namespace {

// Checks label lines by comparing the complete output text, so a change of a single brace or blank
// shows up. runLabel writes one label to memory with the given font mode, rotation and scale, and
// returns the file text together with the console text. The font step, box width, number text and
// turned angle are also tested by direct calls, where boundary values are easier to reach than
// through a written line.
struct LabelRun {
  std::string file;
  std::string console;
};

LabelRun runLabel(const LabelEntry& label, bool oldFontNames, int rotation = 0, double scale = 1) {
  PictureGeometry geometry;
  geometry.pictureScale = scale;
  ConverterSettings settings;
  settings.oldFontNames = oldFontNames;
  settings.rotation = rotation;
  CapturedConsole captured;
  LabelRun run;
  {
    OutputFile out;
    out.openMemory(&run.file);
    writeLabel(label, geometry, settings, out, captured.console);
    // The writer holds the address of run.file, so it is closed and gone before run is returned.
    out.close();
  }
  run.console = captured.text();
  return run;
}

LabelEntry ab(double direction) { return LabelEntry{"AB", 12.5, 40, direction, 2, 2.5f}; }

TEST(WriteLabel, FormsAndFontModes) {
  const struct {
    double direction;
    bool oldFontNames;
    const char* line;
  } cases[] = {
      {10, false, "\\put(12.50,40.00){\\makebox(5,0)[bl]{\\smash{\\fontsize{11}{11} \\selectfont AB}}}%"},
      {10, true, "\\put(12.50,40.00){\\makebox(5,0)[bl]{\\elvrm AB}}%"},
      {1, false, "\\put(12.50,40.00){\\parbox[b]{1em}{\\fontsize{11}{11} \\selectfont A\\\\B}}%"},
      {1, true, "\\put(12.50,40.00){\\parbox[b]{1em}{\\elvrm \\baselineskip11pt A\\\\B}}%"},
      {0, false, "\\put(12.50,40.00){\\parbox[b]{1em}{\\fontsize{11}{11} \\selectfont A\\\\B}}%"},
      {0, true, "\\put(12.50,40.00){\\parbox[b]{1em}{\\elvrm \\baselineskip11pt A\\\\B}}%"},
      {-1, false, "\\put(12.50,40.00){\\parbox[t]{1em}{\\fontsize{11}{11} \\selectfont A\\\\B}}%"},
      {-1, true, "\\put(12.50,40.00){\\parbox[t]{1em}{\\elvrm \\baselineskip11pt A\\\\B}}%"},
  };
  for (const auto& c : cases) {
    LabelRun run = runLabel(ab(c.direction), c.oldFontNames);
    // The line end is added by writeLine; writeLabel itself stops at the %.
    EXPECT_EQ(run.file, std::string(c.line) + "\r\n") << c.direction << " " << c.oldFontNames;
    EXPECT_EQ(run.console, "");
  }
}

TEST(WriteLabel, RotationTurnsUpwardLabelsIntoBoxes) {
  EXPECT_EQ(runLabel(ab(1), true, 1).file, "\\put(12.50,40.00){\\makebox(5,0)[bl]{\\elvrm AB}}%\r\n");
  EXPECT_EQ(runLabel(ab(10), true, -1).file, "\\put(12.50,40.00){\\makebox(5,0)[bl]{\\elvrm AB}}%\r\n");
  // Directions -1 and 0 stay stacked even in a turned drawing; only direction 1 changes its form.
  EXPECT_EQ(runLabel(ab(-1), true, 1).file,
            "\\put(12.50,40.00){\\parbox[t]{1em}{\\elvrm \\baselineskip11pt A\\\\B}}%\r\n");
  EXPECT_EQ(runLabel(ab(0), true, -1).file,
            "\\put(12.50,40.00){\\parbox[b]{1em}{\\elvrm \\baselineskip11pt A\\\\B}}%\r\n");
}

TEST(WriteLabel, PositionAndSizesUseTheScale) {
  LabelEntry label{"Hello", 1100, 600, 10, 75, 108};
  // The first two values are the picture's minimum, subtracted before scaling: (1100 - 100) x
  // 0.0135 = 13.50 and (600 - 100) x 0.0135 = 6.75.
  PictureGeometry geometry{100, 100, 0, 0, 0.0135};
  ConverterSettings settings;
  CapturedConsole captured;
  std::string file;
  OutputFile out;
  out.openMemory(&file);
  writeLabel(label, geometry, settings, out, captured.console);
  out.close();
  // Width (4 x 75 x 1.5 + 75) x 0.0135 = 7.0875; height 1.458: 7 points.
  EXPECT_EQ(file, "\\put(13.50,6.75){\\makebox(7.0875,0)[bl]{\\smash{\\fontsize{7}{7} \\selectfont Hello}}}%\r\n");
}

TEST(WriteLabel, OneCharacterAndEmptyTexts) {
  LabelEntry one{"X", 0, 0, -1, 2, 2.5f};
  EXPECT_EQ(runLabel(one, false).file, "\\put(0.00,0.00){\\parbox[t]{1em}{\\fontsize{11}{11} \\selectfont X}}%\r\n");
  LabelEntry empty{"", 0, 0, 10, 2, 2.5f};
  // Half a character width less than nothing.
  EXPECT_EQ(runLabel(empty, true).file, "\\put(0.00,0.00){\\makebox(-1,0)[bl]{\\elvrm }}%\r\n");
  // The stacked form has no width to write, so the negative box width does not appear here.
  empty.direction = 0;
  EXPECT_EQ(runLabel(empty, true).file, "\\put(0.00,0.00){\\parbox[b]{1em}{\\elvrm \\baselineskip11pt }}%\r\n");
}

TEST(WriteLabel, TextIsEscapedForTex) {
  // 21 characters as read give 20 x 1.5 + 1 = 31; the longer escaped forms do not count.
  LabelEntry box{"50% R&D {a_b} $x^2~#\\", 0, 0, 10, 1, 2.5f};
  EXPECT_EQ(runLabel(box, true).file,
            "\\put(0.00,0.00){\\makebox(31,0)[bl]{\\elvrm 50\\% R\\&D \\{a\\_b\\} "
            "\\$x\\textasciicircum{}2\\textasciitilde{}\\#\\textbackslash{}}}%\r\n");
  // Control characters are blanks; a byte of Latin-1 becomes UTF-8.
  LabelEntry controls{std::string("a\tb\nc\x7f" "d\x01\xe9", 9), 0, 0, 10, 1, 2.5f};
  EXPECT_EQ(runLabel(controls, true).file,
            "\\put(0.00,0.00){\\makebox(13,0)[bl]{\\elvrm a b c d \xc3\xa9}}%\r\n");
  // Stacked: each escaped character is one line of the box.
  LabelEntry stacked{"%\\a", 0, 0, 1, 1, 2.5f};
  EXPECT_EQ(runLabel(stacked, false).file,
            "\\put(0.00,0.00){\\parbox[b]{1em}{\\fontsize{11}{11} \\selectfont \\%\\\\\\textbackslash{}\\\\a}}%\r\n");
}

TEST(WriteLabel, OuterStepsWarnOnANewConsoleLine) {
  // Height 1.0 is below the first bound, 1.053. The warning goes to the console only, and the
  // label is still written, in the smallest font.
  LabelEntry small{"A", 0, 0, 10, 1, 1.0f};
  LabelRun run = runLabel(small, true);
  EXPECT_EQ(run.console, "\n Font smaller than 5pt annonced, set to 5pt");
  EXPECT_EQ(run.file, "\\put(0.00,0.00){\\makebox(1,0)[bl]{\\fivrm A}}%\r\n");
  EXPECT_EQ(runLabel(small, false).file,
            "\\put(0.00,0.00){\\makebox(1,0)[bl]{\\smash{\\fontsize{5}{7} \\selectfont A}}}%\r\n");

  // Above 4.217 the two modes differ: the old names stay at \twtyrm with a line distance of 25pt,
  // while \fontsize goes up to 25.
  LabelEntry large{"A", 0, 0, 0, 1, 5.0f};
  run = runLabel(large, true);
  EXPECT_EQ(run.console, "\n Font greater 20pt announced, set to 20pt.");
  EXPECT_EQ(run.file, "\\put(0.00,0.00){\\parbox[b]{1em}{\\twtyrm \\baselineskip25pt A}}%\r\n");
  EXPECT_EQ(runLabel(large, false).file,
            "\\put(0.00,0.00){\\parbox[b]{1em}{\\fontsize{25}{25} \\selectfont A}}%\r\n");
}

TEST(FontStep, LadderBoundaries) {
  // The neighbours are taken as floats and then widened, because the ladder's bounds are floats
  // compared in double. A step in double would test a much finer gap.
  auto below = [](float f) { return static_cast<double>(std::nextafter(f, 0.0f)); };
  auto above = [](float f) { return static_cast<double>(std::nextafter(f, 100.0f)); };
  const struct {
    double height;
    int step;
  } cases[] = {
      {0, 1},           {below(1.053f), 1}, {1.053f, 2},         {1.053, 2},          {1.405f, 2},
      {above(1.405f), 3}, {1.752, 3},       {1.757, 3},          {1.7572f, 3},        {above(1.7572f), 4},
      {2.108f, 4},      {2.4602f, 5},       {2.5, 6},            {2.811f, 6},         {3.163f, 7},
      {3.514f, 8},      {3.866f, 9},        {4.217f, 10},        {above(4.217f), 11}, {100, 11},
      {-1, 1},          {NAN, 11},
  };
  // The row with 1.053f expects step 2 because the first bound is exclusive, while 1.7572f still
  // belongs to step 3 because the later ones are inclusive.
  for (const auto& c : cases) EXPECT_EQ(fontStep(c.height), c.step) << c.height;
}

// Very large and very small values must appear without an exponent, since the text is written into
// a TeX argument: 1.5e-7 becomes .00000015.
TEST(BoxWidthText, FixedPointFifteenDigits) {
  const struct {
    double width;
    const char* text;
  } cases[] = {
      {5, "5"},
      {0.5, ".5"},
      {-0.75, "-.75"},
      {3.375, "3.375"},
      {1.0 / 3, ".333333333333333"},
      {2.0 / 3, ".666666666666667"},
      {123456.789, "123456.789"},
      {1e20, "100000000000000000000"},
      {1.5e-7, ".00000015"},
      {0, "0"},
      {INFINITY, "INF"},
      {-INFINITY, "-INF"},
      {NAN, "NAN"},
  };
  for (const auto& c : cases) EXPECT_EQ(boxWidthText(c.width), c.text) << c.width;
}

TEST(BoxWidth, CharactersAsReadAtPitchOneAndAHalf) {
  LabelEntry label{"abc", 0, 0, 10, 0.1f, 1};
  // EXPECT_EQ compares exactly, so the expected value is also worked out in long double and
  // rounded to double once; rounding at each step could differ in the last bit.
  double expected = static_cast<double>((2.0L * 0.1f * 1.5L + 0.1f) * 0.0135L);
  EXPECT_EQ(boxWidth(label, 0.0135), expected);
  label.text = "\\%";  // escapes do not widen the box
  EXPECT_EQ(boxWidth(label, 1), static_cast<double>(1.5L * 0.1f + 0.1f));
}

// Counting the six bytes instead would give a width of 5 x 1.5 + 1 = 8.5 rather than 2.5, and
// would split the sequences in the stacked form.
TEST(WriteLabel, CharactersNotBytes) {
  // Two characters (a two-byte and a four-byte sequence): the width of two,
  // one character per line of the stacked form.
  LabelEntry box{"\xc3\xbc\xf0\x9f\x98\x80", 0, 0, 10, 1, 2.5f};
  EXPECT_EQ(runLabel(box, true).file, "\\put(0.00,0.00){\\makebox(2.5,0)[bl]{\\elvrm \xc3\xbc\xf0\x9f\x98\x80}}%\r\n");
  box.direction = 1;
  EXPECT_EQ(runLabel(box, true).file,
            "\\put(0.00,0.00){\\parbox[b]{1em}{\\elvrm \\baselineskip11pt \xc3\xbc\\\\\xf0\x9f\x98\x80}}%\r\n");
}

TEST(WriteLabel, TurnedWithT) {
  LabelEntry label{"AB", 12.5, 40, 10, 2, 2.5f, 45};
  ConverterSettings settings;
  settings.turnLabels = true;
  EXPECT_TRUE(turnedForm(label, settings));
  label.angle = 0;
  EXPECT_FALSE(turnedForm(label, settings));  // left to right: the box form
  settings.rotation = -1;
  EXPECT_TRUE(turnedForm(label, settings));  // turned with the drawing
  // 0 - 90 = -90 lies within the range and needs no correction.
  EXPECT_EQ(turnedAngle(label, settings), -90);
  label.angle = 180;
  settings.rotation = 1;
  // 180 + 90 = 270 passes 180, so a full turn is taken off.
  EXPECT_EQ(turnedAngle(label, settings), -90);
  // Without /T neither the angle of 180 nor the rotation counts.
  settings.turnLabels = false;
  EXPECT_FALSE(turnedForm(label, settings));
}

}  // namespace
}  // namespace hpgl::plotpic
