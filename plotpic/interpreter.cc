// plotpic's reading pass: see interpreter.h.
#include "plotpic/interpreter.h"

#include <memory>
#include <string>

#include "common/rounding.h"
#include "hpgl/encoded_polyline.h"
#include "hpgl/point_list.h"
#include "plotpic/arcs.h"
#include "plotpic/fills.h"
#include "plotpic/frame_commands.h"
#include "plotpic/label_commands.h"
#include "plotpic/line_types.h"
#include "plotpic/shapes.h"
#include "plotpic/stroke_walker.h"

namespace hpgl::plotpic {
namespace {

class PlotReader {
 public:
  PlotReader(std::string_view input, PlotState& state, DrawingStore& store, Console& console,
             const StrokeWalkerSettings& walking)
      : scanner_(input, ' '), inputSize_(input.size()), state_(state), store_(store), console_(console),
        walking_(walking) {}

  void run() {
    initialize();
    state_.firstPenPending = true;
    store_.penChangeCount = 0;
    state_.nextVector = 2;
    if (walking_.startAfter <= 0) startWalker();
    try {
      while (auto pair = scanner_.nextMnemonic()) dispatch(*pair);
    } catch (...) {
      // The strokes read before the failure are drawn first (one of them
      // may fail first).
      if (walker_) walker_->settle();
      throw;
    }
    if (walker_) {
      walker_->strokeEnds();
      walker_->settle();
      walker_.reset();
    }
    endStroke(state_, store_, console_);
  }

 private:
  // Point lists, LT and SP leave the walked state to the stroke walker;
  // every other command may use it.
  void dispatch(std::uint16_t pair) {
    if (walker_ && pair != mnemonic("PU") && pair != mnemonic("PD") && pair != mnemonic("PA") &&
        pair != mnemonic("LT") && pair != mnemonic("SP")) {
      walker_->settle();
    }
    switch (pair) {
      case mnemonic("AA"):
        arcCommand(scanner_, state_, store_, console_, false);
        break;
      case mnemonic("AR"):
        arcCommand(scanner_, state_, store_, console_, true);
        break;
      case mnemonic("CI"):
        circleCommand(scanner_, state_, store_, console_);
        break;
      case mnemonic("CP"):
        characterMoveCommand(scanner_, state_);
        break;
      case mnemonic("DF"):
        setDefaults();
        scanner_.searchAfterCommand();
        break;
      case mnemonic("EA"):
        edgeRectangleCommand(scanner_, state_, store_, console_, false);
        break;
      case mnemonic("ER"):
        edgeRectangleCommand(scanner_, state_, store_, console_, true);
        break;
      case mnemonic("EP"):
        edgePolygon();
        break;
      case mnemonic("EW"):
        wedgeCommand(scanner_, state_, store_, console_, false);
        break;
      case mnemonic("FP"):
        fillPolygon();
        break;
      case mnemonic("FT"):
        fillTypeCommand(scanner_, state_);
        break;
      case mnemonic("DT"):
        // Reads the character after it into `current` (a mode's comma, or
        // where the next search starts), never leaving the "T" there.
        labelTerminatorCommand(scanner_, state_);
        break;
      case mnemonic("DI"):
      case mnemonic("DR"):
        labelDirectionCommand(scanner_, state_);
        break;
      case mnemonic("IN"):
        endStroke(state_, store_, console_);
        initialize();
        break;
      case mnemonic("IP"):
        scalingPointsCommand(scanner_, state_, store_);
        break;
      case mnemonic("IW"):
        inputWindow();
        break;
      case mnemonic("LB"):
        endStroke(state_, store_, console_);
        scanner_.current = ' ';
        readLabel(scanner_, state_, store_);
        state_.movePending = true;
        break;
      case mnemonic("LO"):
        labelOriginCommand(scanner_, state_);
        break;
      case mnemonic("LT"):
        lineTypeCommand(scanner_, state_);
        if (walker_) {
          walker_->phaseReset();
          if (state_.lineType < 0) walker_->settle();
        }
        break;
      case mnemonic("PM"):
        polygonMode();
        break;
      case mnemonic("PU"):
        state_.patternPhase = 0;  // a pen lift restarts the line pattern
        if (walker_) walker_->phaseReset();
        [[fallthrough]];
      case mnemonic("PA"):
      case mnemonic("PR"):
      case mnemonic("PD"): {
        // Lowering the pen inks its point, a dot unless the stroke draws
        // a line from there.
        bool lowers = pair == mnemonic("PD") && state_.penUp;
        state_.startPointList(pair);
        if (lowers && !(walker_ && walker_->lower())) penLowered(state_, store_);
        readPointList();
        break;
      }
      case mnemonic("RA"):
        fillRectangleCommand(scanner_, state_, store_, console_, false);
        break;
      case mnemonic("RR"):
        fillRectangleCommand(scanner_, state_, store_, console_, true);
        break;
      case mnemonic("PE"):
        encodedPolyline();
        break;
      case mnemonic("RO"):
        rotationCommand(scanner_, state_);
        break;
      case mnemonic("SC"):
        userScalingCommand(scanner_, state_);
        break;
      case mnemonic("SI"):
        characterSize(true);
        break;
      case mnemonic("SR"):
        characterSize(false);
        break;
      case mnemonic("SM"):
        symbolMode();
        break;
      case mnemonic("SP"):
        selectPen(penFromCharacter(scanner_.readCharacter()));
        break;
      case mnemonic("TL"):
        tickLength();
        break;
      case mnemonic("WG"):
        wedgeCommand(scanner_, state_, store_, console_, true);
        break;
      case mnemonic("XT"):
        tick(true);
        break;
      case mnemonic("YT"):
        tick(false);
        break;
      default:
        state_.ignoredCommands.note(pair, scanner_.offset() - 1);
        break;
    }
  }

  // DF, also part of IN and of the start of reading. P1, P2, `rotated`,
  // movePending, the position and the pattern phase stay.
  void setDefaults() {
    state_.relativeMode = false;
    state_.scaleX = state_.scaleY = 1;
    state_.scalingOffset = {0, 0};
    scanner_.resetLabelTerminator();
    resetLabelSettings(state_);
    state_.tickUp = state_.tickDown = 0.005f;
    state_.lineType = -1;
    state_.patternLength = toFloat(0.04 * frameDiagonal(state_));
    state_.fillType = 1;
    state_.hatch[0] = state_.hatch[1] = HatchStyle{};
    state_.symbol = 0;
    relativeDefaultSize();
  }

  void initialize() {
    state_.initialize();
    state_.window.reset();
    state_.polygon.clear();
    state_.rotated = false;
    resetScalingPoints(state_);
    setDefaults();
    scanner_.searchAfterCommand();
  }

  double frameWidth() const { return state_.p2.x - state_.p1.x; }
  double frameHeight() const { return state_.p2.y - state_.p1.y; }

  void relativeDefaultSize() {
    state_.charWidth = toFloat(0.0075 * frameWidth());
    state_.charHeight = toFloat(0.015 * frameHeight());
  }

  // The line type stays the same within a point list: a solid one takes
  // the short way past the stroke walker (which has nothing on the way
  // while the line type is solid: LT settles it).
  void readPointList() {
    auto coordinate = [this](int axis) { return readScaled(scanner_, axis == 0 ? state_.scaleX : state_.scaleY); };
    auto move = [this](double x, double y) { moveTo(x, y); };
    if (state_.lineType < 0) {
      hpgl::readPointList(scanner_, state_, coordinate, move, [this](double x, double y) { drawSolidLineTo(x, y); });
    } else {
      hpgl::readPointList(scanner_, state_, coordinate, move, [this](double x, double y) { drawLineTo(x, y); });
    }
  }

  // PE: coordinates are user units like PA's. A pen-up pair lifts the pen,
  // which restarts the line pattern as PU does.
  void encodedPolyline() {
    hpgl::readEncodedPolyline(
        scanner_, state_, [this](int axis, double value) { return value * (axis == 0 ? state_.scaleX : state_.scaleY); },
        [this](double x, double y) {
          state_.patternPhase = 0;
          moveTo(x, y);
        },
        [this](double x, double y) { drawLineTo(x, y); }, [this](std::int64_t pen) { selectPen(pen); });
  }

  // The two hooks of the point lists. A move draws nothing, so it does not
  // widen the box: a pen parked at the origin must not add an empty margin.
  // In polygon mode it starts a new subpolygon.
  void moveTo(double x, double y) {
    if (walker_) {
      walker_->strokeEnds();
      walker_->positionSet();
    }
    endStroke(state_, store_, console_);
    if (state_.polygon.recording()) state_.polygon.moveTo({x, y});
    state_.position = {x, y};
    drawSymbol(x, y);
  }
  void drawLineTo(double x, double y) {
    state_.target = {x, y};
    if (state_.lineType >= 0 && walkedApart()) return;
    drawTo(state_, store_, console_);
    drawSymbol(x, y);
  }
  void drawSolidLineTo(double x, double y) {
    state_.target = {x, y};
    drawTo(state_, store_, console_);
    drawSymbol(x, y);
  }

  // A patterned line: true when the walker takes it. Out of line, so that
  // solid lines keep the short way (the walker has nothing on the way
  // while the line type is solid: LT settles it).
  [[gnu::noinline]] bool walkedApart() {
    if (walker_) return walker_->draw();
    const std::size_t rest = inputSize_ - scanner_.offset();
    if ((++patternedLines_ >= walking_.startAfter || rest >= walking_.startAtOnce) && rest >= walking_.restAtLeast) {
      startWalker();
    }
    return false;
  }

  // From here on patterned strokes go to the walker (the line at hand is
  // still drawn directly).
  void startWalker() { walker_ = std::make_unique<StrokeWalker>(state_, store_, console_, walking_); }

  // In symbol mode every point of a point list gets the symbol, centred on
  // it, in the current size; the pen stays on the point. Polygon mode draws
  // nothing, symbols included.
  void drawSymbol(double x, double y) {
    if (state_.symbol == 0 || state_.polygon.recording()) return;
    placeLabelLine(state_, store_, std::string(1, state_.symbol), 0, Point{x, y}, 5);
  }

  // SM: the one character after "SM" is the symbol; ";", a blank or a
  // control character ends symbol mode.
  void symbolMode() {
    char c = scanner_.exhausted() ? ';' : scanner_.readRaw();
    auto code = static_cast<unsigned char>(c);
    bool printable = (code > 32 && code < 127) || code > 160;
    state_.symbol = printable && c != ';' ? c : 0;
    scanner_.searchAfterCommand();
  }

  // A command's last parameter, or 0 when the input ends right after the
  // command (a closing ";" missing at the end of the file).
  double lastParameter() { return scanner_.exhausted() ? 0 : scanner_.readNumber(); }

  // PM0 starts a polygon at the pen, PM1 closes a subpolygon, PM2 closes
  // the polygon and ends polygon mode. A closing edge is drawn by EP only
  // when the pen is down at the close.
  void polygonMode() {
    double mode = lastParameter();
    bool penDown = !state_.penUp;
    if (mode == 0) {
      state_.polygon.start();
    } else if (mode == 1) {
      if (state_.polygon.recording()) state_.polygon.closeSubpolygon(penDown);
    } else if (mode == 2) {
      state_.polygon.finish(penDown);
    }
  }

  // FP: the last polygon filled, by the even-odd rule (FP, FP0) or the
  // non-zero rule (FP1). Ignored in polygon mode.
  void fillPolygon() {
    bool nonZero = lastParameter() == 1;
    if (state_.polygon.recording()) return;
    std::vector<std::vector<Point>> outlines;
    for (const Subpolygon& part : state_.polygon.subpolygons()) outlines.push_back(part.points);
    fillArea(outlines, nonZero, state_, store_, console_);
  }

  // EP: the pen-down edges of the last polygon, with the current line type;
  // the line pattern restarts at every gap. The pen stays where it is.
  void edgePolygon() {
    scanner_.searchAfterCommand();
    if (state_.polygon.recording()) return;
    Point saved = state_.position;
    for (const Subpolygon& part : state_.polygon.subpolygons()) {
      bool joined = false;
      for (std::size_t i = 1; i < part.points.size(); ++i) {
        if (!part.drawn[i]) {
          joined = false;
          continue;
        }
        if (!joined) state_.patternPhase = 0;
        state_.position = part.points[i - 1];
        state_.target = part.points[i];
        drawTo(state_, store_, console_);
        joined = true;
      }
    }
    state_.position = saved;
  }

  // IW x1,y1,x2,y2 (plotter units) clips all that follows to the window;
  // "IW;" ends clipping. An IW with two or three parameters changes nothing.
  void inputWindow() {
    double x1 = scanner_.readNumber();
    if (!scanner_.hasMoreParameters()) {
      state_.window.reset();
      return;
    }
    double y1 = scanner_.readNumber();
    if (!scanner_.hasMoreParameters()) return;
    double x2 = scanner_.readNumber();
    if (!scanner_.hasMoreParameters()) return;
    double y2 = scanner_.readNumber();
    state_.window.set(x1, y1, x2, y2);
  }

  // SI (absolute, centimetres; `absolute`) and SR (percent of the P1-P2
  // frame). With fewer than two parameters both give the relative default
  // size; a height of 0 changes nothing.
  void characterSize(bool absolute) {
    double width = scanner_.readNumber();
    if (!scanner_.hasMoreParameters()) {
      relativeDefaultSize();
      return;
    }
    double height = scanner_.readNumber();
    if (height == 0) return;
    if (absolute) {
      state_.charWidth = toFloat(width / kCentimetresPerPlotterUnit);
      state_.charHeight = toFloat(height / kCentimetresPerPlotterUnit);
    } else {
      state_.charWidth = toFloat(frameWidth() * width / 100);
      state_.charHeight = toFloat(frameHeight() * height / 100);
    }
  }

  // SP: only the one character after the mnemonic counts ('SP12' is pen 1).
  static int penFromCharacter(char c) { return PlotScanner::isDigit(c) ? c - '0' : 0; }

  // SP and PE's pen select: pens beyond the plotter's are ignored.
  void selectPen(std::int64_t selected) {
    if (selected < 1 || selected > kPenCount) return;
    int pen = static_cast<int>(selected);
    if (state_.firstPenPending) {
      // The first pen applies from the start of the plot.
      store_.setPenChange(1, PenChange{1, pen});
      store_.penChangeCount = 1;
      state_.firstPenPending = false;
      return;
    }
    if (pen == store_.penChange(store_.penChangeCount).pen) return;
    // The stroke's dots keep the pen that drew it.
    if (walker_) walker_->strokeEnds();
    endStroke(state_, store_, console_);
    ++store_.penChangeCount;
    if (walker_ && walker_->numberLater(store_.penChangeCount)) {
      store_.setPenChange(store_.penChangeCount, PenChange{0, pen});
    } else {
      store_.setPenChange(store_.penChangeCount, PenChange{state_.nextVector, pen});
    }
    state_.movePending = true;
  }

  void tickLength() {
    double up = scanner_.readNumber();
    state_.tickUp = toFloat(up / 100);
    if (scanner_.hasMoreParameters()) {
      state_.tickDown = toFloat(scanner_.readNumber() / 100);
    } else if (up == 0) {
      state_.tickUp = state_.tickDown = 0.005f;
    }
  }

  // XT (`vertical`) and YT: a solid tick across the position, whatever the
  // line type; the position stays where it was.
  void tick(bool vertical) {
    Point origin = state_.position;
    if (vertical) {
      double h = frameHeight();
      state_.target = {origin.x, origin.y + static_cast<double>(state_.tickUp) * h};
      state_.position.y = origin.y - static_cast<double>(state_.tickDown) * h;
    } else {
      double w = frameWidth();
      state_.target = {origin.x + static_cast<double>(state_.tickUp) * w, origin.y};
      state_.position.x = origin.x - static_cast<double>(state_.tickDown) * w;
    }
    store_.extendBounds(state_.position.x, state_.position.y);
    bool drawn = state_.target.x != state_.position.x || state_.target.y != state_.position.y;
    storeVector(state_, store_, console_);
    // The tick crosses the pen's point: no dot there besides it.
    if (drawn) state_.strokeDots.addPiece(origin, origin);
    state_.position = origin;
    scanner_.searchAfterCommand();
  }

  PlotScanner scanner_;
  std::size_t inputSize_;
  PlotState& state_;
  DrawingStore& store_;
  Console& console_;
  StrokeWalkerSettings walking_;
  long patternedLines_ = 0;
  std::unique_ptr<StrokeWalker> walker_;
};

}  // namespace

void interpretHpgl(std::string_view input, PlotState& state, DrawingStore& store, Console& console) {
  interpretHpgl(input, state, store, console, StrokeWalkerSettings::forThisRun());
}

void interpretHpgl(std::string_view input, PlotState& state, DrawingStore& store, Console& console,
                   const StrokeWalkerSettings& walking) {
  PlotReader(input, state, store, console, walking).run();
}

}  // namespace hpgl::plotpic
