// The optimizer's HPGL interpreter: see interpreter.h.
#include "vectrim/interpreter.h"

#include <cmath>
#include <initializer_list>
#include <string>

#include "common/number_text.h"
#include "common/rounding.h"
#include "hpgl/number_conversion.h"
#include "hpgl/pen_state.h"
#include "hpgl/plotter.h"
#include "hpgl/point_list.h"
#include "hpgl/scanner.h"

namespace hpgl::vectrim {
namespace {

using Scanner = HpglScanner<float>;

struct Point {
  std::int32_t x, y;
};

using Pen = PenState<Point>;

constexpr Point kDefaultP1{hpgl::kDefaultP1.x, hpgl::kDefaultP1.y};
constexpr Point kDefaultP2{hpgl::kDefaultP2.x, hpgl::kDefaultP2.y};

// Integers in the output go through a 32-bit float, like every number the
// optimizer writes: up to seven digits they show as plain digits.
void appendInteger(std::string& line, std::int32_t value) {
  appendTrimmedNumberText(line, static_cast<float>(value));
}

// Integers separated by commas.
void appendIntegers(std::string& line, std::initializer_list<std::int32_t> values) {
  const char* separator = "";
  for (std::int32_t value : values) {
    line += separator;
    appendInteger(line, value);
    separator = ",";
  }
}

// A token with its leading blanks removed.
std::string_view withoutLeadingBlanks(std::string_view token) {
  std::size_t start = token.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string_view() : token.substr(start);
}

class Interpreter {
 public:
  Interpreter(std::string_view input, LineTable& table, OutputFile& out, Console& console)
      : scanner_(input, '\0'), table_(table), out_(out), console_(console) {}

  ReadingResult run() {
    out_.writeLine("IN;SP1;");
    while (std::optional<std::uint16_t> pair = scanner_.nextMnemonic()) dispatch(*pair);
    return result_;
  }

 private:
  void dispatch(std::uint16_t pair) {
    switch (pair) {
      case mnemonic("AA"):
        arc(false);
        break;
      case mnemonic("AR"):
        arc(true);
        break;
      case mnemonic("CA"):
        penCommand("CA");
        break;
      case mnemonic("CS"):
        penCommand("CS");
        break;
      case mnemonic("CI"):
        circle();
        break;
      case mnemonic("CP"):
        characterPlot();
        break;
      case mnemonic("DF"):
        penState_.relativeMode = false;
        scanner_.resetLabelTerminator();
        scanner_.searchAfterCommand();
        break;
      case mnemonic("DI"):
        twoTokens("DI");
        break;
      case mnemonic("DR"):
        twoTokens("DR");
        break;
      case mnemonic("SI"):
        twoTokens("SI");
        break;
      case mnemonic("SR"):
        twoTokens("SR");
        break;
      case mnemonic("DT"): {
        char terminator = scanner_.readRaw();
        scanner_.setLabelTerminator(terminator);
        out_.writeLine(std::string("DT") + terminator);
        scanner_.searchAfterCommand();
        break;
      }
      case mnemonic("IP"):
        inputP1P2();
        break;
      case mnemonic("IN"):
        penState_.initialize();
        p1_ = kDefaultP1;
        p2_ = kDefaultP2;
        scanner_.resetLabelTerminator();
        scanner_.searchAfterCommand();
        break;
      case mnemonic("LB"):
        label();
        break;
      case mnemonic("PA"):
      case mnemonic("PR"):
      case mnemonic("PU"):
      case mnemonic("PD"):
        penState_.startPointList(pair);
        pointList();
        break;
      case mnemonic("RO"): {
        std::string line = "RO";
        appendInteger(line, scanner_.readInteger());
        out_.writeLine(line + ";");
        break;
      }
      case mnemonic("SA"):
        out_.writeLine("SA");
        scanner_.searchAfterCommand();
        break;
      case mnemonic("SS"):
        out_.writeLine("SS");
        scanner_.searchAfterCommand();
        break;
      case mnemonic("SC"):
        scale();
        break;
      case mnemonic("SL"): {
        std::string token = scanner_.readToken();
        out_.writeLine("SL" + std::string(withoutLeadingBlanks(token)));
        break;
      }
      case mnemonic("SP"):
        selectPen();
        break;
      case mnemonic("TL"):
        tickLength();
        break;
      case mnemonic("XT"):
        out_.writeLine(positionPrefix() + "PD;XT;PU;");
        scanner_.searchAfterCommand();
        break;
      case mnemonic("YT"):
        out_.writeLine(positionPrefix() + "PD;YT;PU;");
        scanner_.searchAfterCommand();
        break;
      default:
        // Not a command of the table: no effect.
        result_.ignoredCommands.note(pair, scanner_.offset() - 1);
        break;
    }
  }

  std::string penSelection() const {
    std::string text = "SP";
    appendInteger(text, pen_);
    return text + ";";
  }

  // Selects the command's pen and lifts it to the current position.
  std::string positionPrefix() const {
    std::string text = penSelection() + "PU";
    appendInteger(text, penState_.position.x);
    text += ",";
    appendInteger(text, penState_.position.y);
    return text + ";";
  }

  void penCommand(const char* name) {
    std::string line = penSelection() + name;
    appendInteger(line, scanner_.readInteger());
    out_.writeLine(line + ";");
  }

  void pointList() {
    readPointList(
        scanner_, penState_, [this](int) { return scanner_.readInteger(); },
        [this](std::int32_t x, std::int32_t y) { penState_.position = {x, y}; },
        [this](std::int32_t x, std::int32_t y) { draw(x, y); });
  }

  void draw(std::int32_t x, std::int32_t y) {
    if (x == penState_.position.x && y == penState_.position.y) {
      ++result_.zeroLengthCount;
      return;
    }
    table_.store(penState_.position.x, penState_.position.y, x, y, pen_);
    penState_.position = {x, y};
    if (table_.count % kProgressDotInterval == 0) console_.dot();
  }

  void arc(bool relative) {
    std::int32_t centreX = scanner_.readInteger();
    std::int32_t centreY = scanner_.readInteger();
    std::int32_t sweep = scanner_.readInteger();
    std::int32_t chordAngle = 5;
    if (scanner_.hasMoreParameters()) {
      chordAngle = scanner_.readInteger();
      if (chordAngle < -360 || chordAngle > 360 || (chordAngle > -5 && chordAngle < 5)) chordAngle = 5;
    }
    std::string line = positionPrefix() + (relative ? "PD;AR" : "PD;AA");
    appendIntegers(line, {centreX, centreY, sweep, chordAngle});
    out_.writeLine(line + ";");

    // Only the end of the arc matters here: the following points continue
    // from it. The plotter that draws the output draws the arc itself.
    const double radiansPerDegree = static_cast<double>(static_cast<float>(std::atan(1.0) / 45.0));
    double currentX = penState_.position.x;
    double currentY = penState_.position.y;
    double mx = relative ? currentX + centreX : centreX;
    double my = relative ? currentY + centreY : centreY;
    double vx = currentX - mx;
    double vy = currentY - my;
    double radius = static_cast<double>(toFloat(std::sqrt(vx * vx + vy * vy)));
    double start;
    if (vx == 0) {
      start = vy > 0 ? 90.0 : -90.0;
    } else {
      start = std::atan(vy / vx) / radiansPerDegree;
      if (vx < 0) start += 180.0;
    }
    double end = (start + sweep) * radiansPerDegree;
    penState_.position = {roundToInt32(mx + radius * std::cos(end)), roundToInt32(my + radius * std::sin(end))};
    penState_.movePending = false;
  }

  void circle() {
    std::int32_t radius = scanner_.readInteger();
    // The chord angle is passed on as read, without the arcs' limits.
    std::int32_t chordAngle = scanner_.hasMoreParameters() ? scanner_.readInteger() : 5;
    penState_.movePending = true;
    std::string line = positionPrefix() + "CI";
    appendIntegers(line, {radius, chordAngle});
    out_.writeLine(line + ";");
  }

  void characterPlot() {
    float spaces = scanner_.readNumber();
    std::string line = positionPrefix() + "CP";
    if (scanner_.hasMoreParameters()) {
      float lines = scanner_.readNumber();
      line += numberText(spaces) + "," + numberText(lines);
    }
    labelFollowsCp_ = true;
    out_.writeLine(line + ";");
  }

  void twoTokens(const char* name) {
    std::string first = scanner_.readToken();
    std::string line = penSelection() + name;
    if (scanner_.current != ';') {
      std::string second = scanner_.readToken();
      line += withoutLeadingBlanks(first);
      line += withoutLeadingBlanks(second);
    }
    out_.writeLine(line);
  }

  void inputP1P2() {
    std::int32_t dx = wrappingSub(p2_.x, p1_.x);
    std::int32_t dy = wrappingSub(p2_.y, p1_.y);
    std::int32_t p1x = scanner_.readInteger();
    if (!scanner_.hasMoreParameters()) {
      p1_ = kDefaultP1;
      p2_ = kDefaultP2;
    } else {
      std::int32_t p1y = scanner_.readInteger();
      std::int32_t p2x = scanner_.readInteger();
      p1_ = {p1x, p1y};
      if (scanner_.hasMoreParameters()) {
        p2_ = {p2x, scanner_.readInteger()};
      } else {
        // The scaling rectangle keeps its size and moves to the new P1.
        p2_ = {wrappingAdd(p1x, dx), wrappingAdd(p1y, dy)};
      }
    }
    std::string line = "IP";
    appendIntegers(line, {p1_.x, p1_.y, p2_.x, p2_.y});
    out_.writeLine(line + ";");
  }

  void label() {
    std::string text = scanner_.readLabelText();
    penState_.movePending = true;
    std::string line = labelFollowsCp_ ? std::string() : positionPrefix();
    labelFollowsCp_ = false;
    out_.writeLine(line + "LB" + text);
  }

  void scale() {
    std::int32_t xMin = scanner_.readInteger();
    if (!scanner_.hasMoreParameters()) {
      p1_ = kDefaultP1;
      p2_ = kDefaultP2;
      out_.writeLine("SC;");
      return;
    }
    std::int32_t xMax = scanner_.readInteger();
    std::int32_t yMin = scanner_.readInteger();
    std::int32_t yMax = scanner_.readInteger();
    std::string line = "SC";
    appendIntegers(line, {xMin, xMax, yMin, yMax});
    out_.writeLine(line + ";");
  }

  void selectPen() {
    char s = scanner_.readCharacter();
    double value = static_cast<double>(toFloat(convertNumberText(std::string_view(&s, 1))));
    std::int32_t pen = roundToInt32(value);
    pen_ = static_cast<std::int16_t>(pen < 1 || pen > kPenCount ? 1 : pen);
    table_.penCounters[static_cast<std::size_t>(pen_)] = -1;
    penState_.movePending = true;
  }

  void tickLength() {
    float positive = scanner_.readNumber();
    if (scanner_.hasMoreParameters()) {
      float negative = scanner_.readNumber();
      out_.writeLine("TL" + numberText(positive) + "," + numberText(negative) + ";");
    } else if (positive == 0) {
      out_.writeLine("TL");
    } else {
      out_.writeLine("TL" + numberText(positive) + ";");
    }
  }

  Scanner scanner_;
  LineTable& table_;
  OutputFile& out_;
  Console& console_;
  Pen penState_;
  std::int16_t pen_ = 1;
  Point p1_ = kDefaultP1;
  Point p2_ = kDefaultP2;
  bool labelFollowsCp_ = false;
  ReadingResult result_;
};

}  // namespace

ReadingResult interpretHpgl(std::string_view input, LineTable& table, OutputFile& out, Console& console) {
  Interpreter interpreter(input, table, out, console);
  return interpreter.run();
}

}  // namespace hpgl::vectrim
