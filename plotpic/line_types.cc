// Line types: see line_types.h.
//
// The pattern walk moves a point w along the segment in steps of pattern
// elements (fractions of one pattern vector v). Pen-down elements become
// dashes, zero-length ones dots, gaps are skipped; when w passes the segment
// end, the phase reached there is kept for the next line. All working
// values are double; only patternPhase is held as a float.
#include "plotpic/line_types.h"

#include <cmath>

#include "common/failure.h"
#include "common/rounding.h"

namespace hpgl::plotpic {
namespace {

// Entries 1..6 (index 0 unused): odd entries pen-down lengths, even ones the
// gaps after them, as fractions of patternLength; -1 marks an unused entry.
constexpr float kUnused = -1.0f;
constexpr float kDashTable[7][7] = {
    {0, 0.00f, 1.00f, kUnused, kUnused, kUnused, kUnused},  // 0: dots at line starts only
    {0, 0.00f, 1.00f, kUnused, kUnused, kUnused, kUnused},  // 1: one dot per pattern
    {0, 0.50f, 0.50f, kUnused, kUnused, kUnused, kUnused},  // 2: dash, gap
    {0, 0.70f, 0.30f, kUnused, kUnused, kUnused, kUnused},  // 3: long dash, short gap
    {0, 0.80f, 0.10f, 0.00f, 0.10f, kUnused, kUnused},      // 4: long dash, dot
    {0, 0.70f, 0.10f, 0.10f, 0.10f, kUnused, kUnused},      // 5: long dash, short dash
    {0, 0.50f, 0.10f, 0.10f, 0.10f, 0.10f, 0.10f},          // 6: long dash, two short dashes
};

// A line more than this many patterns long is drawn solid: walking it would
// take unbounded time for a tiny pattern.
constexpr double kMaxPatternsPerLine = 10000;

void storePhase(PlotState& state, double phase) {
  // A phase that is not finite (only from degenerate pattern vectors) would
  // poison every later line of the polyline.
  state.patternPhase = std::isfinite(phase) ? toFloat(phase) : 0.0f;
}

// The steps of the walk are inlined into one function: the walk object
// then never leaves it, and its working values stay in registers across
// the calls that store the pieces (about a tenth less time per line).
template <typename Store, typename Progress>
class PatternWalk {
 public:
  PatternWalk(PlotState& state, Store& store, Progress& console, double length)
      : state_(state), store_(store), console_(console), row_(kDashTable[state.lineType]) {
    start_ = state.position;
    end_ = state.target;
    d_ = {end_.x - start_.x, end_.y - start_.y};
    d2_ = d_.x * d_.x + d_.y * d_.y;
    double q = static_cast<double>(state.patternLength) / length;
    v_ = {d_.x * q, d_.y * q};
    w_ = state.position;
    lastUsed_ = 6;
    while (lastUsed_ > 1 && row_[lastUsed_] == kUnused) --lastUsed_;
  }

  // Line type 0: one dot at the start of the line, nothing else.
  void dotsAtStart() {
    dot();
    state_.position = end_;
  }

  [[gnu::always_inline]] void run() {
    finishElement();
    if (!more_) return;
    // Whole patterns fit without an end check.
    state_.patternPhase = 0;
    long n = wholePatternsLeft();
    for (long i = 0; i < n; ++i) {
      for (int j = 1; j <= 5; j += 2) {
        if (row_[j] == kUnused) continue;
        advance(row_[j]);
        state_.target = w_;
        if (row_[j] != 0) storePiece();
        advance(row_[j + 1]);
        state_.position = w_;
      }
    }
    // The last part, from phase 0; it ends on the segment end.
    finishElement();
  }

 private:
  // The number of whole patterns between w and the segment end. Most lines
  // are shorter than a pattern: that case needs no square root.
  long wholePatternsLeft() const {
    double dx = end_.x - w_.x, dy = end_.y - w_.y;
    double d2 = dx * dx + dy * dy;
    double pattern = state_.patternLength;
    if (d2 < 0.98 * pattern * pattern) return 0;
    double patterns = std::sqrt(d2) / pattern;
    return patterns >= 1 ? static_cast<long>(patterns) : 0;  // at most kMaxPatternsPerLine + 1
  }

  // A piece cut with no length (a dash that starts on the segment end, a dot
  // of a pattern of length 0) goes to storeVector all the same, which counts
  // it among the zero-length lines.
  void storePiece() { storeVector(state_, store_, console_); }

  // A line 1 % of a pattern long, centred on w, along the segment.
  void dot() {
    const Point saved = state_.position;
    const Point from{w_.x - 0.005 * v_.x, w_.y - 0.005 * v_.y};
    const Point to{w_.x + 0.005 * v_.x, w_.y + 0.005 * v_.y};
    if (!state_.window.active || drawingWindow(state_).contains(from.x, from.y)) store_.extendBounds(from.x, from.y);
    state_.position = from;
    state_.target = to;
    storePiece();
    // It covers its centre: no second dot there.
    if (to.x != from.x || to.y != from.y) state_.strokeDots.addPiece(w_, w_);
    state_.position = saved;
  }

  [[gnu::always_inline]] void advance(double f) {
    if (f == 0) {
      dot();
    } else {
      w_.x += f * v_.x;
      w_.y += f * v_.y;
    }
  }

  // After element j: when w has passed the end, keep the phase reached at
  // the end and put w on it.
  [[gnu::always_inline]] void endCheck(int j) {
    double wx = w_.x - start_.x, wy = w_.y - start_.y;
    if (!(wx * wx + wy * wy > d2_)) return;
    more_ = false;
    double phase = 0;
    for (int i = 1; i <= j; ++i) phase += row_[i];
    storePhase(state_, phase);
    double overshoot;
    if (w_.y == end_.y) {
      overshoot = (w_.x - end_.x) / v_.x;
    } else if (w_.x == end_.x) {
      overshoot = (w_.y - end_.y) / v_.y;
    } else {
      overshoot = ((w_.x - end_.x) / v_.x + (w_.y - end_.y) / v_.y) / 2;
    }
    storePhase(state_, static_cast<double>(state_.patternPhase) - overshoot);
    w_ = end_;
  }

  // Completes the pattern element in which patternPhase lies and the
  // elements after it up to the end of the pattern (or of the segment).
  [[gnu::always_inline]] void finishElement() {
    double phase = state_.patternPhase;
    double acc = row_[1];
    int j = 1;
    // The search stops at the last used entry even if rounding put the
    // phase beyond the pattern's total.
    while (phase > acc && j < lastUsed_) {
      ++j;
      acc += row_[j];
    }
    double rest = acc - phase;
    for (;;) {
      advance(rest);
      endCheck(j);
      if (j % 2 == 1) {
        state_.target = w_;
        if (rest != 0) storePiece();
        if (!more_) return;
        ++j;
        advance(row_[j]);
        endCheck(j);
      }
      ++j;
      state_.position = w_;
      if (!more_ || j > 6) return;
      rest = row_[j];
      if (rest == kUnused) return;
    }
  }

  PlotState& state_;
  Store& store_;
  Progress& console_;
  const float* row_;
  int lastUsed_;
  Point start_, end_, d_, v_, w_;
  double d2_;
  bool more_ = true;
};

}  // namespace

bool patternPenDown(const PlotState& state) {
  if (state.lineType < 0 || state.lineType > 6 || state.lineType == 0) return true;
  const float* row = kDashTable[state.lineType];
  double phase = state.patternPhase;
  double acc = row[1];
  int j = 1;
  while (phase > acc && j < 6 && row[j + 1] != kUnused) {
    ++j;
    acc += row[j];
  }
  return j % 2 == 1;
}

void lineTypeCommand(PlotScanner& scanner, PlotState& state) {
  char c = scanner.readCharacter();
  int t = PlotScanner::isDigit(c) ? c - '0' : 0;
  if (t > 0 && t < 7) {
    state.lineType = t;
  } else {
    state.lineType = c == '0' ? 0 : -1;
  }
  // A capital letter is the next command, written directly after LT.
  if (!PlotScanner::isCapital(c)) {
    scanner.readCharacter();
    if (scanner.hasMoreParameters()) {
      double length = scanner.readNumber();
      if (length > 0 && length < 128) {
        state.patternLength = toFloat(frameDiagonal(state) * length / 100);
      } else if (length == 0) {
        state.patternLength = toFloat(0.04 * frameDiagonal(state));
      }
    }
  }
  state.patternPhase = 0;
}

template <typename Store, typename Progress>
void drawEdgeOrPattern(PlotState& state, Store& store, Progress& console) {
  if (state.polygon.recording()) {
    // Polygon mode: an edge of the polygon, drawn later by EP or filled by FP.
    state.polygon.lineTo(state.position, state.target, true);
    state.position = state.target;
    return;
  }
  if (state.lineType < 0 || state.lineType > 6) {
    storeVector(state, store, console);
    return;
  }
  double dx = state.target.x - state.position.x;
  double dy = state.target.y - state.position.y;
  // The length is held as a float; the walk itself runs in double.
  double length = toFloat(std::sqrt(dx * dx + dy * dy));
  if (length == 0) {
    // A line of no length is a dot where the pattern has the pen down; in a
    // gap it only counts as a line of length zero.
    bool zero = state.target.x == state.position.x && state.target.y == state.position.y;
    if (zero && !patternPenDown(state)) {
      ++state.zeroLengthCount;
      return;
    }
    storeVector(state, store, console);
    return;
  }
  // A pattern of length 0 never reaches the end of the line.
  if (state.lineType > 0 && state.patternLength == 0) raiseFailure(failure::kDivisionByZero);
  // (The quotient is only needed when the line is near the limit.)
  double pattern = state.patternLength;
  bool tooManyPatterns = !(length <= 0.99 * kMaxPatternsPerLine * pattern) && !(length / pattern <= kMaxPatternsPerLine);
  if (!std::isfinite(length) || !std::isfinite(pattern) || (state.lineType > 0 && tooManyPatterns)) {
    storeVector(state, store, console);
    state.patternPhase = 0;
    return;
  }
  PatternWalk<Store, Progress> walk(state, store, console, length);
  if (state.lineType == 0) {
    walk.dotsAtStart();
  } else {
    walk.run();
  }
}

template void drawEdgeOrPattern(PlotState&, DrawingStore&, Console&);
template void drawEdgeOrPattern(PlotState&, PieceStore&, NoProgress&);

}  // namespace hpgl::plotpic
