// Labels: see label_writer.h.
#include "plotpic/label_writer.h"

#include <cmath>

#include "common/number_text.h"
#include "plotpic/label_text.h"
#include "plotpic/picture_numbers.h"

namespace hpgl::plotpic {
namespace {

// Writes one label as one LaTeX \put line. writeLabel scales the character size to picture units,
// picks a kLadder row by height through fontStep, then chooses a turned box, a horizontal box or a
// stacked column. appendFontPart puts the row's font commands before the text in each form, and
// boxWidthText writes both box widths and turning angles. The rows must stay in ascending order of
// bound, since fontStep takes the first that fits; the bound of the last row is not read.
struct FontStep {
  // Upper bound of the character height (inclusive, except for step 1
  // whose bound is exclusive); the bounds are floats compared in double.
  float bound;
  const char* oldName;
  const char* selection;
  const char* size;
  const char* warning;
};

constexpr FontStep kLadder[11] = {
    {1.053f, "\\fivrm ", "\\fontsize{5}{7} ", "5pt ", " Font smaller than 5pt annonced, set to 5pt"},
    {1.405f, "\\sixrm ", "\\fontsize{6}{6} ", "6pt ", nullptr},
    {1.7572f, "\\sevrm ", "\\fontsize{7}{7} ", "7pt ", nullptr},
    {2.108f, "\\ninrm ", "\\fontsize{9}{9} ", "9pt ", nullptr},
    {2.4602f, "\\tenrm ", "\\fontsize{10}{10} ", "10pt ", nullptr},
    {2.811f, "\\elvrm ", "\\fontsize{11}{11} ", "11pt ", nullptr},
    {3.163f, "\\twlrm ", "\\fontsize{12}{12} ", "12pt ", nullptr},
    {3.514f, "\\frtnrm ", "\\fontsize{14}{14} ", "14pt ", nullptr},
    {3.866f, "\\svtnrm ", "\\fontsize{17}{17} ", "17pt ", nullptr},
    {4.217f, "\\twtyrm ", "\\fontsize{20}{20} ", "20pt ", nullptr},
    // Above the last bound (and for a height that is no number).
    {0, "\\twtyrm ", "\\fontsize{25}{25} ", "25pt ", " Font greater 20pt announced, set to 20pt."},
};

void appendFontPart(std::string& line, const FontStep& step, bool oldFontNames, bool stacked) {
  if (oldFontNames) {
    line += step.oldName;
    // Only the old names need the line distance set by hand; \fontsize carries it as its second
    // argument.
    if (stacked) {
      line += "\\baselineskip";
      line += step.size;
    }
  } else {
    line += step.selection;
    line += "\\selectfont ";
  }
}

}  // namespace

bool turnedForm(const LabelEntry& label, const ConverterSettings& settings) {
  return settings.turnLabels && (settings.rotation != 0 || label.angle != 0);
}

// One correction is enough while label.angle lies in (-180, 180] and the rotation is at most one
// quarter turn either way: 180 + 90 = 270 becomes -90.
double turnedAngle(const LabelEntry& label, const ConverterSettings& settings) {
  double angle = label.angle + 90.0 * settings.rotation;
  if (angle > 180) angle -= 360;
  if (angle <= -180) angle += 360;
  return angle;
}

int fontStep(double charHeight) {
  if (charHeight < static_cast<double>(kLadder[0].bound)) return 1;
  for (int step = 2; step <= 10; ++step) {
    if (charHeight <= static_cast<double>(kLadder[step - 1].bound)) return step;
  }
  // NaN also ends here, because it fails every comparison above.
  return 11;
}

double boxWidth(const LabelEntry& label, double pictureScale) {
  // Converted before 1 is subtracted: an empty text must give -1 pitch, where the unsigned count
  // would wrap round. With width 2 and scale 1, two characters give 1 x 2 x 1.5 + 2 = 5, and none
  // give -3 + 2 = -1.
  long double n = static_cast<long double>(characterCount(label.text));
  long double width = label.charWidth;
  long double w = ((n - 1) * width * static_cast<long double>(kCharacterPitch) + width) * static_cast<long double>(pictureScale);
  return static_cast<double>(w);
}

std::string boxWidthText(double width) {
  if (std::isnan(width)) return "NAN";
  if (std::isinf(width)) return width < 0 ? "-INF" : "INF";
  // Catches negative zero too, which is therefore written without a sign.
  if (width == 0) return "0";
  std::string text = width < 0 ? "-" : "";
  appendFixedDigits(text, roundedDecimalDigits(std::fabs(width), 15));
  return text;
}

void writeLabel(const LabelEntry& label, const PictureGeometry& geometry, const ConverterSettings& settings,
                OutputFile& out, Console& console) {
  double w = boxWidth(label, geometry.pictureScale);
  // The ladder sees the scaled height: 108 at scale 0.0135 is 1.458, which is step 3, 7pt.
  double h = static_cast<double>(label.charHeight) * geometry.pictureScale;
  const FontStep& step = kLadder[fontStep(h) - 1];
  if (step.warning != nullptr) {
    console.lineBreak();
    console.text(step.warning);
  }

  std::string line = "\\put(";
  appendCoordinateText(line, label.x - geometry.minX, geometry.pictureScale);
  line += ',';
  appendCoordinateText(line, label.y - geometry.minY, geometry.pictureScale);
  if (turnedForm(label, settings)) {
    // A box of no size turns about its reference point, the label's start;
    // the text overhangs it.
    line += "){\\rotatebox{";
    line += boxWidthText(turnedAngle(label, settings));
    // \smash opens one more group, so the closing braces below must depend on the same flag.
    line += settings.oldFontNames ? "}{\\makebox(0,0)[bl]{" : "}{\\makebox(0,0)[bl]{\\smash{";
    appendFontPart(line, step, settings.oldFontNames, false);
    appendTexText(line, label.text);
    line += settings.oldFontNames ? "}}}%" : "}}}}%";
  } else if (label.direction == 10 || (label.direction == 1 && settings.rotation != 0)) {
    line += "){\\makebox(";
    line += boxWidthText(w);
    line += settings.oldFontNames ? ",0)[bl]{" : ",0)[bl]{\\smash{";
    appendFontPart(line, step, settings.oldFontNames, false);
    appendTexText(line, label.text);
    line += settings.oldFontNames ? "}}%" : "}}}%";
  } else {
    line += "){\\parbox[";
    // With t the first line sits at the label's start and the column hangs down from it; with b
    // the last line sits there.
    line += label.direction == -1 ? "t" : "b";
    line += "]{1em}{";
    appendFontPart(line, step, settings.oldFontNames, true);
    // One character per line, never a part of one.
    const std::string_view text = label.text;
    for (std::size_t at = 0; at < text.size();) {
      // Placed before each character but the first, so the column has no trailing line break and
      // an empty text has none at all.
      if (at > 0) line += "\\\\";
      std::size_t length = characterLength(text, at);
      appendTexCharacter(line, text.substr(at, length));
      at += length;
    }
    line += "}}%";
  }
  out.writeLine(line);
}

}  // namespace hpgl::plotpic
