// vectrim's HPGL interpreter: see interpreter.h.
#include "vectrim/interpreter.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>
#include <string>

#include "common/number_text.h"
#include "common/rounding.h"
#include "hpgl/command_set.h"
#include "hpgl/encoded_polyline.h"
#include "hpgl/number_conversion.h"
#include "hpgl/pen_state.h"
#include "hpgl/plotter.h"
#include "hpgl/point_list.h"
#include "hpgl/scanner.h"
#include "hpgl/stroke_dots.h"
#include "vectrim/label_pen.h"
#include "vectrim/passed_commands.h"

namespace hpgl::vectrim {
namespace {

using Scanner = HpglScanner<float>;

struct Point {
  float x, y;
};

struct DotPoint {
  float x, y;
  std::int32_t lineType;
};

using Pen = PenState<Point>;

constexpr Point kDefaultP1{hpgl::kDefaultP1.x, hpgl::kDefaultP1.y};
constexpr Point kDefaultP2{hpgl::kDefaultP2.x, hpgl::kDefaultP2.y};

// Numbers in the output are 32-bit floats, like every number vectrim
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

// The parameters of CP and TL keep the sign position of the number text
// (a blank before values that are not negative: 'CP 1,-1;'); like every
// number written, never infinite and never in exponent form, whose letters
// a reader takes for commands.
std::string signedText(float value) {
  value = finite(value);
  std::string text(1, value < 0 ? '-' : ' ');
  appendPlainNumberText(text, std::fabs(value));
  return text;
}

// A token with its leading blanks removed.
std::string_view withoutLeadingBlanks(std::string_view token) {
  std::size_t start = token.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string_view() : token.substr(start);
}

class Interpreter {
 public:
  Interpreter(std::string_view input, LineTable& table, OutputFile& out, Console& console,
              const Sections& sections)
      : scanner_(input, '\0'), input_(input), table_(table), out_(out), console_(console), sections_(sections) {}

  ReadingResult run() {
    out_.writeLine("IN;SP1;");
    while (std::optional<std::uint16_t> pair = scanner_.nextMnemonic()) dispatch(*pair);
    endStroke();
    // A polygon that the input never closes goes on as far as it came, and
    // closed, so that the lines written after it are drawn.
    if (inPolygon_) closePolygon(input_.size(), "PM2;");
    return result_;
  }

 private:
  void dispatch(std::uint16_t pair) {
    // Point lists and pen selections, most of a plot's commands, neither
    // end a section nor keep the label pen (passed_commands_test holds the
    // sets to that).
    switch (pair) {
      case mnemonic("PA"):
      case mnemonic("PR"):
      case mnemonic("PU"):
      case mnemonic("PD"):
        penAtLabelEnd_ = false;
        return pointListCommand(pair);
      case mnemonic("SP"):
        penAtLabelEnd_ = false;
        return selectPen(penFromCharacter(scanner_.readCharacter()));
      default:
        break;
    }
    // A command that ends a section or turns symbol mode on or off ends a
    // polygon, closed, and takes effect after it, where vectrim can follow
    // it; everything else inside a polygon goes on with it as read.
    if (inPolygon_ && (endsSection(pair) || pair == mnemonic("SM"))) closePolygon(scanner_.offset() - 2, "PM2;");
    if (endsSection(pair)) endSectionOnceDrawn();
    if (!keepsLabelPen(pair)) penAtLabelEnd_ = false;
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
        writeUnlessInitialized("DF;");
        labelPen_.resetLabels();
        labelPen_.userScaling(std::nullopt);
        lineType_ = LineTypes::kSolid;
        penState_.relativeMode = false;
        symbolMode_ = false;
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
      case mnemonic("DT"):
        labelTerminator();
        break;
      case mnemonic("IP"):
        inputP1P2();
        break;
      case mnemonic("IN"):
        endStroke();
        writeUnlessInitialized("IN;");
        initialized_ = true;
        labelPen_.scalingPoints({kDefaultP1.x, kDefaultP1.y}, {kDefaultP2.x, kDefaultP2.y});
        labelPen_.resetLabels();
        labelPen_.userScaling(std::nullopt);
        lineType_ = LineTypes::kSolid;
        symbolMode_ = false;
        penState_.initialize();
        p1_ = kDefaultP1;
        p2_ = kDefaultP2;
        scanner_.resetLabelTerminator();
        scanner_.searchAfterCommand();
        break;
      case mnemonic("LB"):
        label();
        break;
      case mnemonic("PE"):
        if (symbolMode_ && !inPolygon_) {
          passEncodedPolyline();
          break;
        }
        encodedPolyline();
        break;
      case mnemonic("PM"):
        polygonMode();
        break;
      case mnemonic("SM"):
        symbolMode();
        break;
      case mnemonic("LT"):
        lineType_ = table_.lineTypes.number(parameterText());
        break;
      case mnemonic("RO"): {
        std::string line = "RO";
        appendInteger(line, scanner_.readInteger());
        write(line + ";");
        break;
      }
      case mnemonic("SA"):
        write("SA");
        scanner_.searchAfterCommand();
        break;
      case mnemonic("SS"):
        write("SS");
        scanner_.searchAfterCommand();
        break;
      case mnemonic("SC"):
        scale();
        break;
      case mnemonic("SL"): {
        std::string token = scanner_.readToken();
        write("SL" + std::string(withoutLeadingBlanks(token)));
        break;
      }
      case mnemonic("TL"):
        tickLength();
        break;
      case mnemonic("XT"):
        write(drawingPrefix() + "PD;XT;PU;");
        tickAtPen();
        scanner_.searchAfterCommand();
        break;
      case mnemonic("YT"):
        write(drawingPrefix() + "PD;YT;PU;");
        tickAtPen();
        scanner_.searchAfterCommand();
        break;
      default:
        passOn(pair);
        break;
    }
  }

  // PA, PR, PU and PD.
  void pointListCommand(std::uint16_t pair) {
    if (symbolMode_ && !inPolygon_) {
      passPointList(pair);
      return;
    }
    // Lowering the pen inks its point, a dot unless the stroke draws a
    // line from there.
    bool lowers = pair == mnemonic("PD") && penState_.penUp && !inPolygon_;
    penState_.startPointList(pair);
    if (lowers) strokeDots_.addZeroLength(dotPoint(penState_.position.x, penState_.position.y));
    pointList();
  }

  // Every line of the pass-through output. Inside a polygon nothing is
  // written: the polygon goes on as read, in one piece, when it ends.
  void write(const std::string& line) {
    if (inPolygon_) return;
    out_.writeLine(line);
    initialized_ = false;
  }

  // IN and DF are passed on unless the output stands as "IN;SP1;" left it.
  void writeUnlessInitialized(const char* line) {
    if (!initialized_) write(line);
    if (!inPolygon_) table_.lineTypes.inOutput = LineTypes::kSolid;
  }

  // A command that changes where later coordinates land: the lines drawn
  // so far are optimized and written before it goes on.
  void endSectionOnceDrawn() {
    if (inPolygon_ || !sections_.end) return;
    endStroke();
    if (table_.count <= 1 && result_.dots.all().empty()) return;
    sections_.end(result_);
    laterSection_ = true;
    result_.zeroLengthCount = 0;
    result_.dots = DotTable();
    initialized_ = false;
    // The pen in force draws the next section's first lines.
    table_.penCounters[static_cast<std::size_t>(pen_)] = -1;
  }

  // A command of the HP-GL command set that vectrim does not optimize goes
  // on as read; a pair that is no command is text or garbage, and the
  // search goes on from its second letter.
  void passOn(std::uint16_t pair) {
    if (!isHpglCommand(pair)) return;
    const std::string name{static_cast<char>(pair >> 8), static_cast<char>(pair & 0xff)};
    if (pair == mnemonic("BL") || pair == mnemonic("WD")) {
      // Text up to the label terminator, like a label's.
      write(name + scanner_.readLabelText());
      return;
    }
    std::string parameters = parameterText();
    if (pair == mnemonic("LO")) labelPen_.labelOrigin(parameterNumbers(parameters));
    // A new pen width, colour or line attribute applies to the lines drawn
    // after it only: those drawn before it are written before it.
    if (changesLineLook(pair)) {
      auto [last, added] = lineLook_.try_emplace(pair, parameters);
      if (added || last->second != parameters) endSectionOnceDrawn();
      last->second = parameters;
    }
    if (!drawsFromPen(pair)) {
      write(name + parameters + ";");
      return;
    }
    std::string line = drawingPrefix();
    if (drawsWithPenState(pair) && !penState_.penUp) line += "PD;";
    line += name + parameters + ";";
    // The output stays in absolute mode, also for readers that take a
    // relative rectangle or curve for a switch to relative pairs.
    if (isRelative(pair)) line += "PA;";
    write(line);
    PenPosition end = penAfter(pair, parameters, {penState_.position.x, penState_.position.y});
    Point from = penState_.position;
    penState_.position = {finite(static_cast<float>(end.x)), finite(static_cast<float>(end.y))};
    // An arc or curve drawn from the pen is a line of the stroke.
    if (drawsWithPenState(pair) && !penState_.penUp)
      strokeDots_.addPiece(dotPoint(from.x, from.y), dotPoint(penState_.position.x, penState_.position.y));
  }

  // DT: the terminator, and a mode when one follows (DT*,1;).
  void labelTerminator() {
    char terminator = scanner_.readRaw();
    scanner_.setLabelTerminator(terminator);
    std::string line = std::string("DT") + terminator;
    scanner_.searchAfterCommand();
    labelPen_.terminatorPrinted(true);
    if (!scanner_.exhausted() && scanner_.readCharacter() == ',') {
      std::string mode = parameterText();
      std::vector<double> numbers = parameterNumbers(mode);
      // Mode 1: the terminator is not printed.
      labelPen_.terminatorPrinted(numbers.empty() || numbers[0] != 1);
      line += "," + mode + ";";
    }
    write(line);
  }

  // SM: the symbol drawn at every point of the point lists that follow, or
  // none (SM;). While one is set the point lists go on as read.
  // Lines drawn before it are written before it: with symbol mode on, the
  // plotter would draw the symbol at their ends.
  void symbolMode() {
    endSectionOnceDrawn();
    char symbol = scanner_.readRaw();
    scanner_.searchAfterCommand();
    std::string line = drawingPrefix() + "SM";
    symbolMode_ = symbol > ' ' && symbol < '\x7f' && symbol != ';';
    if (symbolMode_) {
      symbol_ = symbol;
      line += symbol;
      if (!scanner_.exhausted()) scanner_.readCharacter();
    }
    write(line + ";");
  }

  // A point list in symbol mode: written as read behind the position
  // prefix, with the pen state and relative mode it has in the input; the
  // output goes on in absolute mode. The pen follows it.
  void passPointList(std::uint16_t pair) {
    const bool wasRelative = penState_.relativeMode;
    const bool wasDown = !penState_.penUp;
    std::string line = drawingPrefix();
    const std::size_t start = scanner_.offset();
    penState_.startPointList(pair);
    readPointList(
        scanner_, penState_, [this](int) { return finite(scanner_.readNumber()); },
        [this](float x, float y) { penState_.position = {finite(x), finite(y)}; },
        [this](float x, float y) { penState_.position = {finite(x), finite(y)}; });
    if (pair == mnemonic("PU") || pair == mnemonic("PD")) {
      if (wasRelative) line += "PR;";
    } else if (wasDown) {
      line += "PD;";
    }
    line += pair == mnemonic("PA") ? "PA" : pair == mnemonic("PR") ? "PR" : pair == mnemonic("PU") ? "PU" : "PD";
    line += trimmed(parametersSince(start));
    line += ";";
    if (penState_.relativeMode) line += "PA;";
    write(line);
  }

  // PM: PM0 opens a polygon, PM2 closes it. The polygon, with every command
  // inside it, is written in one piece behind the position prefix, and its
  // points never become lines; the pen follows them.
  void polygonMode() {
    const std::size_t start = scanner_.offset() - 2;
    std::string parameters = parameterText();
    std::vector<double> numbers = parameterNumbers(parameters);
    const double mode = numbers.empty() ? 0 : numbers[0];
    if (!inPolygon_) {
      if (mode != 0) {
        write("PM" + parameters + ";");
        return;
      }
      polygonPrefix_ = drawingPrefix();
      polygonStart_ = start;
      polygonBody_ = parametersEnd_;
      // The pen-down points are the polygon's edges. The pen goes down
      // inside the polygon, where it inks nothing by itself.
      polygonPenDown_ = !penState_.penUp;
      inPolygon_ = true;
      return;
    }
    if (mode == 2) closePolygon(parametersEnd_);
  }

  void closePolygon(std::size_t end, const char* closing = "") {
    inPolygon_ = false;
    std::string text = commandText(polygonStart_, polygonBody_);
    if (polygonPenDown_) text += "PD;";
    text += commandText(polygonBody_, std::max(end, polygonBody_));
    text += closing;
    // The output's own lines are absolute pairs.
    if (penState_.relativeMode) text += "PA;";
    write(polygonPrefix_ + text);
    // An LT inside the polygon went on with it.
    table_.lineTypes.inOutput = lineType_;
  }

  // Where the text of the command just read ends: behind its ";", or
  // before the capital letter that begins the next mnemonic.
  std::size_t commandEnd() const {
    std::size_t end = scanner_.offset();
    if (end > 0 && Scanner::isCapital(scanner_.current) && input_[end - 1] == scanner_.current) --end;
    return end;
  }

  // The parameter text from `start` to the end of the command just read,
  // without its ";".
  std::string_view parametersSince(std::size_t start) const {
    std::size_t end = commandEnd();
    std::string_view text = input_.substr(start, end > start ? end - start : 0);
    if (!text.empty() && text.back() == ';') text.remove_suffix(1);
    return text;
  }

  // The input's text from `start` to `end` as one or more whole commands:
  // trimmed, ended by ";", and with the quote closed that a command's
  // parameters left open at the end of the input.
  std::string commandText(std::size_t start, std::size_t end) const {
    std::string_view raw = input_.substr(start, end - start);
    std::string text = trimmed(raw);
    // A label ended by a blank or a line end (DT set so) keeps it: without
    // its terminator the label would run on through what follows.
    std::size_t kept = raw.find_last_not_of(" \t\r\n");
    if (kept != std::string_view::npos && kept + 1 < raw.size() && raw[kept + 1] == scanner_.labelTerminator) {
      text += scanner_.labelTerminator;
    }
    if (quoteOpenAtEnd_ && end >= input_.size()) text += '"';
    if (!text.empty() && text.back() != ';') text += ';';
    return text;
  }

  static std::string trimmed(std::string_view text) {
    std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    std::size_t last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
  }

  std::string penSelection() const {
    std::string text = "SP";
    appendInteger(text, pen_);
    return text + ";";
  }

  // Selects the command's pen and lifts it to the current position. In
  // symbol mode every point draws the symbol: the pen goes there without.
  std::string positionPrefix() const {
    std::string text = penSelection();
    if (symbolMode_) text += "SM;";
    text += "PU";
    appendNumber(text, penState_.position.x);
    text += ",";
    appendNumber(text, penState_.position.y);
    text += ";";
    if (symbolMode_) text += std::string("SM") + symbol_ + ";";
    return text;
  }

  // The position prefix of a command that draws, after the LT of the line
  // type in force when the output draws with another.
  std::string drawingPrefix() {
    std::string text;
    if (lineType_ != table_.lineTypes.inOutput && !inPolygon_) {
      text = table_.lineTypes.command(lineType_);
      table_.lineTypes.inOutput = lineType_;
    }
    return text + positionPrefix();
  }

  // The parameter text of a command as read, up to its ";" (consumed) or
  // the capital letter of the next mnemonic (left in `current`), without
  // the blanks and line ends around it. The end of the input ends it too.
  // A quoted string (CO, BP) runs to its closing quote.
  std::string parameterText() {
    std::string text;
    bool quoted = false;
    parametersEnd_ = scanner_.offset();
    while (!scanner_.exhausted()) {
      char c = scanner_.readCharacter();
      if (c == '"') quoted = !quoted;
      if (!quoted && Scanner::isCapital(c)) break;
      parametersEnd_ = scanner_.offset();
      if (!quoted && c == ';') break;
      text += c;
    }
    // A quote the input never closes must not take the output's next lines.
    // Only quotes inside parameters count: one that a point list skips is
    // no quote.
    if (quoted) {
      text += '"';
      quoteOpenAtEnd_ = true;
    }
    return trimmed(text);
  }

  void penCommand(const char* name) {
    std::string line = penSelection() + name;
    appendInteger(line, scanner_.readInteger());
    write(line + ";");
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

  // PE in symbol mode: as read behind the position prefix, like a point
  // list; the pen follows it.
  void passEncodedPolyline() {
    std::string line = drawingPrefix() + "PE";
    const std::size_t start = scanner_.offset();
    auto follow = [this](float x, float y) { penState_.position = {finite(x), finite(y)}; };
    readEncodedPolyline(
        scanner_, penState_, [](int, double value) { return finite(toFloat(value)); }, follow, follow,
        [this](std::int64_t pen) { selectPen(pen); });
    write(line + std::string(input_.substr(start, scanner_.offset() - start)));
  }

  // The hooks of the point lists and PE. Relative pairs can carry the pen
  // beyond the range of the values read; it stops at the edge, as a value
  // read there does, so that the output reads back as the same lines.
  void moveTo(float x, float y) {
    endStroke();
    penState_.position = {finite(x), finite(y)};
  }

  // Inside a polygon the pen only follows the points.
  void draw(float toX, float toY) {
    float x = finite(toX), y = finite(toY);
    if (inPolygon_) {
      // The polygon's edge covers a dot where the pen went down for it.
      if (x != penState_.position.x || y != penState_.position.y)
        strokeDots_.addPiece(dotPoint(penState_.position.x, penState_.position.y), dotPoint(x, y));
      penState_.position = {x, y};
      return;
    }
    if (x == penState_.position.x && y == penState_.position.y) {
      ++result_.zeroLengthCount;
      strokeDots_.addZeroLength(dotPoint(x, y));
      return;
    }
    strokeDots_.addPiece(dotPoint(penState_.position.x, penState_.position.y), dotPoint(x, y));
    if (laterSection_ && sections_.start) sections_.start();
    laterSection_ = false;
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
    std::string line = drawingPrefix() + (relative ? "PD;AR" : "PD;AA");
    appendNumbers(line, {centreX, centreY, sweep, static_cast<float>(chordAngle)});
    write(line + ";");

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
    // The end is rounded to whole plotter units (whole units without user
    // scaling): cos and sin leave noise in the last digits.
    double end = (start + sweep) * radiansPerDegree;
    Point from = penState_.position;
    LabelPen::Vector rounded = labelPen_.onPlotterUnits({mx + radius * std::cos(end), my + radius * std::sin(end)});
    penState_.position = {finite(static_cast<float>(rounded.x)), finite(static_cast<float>(rounded.y))};
    penState_.movePending = false;
    // The plotter draws the arc from the pen: a line of the stroke that
    // covers a dot at either end.
    if (!inPolygon_) strokeDots_.addPiece(dotPoint(from.x, from.y), dotPoint(penState_.position.x, penState_.position.y));
  }

  void circle() {
    float radius = finite(scanner_.readNumber());
    // The chord angle is passed on as read, without the arcs' limits.
    std::int32_t chordAngle = scanner_.hasMoreParameters() ? scanner_.readInteger() : 5;
    penState_.movePending = true;
    std::string line = drawingPrefix() + "CI";
    appendNumbers(line, {radius, static_cast<float>(chordAngle)});
    write(line + ";");
  }

  // CP with two parameters moves the pen by character cells.
  void characterPlot() {
    float spaces = scanner_.readNumber();
    std::string line = positionPrefix() + "CP";
    if (scanner_.hasMoreParameters()) {
      float lines = scanner_.readNumber();
      line += signedText(spaces) + "," + signedText(lines);
      followLabelPen(labelPen_.characterMove(static_cast<double>(finite(spaces)), static_cast<double>(finite(lines))));
    }
    penAtLabelEnd_ = true;
    write(line + ";");
  }

  // DI, DR, SI and SR: written as read (two tokens), and taken in for the
  // label cells.
  void twoTokens(const char* name) {
    std::string first = scanner_.readToken();
    std::string line = penSelection() + name;
    std::string numbers = first;
    if (scanner_.current != ';') {
      std::string second = scanner_.readToken();
      numbers += second;
      line += withoutLeadingBlanks(first);
      line += withoutLeadingBlanks(second);
    }
    write(line);
    // The tokens end with the character that ended them.
    while (!numbers.empty() && !Scanner::isNumberStart(numbers.back()) && !Scanner::isDigit(numbers.back()))
      numbers.pop_back();
    std::vector<double> parameters = parameterNumbers(numbers);
    const std::string_view command(name);
    if (command == "SI" || command == "SR") labelPen_.characterSize(command == "SI", parameters);
    if (command == "DI" || command == "DR") labelPen_.direction(command == "DR", parameters);
  }

  // The pen moved by a label or CP, in user units.
  void followLabelPen(LabelPen::Vector by) {
    penState_.position = {finite(static_cast<float>(static_cast<double>(penState_.position.x) + by.x)),
                          finite(static_cast<float>(static_cast<double>(penState_.position.y) + by.y))};
  }

  void inputP1P2() {
    double dx = static_cast<double>(p2_.x) - p1_.x;
    double dy = static_cast<double>(p2_.y) - p1_.y;
    const std::size_t start = scanner_.offset();
    float p1x = finite(scanner_.readNumber());
    if (!scanner_.hasMoreParameters()) {
      p1_ = kDefaultP1;
      p2_ = kDefaultP2;
      // Without parameters the plotter takes its own default points.
      if (scanner_.offset() == start + 1) {
        labelPen_.scalingPoints({p1_.x, p1_.y}, {p2_.x, p2_.y});
        write("IP;");
        return;
      }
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
    labelPen_.scalingPoints({p1_.x, p1_.y}, {p2_.x, p2_.y});
    std::string line = "IP";
    appendNumbers(line, {p1_.x, p1_.y, p2_.x, p2_.y});
    write(line + ";");
  }

  // A tick is drawn with the pen down at its point: it covers a dot there.
  void tickAtPen() {
    DotPoint at = dotPoint(penState_.position.x, penState_.position.y);
    strokeDots_.addPiece(at, at);
  }

  // A point of the stroke with the line type it is drawn with: a dot keeps
  // the type of its first zero-length piece, also when LT changes within
  // the stroke.
  DotPoint dotPoint(float x, float y) const { return {x, y, lineType_}; }

  // Before a move, a pen change, a label, IN and the end of reading.
  void endStroke() {
    strokeDots_.endStroke([this](const DotPoint& p) { result_.dots.add({p.x, p.y, pen_, p.lineType}); });
  }

  // A label that goes on where a label or CP left the pen is written
  // without the position prefix: the plotter continues it itself.
  void label() {
    endStroke();
    std::string text = scanner_.readLabelText();
    penState_.movePending = true;
    std::string line = penAtLabelEnd_ ? std::string() : positionPrefix();
    write(line + "LB" + text);
    followLabelPen(labelPen_.labelAdvance(text, scanner_.labelTerminator));
    penAtLabelEnd_ = true;
  }

  void scale() {
    float xMin = finite(scanner_.readNumber());
    if (!scanner_.hasMoreParameters()) {
      p1_ = kDefaultP1;
      p2_ = kDefaultP2;
      labelPen_.userScaling(std::nullopt);
      write("SC;");
      return;
    }
    float xMax = finite(scanner_.readNumber());
    float yMin = finite(scanner_.readNumber());
    float yMax = finite(scanner_.readNumber());
    labelPen_.userScaling(std::vector<double>{xMin, xMax, yMin, yMax});
    std::string line = "SC";
    appendNumbers(line, {xMin, xMax, yMin, yMax});
    write(line + ";");
  }

  // SP reads one character, converted like a number text: a text of one
  // character is a digit's value or, without a digit, 0.
  static std::int32_t penFromCharacter(char s) { return Scanner::isDigit(s) ? s - '0' : 0; }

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
      write("TL" + signedText(positive) + "," + signedText(negative) + ";");
    } else if (positive == 0) {
      write("TL");
    } else {
      write("TL" + signedText(positive) + ";");
    }
  }

  Scanner scanner_;
  std::string_view input_;
  LineTable& table_;
  OutputFile& out_;
  Console& console_;
  const Sections& sections_;
  // A section after the first has begun and has no line yet.
  bool laterSection_ = false;
  // Nothing written since "IN;SP1;" or a written IN.
  bool initialized_ = true;
  bool symbolMode_ = false;
  // The parameters last passed on of each command that changes how lines
  // look.
  std::map<std::uint16_t, std::string> lineLook_;
  char symbol_ = '*';
  // Between PM0 and PM2: where the polygon's text starts, and its prefix.
  bool inPolygon_ = false;
  // Where the text of the last parameterText ends, its ";" included.
  std::size_t parametersEnd_ = 0;
  // parameterText met the end of the input inside a quote.
  bool quoteOpenAtEnd_ = false;
  std::size_t polygonStart_ = 0;
  std::size_t polygonBody_ = 0;  // behind PM0
  bool polygonPenDown_ = false;
  std::string polygonPrefix_;
  Pen penState_;
  std::int16_t pen_ = 1;
  Point p1_ = kDefaultP1;
  Point p2_ = kDefaultP2;
  // The pen stands where the last label or CP left it, in the output too.
  bool penAtLabelEnd_ = false;
  LabelPen labelPen_;
  std::int32_t lineType_ = LineTypes::kSolid;
  ReadingResult result_;
  StrokeDots<DotPoint> strokeDots_;
};

}  // namespace

ReadingResult interpretHpgl(std::string_view input, LineTable& table, OutputFile& out, Console& console,
                            const Sections& sections) {
  Interpreter interpreter(input, table, out, console, sections);
  return interpreter.run();
}

}  // namespace hpgl::vectrim
