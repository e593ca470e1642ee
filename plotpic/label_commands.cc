// Label commands: see label_commands.h.
#include "plotpic/label_commands.h"

#include <cmath>
#include <utility>

#include "plotpic/arcs.h"
#include "plotpic/label_text.h"

namespace hpgl::plotpic {
namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';

// The direction code of the nearest axis: 10 for angles in (-45, 45], 1 in
// (45, 135], 0 beyond +-135, -1 in (-135, -45]; 10 for the zero vector (and
// for one that is no number).
int directionCode(double run, double rise) {
  if (run > 0 && rise <= run && rise > -run) return 10;
  if (rise > 0 && run < rise && run >= -rise) return 1;
  if (run < 0 && rise < -run && rise >= run) return 0;
  if (rise < 0 && run <= -rise && run > rise) return -1;
  return 10;
}

Point across(Point along) { return {-along.y, along.x}; }

// Removes the leading blanks of a line and stores it; the first blank of a
// line that starts with the label reader's own blank is none of the file.
Point storeLine(PlotState& state, DrawingStore& store, std::string& text, bool readerBlank, Point lineStart) {
  std::size_t blanks = text.find_first_not_of(' ');
  if (blanks == std::string::npos) blanks = text.size();
  std::size_t fileBlanks = readerBlank && blanks > 0 ? blanks - 1 : blanks;
  text.erase(0, blanks);
  return placeLabelLine(state, store, std::move(text), fileBlanks, lineStart, state.labelOrigin);
}

}  // namespace

void resetLabelSettings(PlotState& state) {
  state.direction = 10;
  state.labelRun = {1, 0};
  state.labelAngle = 0;
  state.labelOrigin = 1;
  state.terminatorPrinted = true;
}

Point labelAlong(const PlotState& state) {
  if (state.turnLabels) return state.labelRun;
  switch (state.direction) {
    case 1:
      return {0, 1};
    case 0:
      return {-1, 0};
    case -1:
      return {0, -1};
    default:
      return {1, 0};
  }
}

// A carriage return ends a line and lowers the line start by two character
// heights across the direction; a line feed right after it is dropped, and
// a terminator right after it ends the label with no further line. Any
// other character belongs to the text.
void readLabel(PlotScanner& scanner, PlotState& state, DrawingStore& store) {
  const Point lower = across(labelAlong(state));
  const double lineSpacing = 2.0 * static_cast<double>(state.charHeight);
  Point lineStart = state.position;
  bool readerBlank = true;
  std::string text;
  for (;;) {
    text += scanner.current;
    scanner.readCharacter();
    if (scanner.current == kCarriageReturn) {
      storeLine(state, store, text, readerBlank, lineStart);
      text.clear();
      scanner.readCharacter();
      lineStart = {lineStart.x - lineSpacing * lower.x, lineStart.y - lineSpacing * lower.y};
      if (scanner.current == kLineFeed) {
        scanner.current = ' ';
        readerBlank = true;
      } else if (scanner.current == scanner.labelTerminator) {
        state.position = lineStart;
        return;
      } else {
        readerBlank = false;
      }
      continue;
    }
    if (scanner.current == scanner.labelTerminator) break;
  }
  // Printable terminators other than "!" are part of the text, unless DT
  // said they are not printed.
  if (state.terminatorPrinted && static_cast<unsigned char>(scanner.labelTerminator) > 33) {
    text += scanner.labelTerminator;
  }
  state.position = storeLine(state, store, text, readerBlank, lineStart);
}

Point placeLabelLine(PlotState& state, DrawingStore& store, std::string text, std::size_t fileBlanks,
                     Point lineStart, int origin) {
  const double charWidth = state.charWidth;
  const double charHeight = state.charHeight;
  const double pitch = charWidth * kCharacterPitch;
  const Point u = labelAlong(state);
  const Point n = across(u);
  const double characters = static_cast<double>(characterCount(text));

  // The blanks of the file stay where they were: the text starts after them.
  double along = static_cast<double>(fileBlanks) * pitch;
  double up = 0;
  if (origin != 1) {
    // Left, centre or right (a) and bottom, centre or top (b) of the line
    // as the file has it, leading blanks included.
    int m = origin > 10 ? origin - 10 : origin;
    int a = (m - 1) / 3;
    int b = (m - 1) % 3;
    double lineWidth = charWidth + (static_cast<double>(fileBlanks) + characters - 1.0) * pitch;
    along -= a * lineWidth / 2;
    up -= b * charHeight / 2;
    if (origin > 10) {
      // Half a cell away from the point, except in the centre.
      along += (1 - a) * charWidth / 2;
      up += (1 - b) * charHeight / 2;
    }
  }
  Point start = lineStart;
  if (along != 0 || up != 0) {
    start = {lineStart.x + along * u.x + up * n.x, lineStart.y + along * u.y + up * n.y};
  }

  const Point next{start.x + characters * pitch * u.x, start.y + characters * pitch * u.y};
  // A label starting outside the IW window is not drawn; the pen moves on.
  if (!drawingWindow(state).contains(start.x, start.y)) return next;
  double w = charWidth + (characters - 1.0) * charWidth * kCharacterPitch;
  double h = 2.0 * charHeight;
  store.extendBounds(start.x, start.y);
  store.extendBounds(start.x + w * u.x, start.y + w * u.y);
  store.extendBounds(start.x + h * n.x, start.y + h * n.y);
  store.extendBounds(start.x + w * u.x + h * n.x, start.y + w * u.y + h * n.y);
  store.labels.push_back(LabelEntry{std::move(text), start.x, start.y, static_cast<double>(state.direction),
                                    state.charWidth, state.charHeight, state.labelAngle});
  return next;
}

void labelDirectionCommand(PlotScanner& scanner, PlotState& state) {
  double run = scanner.readNumber();
  double rise = 0;
  if (scanner.hasMoreParameters()) {
    rise = scanner.readNumber();
  } else {
    run = 1;
  }
  state.direction = directionCode(run, rise);
  double angle = std::atan2(rise, run) / kRadiansPerDegree;
  if (std::isnan(angle) || (run == 0 && rise == 0)) angle = 0;
  if (angle <= -180) angle += 360;
  state.labelAngle = angle;
  // Exact along the axes.
  if (rise == 0 && run != 0) {
    state.labelRun = {run > 0 ? 1.0 : -1.0, 0};
  } else if (run == 0 && rise != 0) {
    state.labelRun = {0, rise > 0 ? 1.0 : -1.0};
  } else {
    state.labelRun = {std::cos(angle * kRadiansPerDegree), std::sin(angle * kRadiansPerDegree)};
  }
}

void characterMoveCommand(PlotScanner& scanner, PlotState& state) {
  double spaces = scanner.readNumber();
  if (scanner.hasMoreParameters()) {
    // By character cells: 1.5 widths a space along the labels, two heights
    // a line across them, upwards for positive lines.
    double lines = scanner.readNumber();
    Point u = labelAlong(state);
    Point n = across(u);
    double along = spaces * kCharacterPitch * static_cast<double>(state.charWidth);
    double up = lines * 2.0 * static_cast<double>(state.charHeight);
    state.position = {state.position.x + along * u.x + up * n.x, state.position.y + along * u.y + up * n.y};
  } else {
    double f = state.direction == 10 ? 1 : -1;
    state.position.y += static_cast<double>(state.charHeight) * f * 2;
  }
}

void labelOriginCommand(PlotScanner& scanner, PlotState& state) {
  std::size_t before = scanner.offset();
  double origin = scanner.readNumber();
  // 'LO;' (nothing but the end of the command read) is the default.
  if (scanner.offset() == before + 1 && (scanner.current == ';' || PlotScanner::isCapital(scanner.current))) {
    state.labelOrigin = 1;
    return;
  }
  bool whole = origin == std::floor(origin);
  if (whole && ((origin >= 1 && origin <= 9) || (origin >= 11 && origin <= 19))) {
    state.labelOrigin = static_cast<int>(origin);
  }
}

void labelTerminatorCommand(PlotScanner& scanner, PlotState& state) {
  // The terminator does not pass through `current`.
  scanner.setLabelTerminator(scanner.readRaw());
  state.terminatorPrinted = true;
  if (scanner.exhausted()) return;
  // What follows is the mode after a comma, or the next command: the search
  // goes on from it.
  scanner.readCharacter();
  if (scanner.current == ',') state.terminatorPrinted = scanner.readNumber() != 1;
}

}  // namespace hpgl::plotpic
