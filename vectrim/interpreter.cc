// The optimizer's HPGL interpreter: see interpreter.h.
#include "vectrim/interpreter.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

#include "common/number_text.h"
#include "common/rounding.h"
#include "hpgl/encoded_polyline.h"
#include "hpgl/number_conversion.h"
#include "hpgl/pen_state.h"
#include "hpgl/plotter.h"
#include "hpgl/point_list.h"
#include "hpgl/scanner.h"
#include "hpgl/stroke_dots.h"

namespace hpgl::vectrim {
namespace {

using Scanner = HpglScanner<float>;

struct Point {
  float x, y;
};

using Pen = PenState<Point>;

struct DotPoint {
  float x, y;
  std::int32_t lineType;
};

constexpr Point kDefaultP1{hpgl::kDefaultP1.x, hpgl::kDefaultP1.y};
constexpr Point kDefaultP2{hpgl::kDefaultP2.x, hpgl::kDefaultP2.y};

// Numbers in the output are 32-bit floats, like every number the optimizer
// keeps: whole ones of up to seven digits show as plain digits, fractions
// with up to seven significant digits, none in exponent form.
void appendNumber(std::string& line, float value) { appendPlainNumberText(line, value); }

void appendInteger(std::string& line, std::int32_t value) { appendNumber(line, static_cast<float>(value)); }

// Numbers separated by commas.
void appendNumbers(std::string& line, std::initializer_list<float> values) {
  const char* separator = "";
  for (float value : values) {
    line += separator;
    appendNumber(line, value);
    separator = ",";
  }
}

// A value read as a coordinate or another real parameter: the 32-bit value
// of readNumber, within the range that an integer read saturates to, so
// that nothing infinite reaches the table or the output.
float finite(float value) {
  constexpr float kLimit = 2147483648.0f;
  if (std::isnan(value)) return 0.0f;
  return std::clamp(value, -kLimit, kLimit);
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
    endStroke();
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
        lineType_ = LineTypes::kSolid;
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
        endStroke();
        lineType_ = LineTypes::kSolid;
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
      case mnemonic("PD"): {
        // Lowering the pen inks its point, a dot unless the stroke draws
        // a line from there.
        bool lowers = pair == mnemonic("PD") && penState_.penUp;
        penState_.startPointList(pair);
        if (lowers) strokeDots_.addZeroLength(dotPoint(penState_.position.x, penState_.position.y));
        pointList();
        break;
      }
      case mnemonic("LT"):
        lineType_ = table_.lineTypes.number(parameterText());
        break;
      case mnemonic("PE"):
        encodedPolyline();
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
        selectPen(penFromCharacter(scanner_.readCharacter()));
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
    appendNumber(text, penState_.position.x);
    text += ",";
    appendNumber(text, penState_.position.y);
    return text + ";";
  }

  // The parameter text of a command as read, up to its ";" (consumed) or
  // the capital letter of the next mnemonic (left in `current`), without
  // the blanks and line ends around it. The end of the input ends it too.
  std::string parameterText() {
    std::string text;
    while (!scanner_.exhausted()) {
      char c = scanner_.readCharacter();
      if (c == ';' || Scanner::isCapital(c)) break;
      text += c;
    }
    std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
  }

  void penCommand(const char* name) {
    std::string line = penSelection() + name;
    appendInteger(line, scanner_.readInteger());
    out_.writeLine(line + ";");
  }

  void pointList() {
    readPointList(
        scanner_, penState_, [this](int) { return finite(scanner_.readNumber()); },
        [this](float x, float y) { moveTo(x, y); }, [this](float x, float y) { draw(x, y); });
  }

  // PE: its lines are pen-down vectors like those of the point lists; a
  // value is kept as the 32-bit number that readNumber would give.
  void encodedPolyline() {
    readEncodedPolyline(
        scanner_, penState_, [](int, double value) { return finite(toFloat(value)); },
        [this](float x, float y) { moveTo(x, y); }, [this](float x, float y) { draw(x, y); },
        [this](std::int64_t pen) { selectPen(pen); });
  }

  // The hooks of the point lists and PE. Relative pairs can carry the pen
  // beyond the range of the values read; it stops at the edge, as a value
  // read there does, so that the output reads back as the same lines.
  void moveTo(float x, float y) {
    endStroke();
    penState_.position = {finite(x), finite(y)};
  }

  void draw(float toX, float toY) {
    float x = finite(toX), y = finite(toY);
    if (x == penState_.position.x && y == penState_.position.y) {
      ++result_.zeroLengthCount;
      strokeDots_.addZeroLength(dotPoint(x, y));
      return;
    }
    strokeDots_.addPiece(dotPoint(penState_.position.x, penState_.position.y), dotPoint(x, y));
    table_.store(penState_.position.x, penState_.position.y, x, y, pen_, lineType_);
    penState_.position = {x, y};
    if (table_.count % kProgressDotInterval == 0) console_.dot();
  }

  void arc(bool relative) {
    float centreX = finite(scanner_.readNumber());
    float centreY = finite(scanner_.readNumber());
    float sweep = finite(scanner_.readNumber());
    std::int32_t chordAngle = 5;
    if (scanner_.hasMoreParameters()) {
      chordAngle = scanner_.readInteger();
      if (chordAngle < -360 || chordAngle > 360 || (chordAngle > -5 && chordAngle < 5)) chordAngle = 5;
    }
    std::string line = positionPrefix() + (relative ? "PD;AR" : "PD;AA");
    appendNumbers(line, {centreX, centreY, sweep, static_cast<float>(chordAngle)});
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
    // The end stays rounded to whole units: cos and sin leave noise in the
    // last digits.
    double end = (start + sweep) * radiansPerDegree;
    Point from = penState_.position;
    penState_.position = {static_cast<float>(roundToInt32(mx + radius * std::cos(end))),
                          static_cast<float>(roundToInt32(my + radius * std::sin(end)))};
    penState_.movePending = false;
    // The plotter draws the arc from the pen: a line of the stroke that
    // covers a dot at either end.
    strokeDots_.addPiece(dotPoint(from.x, from.y), dotPoint(penState_.position.x, penState_.position.y));
  }

  void circle() {
    float radius = finite(scanner_.readNumber());
    // The chord angle is passed on as read, without the arcs' limits.
    std::int32_t chordAngle = scanner_.hasMoreParameters() ? scanner_.readInteger() : 5;
    penState_.movePending = true;
    std::string line = positionPrefix() + "CI";
    appendNumbers(line, {radius, static_cast<float>(chordAngle)});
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
    double dx = static_cast<double>(p2_.x) - p1_.x;
    double dy = static_cast<double>(p2_.y) - p1_.y;
    float p1x = finite(scanner_.readNumber());
    if (!scanner_.hasMoreParameters()) {
      p1_ = kDefaultP1;
      p2_ = kDefaultP2;
    } else {
      float p1y = finite(scanner_.readNumber());
      float p2x = finite(scanner_.readNumber());
      p1_ = {p1x, p1y};
      if (scanner_.hasMoreParameters()) {
        p2_ = {p2x, finite(scanner_.readNumber())};
      } else {
        // The scaling rectangle keeps its size and moves to the new P1.
        p2_ = {finite(static_cast<float>(p1x + dx)), finite(static_cast<float>(p1y + dy))};
      }
    }
    std::string line = "IP";
    appendNumbers(line, {p1_.x, p1_.y, p2_.x, p2_.y});
    out_.writeLine(line + ";");
  }

  // A point of the stroke with the line type it is drawn with: a dot keeps
  // the type of its first zero-length piece, also when LT changes within
  // the stroke.
  DotPoint dotPoint(float x, float y) const { return {x, y, lineType_}; }

  // Before a move, a pen change, a label, IN and the end of reading.
  void endStroke() {
    strokeDots_.endStroke([this](const DotPoint& p) { result_.dots.add({p.x, p.y, pen_, p.lineType}); });
  }

  void label() {
    endStroke();
    std::string text = scanner_.readLabelText();
    penState_.movePending = true;
    std::string line = labelFollowsCp_ ? std::string() : positionPrefix();
    labelFollowsCp_ = false;
    out_.writeLine(line + "LB" + text);
  }

  void scale() {
    float xMin = finite(scanner_.readNumber());
    if (!scanner_.hasMoreParameters()) {
      p1_ = kDefaultP1;
      p2_ = kDefaultP2;
      out_.writeLine("SC;");
      return;
    }
    float xMax = finite(scanner_.readNumber());
    float yMin = finite(scanner_.readNumber());
    float yMax = finite(scanner_.readNumber());
    std::string line = "SC";
    appendNumbers(line, {xMin, xMax, yMin, yMax});
    out_.writeLine(line + ";");
  }

  // SP reads one character, converted like a number text.
  static std::int32_t penFromCharacter(char s) {
    return roundToInt32(static_cast<double>(toFloat(convertNumberText(std::string_view(&s, 1)))));
  }

  // SP and PE's pen select: a pen beyond the plotter's is pen 1.
  void selectPen(std::int64_t pen) {
    endStroke();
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
  std::int32_t lineType_ = LineTypes::kSolid;
  StrokeDots<DotPoint> strokeDots_;
  ReadingResult result_;
};

}  // namespace

ReadingResult interpretHpgl(std::string_view input, LineTable& table, OutputFile& out, Console& console) {
  Interpreter interpreter(input, table, out, console);
  return interpreter.run();
}

}  // namespace hpgl::vectrim
