// The travel-saving order of /O: the order in which one pen pass draws its
// lines, each either way round, so that the pen travels little with the
// pen up. The lines are first cut into chains (paths through points where
// two lines meet; a closed one may be entered at any of its points). Greedy
// first (from where the pen is, always the nearest chain end not yet drawn,
// found in a grid of the ends), then 2-opt moves that reverse a run of the
// path while they shorten it, within a work budget counted in steps and
// set by the number of lines, and only while the travel they save per
// step still pays; both are counted, never timed, so the same input
// always gives the same order.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "vectrim/dot_table.h"
#include "vectrim/line_table.h"

namespace hpgl::vectrim {

struct PlotPoint {
  double x = 0, y = 0;
  bool operator==(const PlotPoint&) const = default;
};

// One line of the order: drawn from (x2, y2) to (x1, y1) when reversed.
struct OrderedLine {
  int slot;
  bool reversed;
};

inline PlotPoint entryPoint(const LineRecord& line, bool reversed) {
  return reversed ? PlotPoint{static_cast<double>(line.x2), static_cast<double>(line.y2)}
                  : PlotPoint{static_cast<double>(line.x1), static_cast<double>(line.y1)};
}
inline PlotPoint exitPoint(const LineRecord& line, bool reversed) { return entryPoint(line, !reversed); }

// The pen-up travel and the pen lifts of a drawing, in plotter units: the
// distance from where the pen is to where each pen-down run starts, and
// the number of runs.
struct PenTravel {
  PlotPoint at;
  double travel = 0;
  std::int64_t lifts = 0;
  // When set, each move is kept here too: moves made on another thread are
  // then added to the total in the order of the output, as if made here.
  std::vector<double>* moves = nullptr;
  void startRun(PlotPoint from) {
    const double move = std::sqrt((from.x - at.x) * (from.x - at.x) + (from.y - at.y) * (from.y - at.y));
    travel += move;
    ++lifts;
    if (moves != nullptr) moves->push_back(move);
  }
  void add(const std::vector<double>& made, PlotPoint end) {
    for (double move : made) travel += move;
    lifts += static_cast<std::int64_t>(made.size());
    at = end;
  }
};

// The travel of lines 1..count in table order, as read: a line that starts
// where the previous one ended, in the same pen, continues its run. The
// dots follow in the order read, since their places among the lines are
// not kept.
PenTravel tableTravel(const LineTable& table, const DotTable& dots);

// The greedy order of lines 1..count from `start`, improved by 2-opt.
// Without `reversible` every line keeps its direction (a patterned line
// type starts its pattern at the line's start) and the order is greedy
// only.
std::vector<OrderedLine> travelOrder(const LineTable& table, PlotPoint start, bool reversible = true);

// The same in two steps: what does not depend on where the pen is (the
// grid of the line ends and the chains) is planned first, on any thread,
// and the order made from the plan once the pen's place is known. The plan
// keeps nothing of the table.
class TravelPlan {
 public:
  TravelPlan();
  ~TravelPlan();
  TravelPlan(TravelPlan&&) noexcept;
  TravelPlan& operator=(TravelPlan&&) noexcept;

 private:
  struct State;
  std::unique_ptr<State> state_;
  friend TravelPlan planTravel(const LineTable& table, bool reversible, unsigned parts);
  friend PlotPoint orderGreedily(TravelPlan& plan, PlotPoint start);
  friend std::vector<OrderedLine> finishOrder(TravelPlan& plan);
};
// With `parts` above 1, the plan's steps (and the order's lists that do
// not depend on the pen) are cut into that many parts, all but one on
// helper threads; the plan is the same in any number of parts.
TravelPlan planTravel(const LineTable& table, bool reversible = true, unsigned parts = 1);
// Spends the plan.
std::vector<OrderedLine> travelOrder(TravelPlan& plan, PlotPoint start);

// travelOrder(plan, start) in two steps, so that the improvement of one
// order can run on another thread while the next order is begun from where
// this one is likely to end. The greedy step returns where its order ends
// (`start` when there are no lines); the improvement moves that end only
// when it reverses a run reaching the path's last place. finishOrder (the
// improvement, and the order as lines) may run on any thread, one at a
// time, and spends the plan.
PlotPoint orderGreedily(TravelPlan& plan, PlotPoint start);
std::vector<OrderedLine> finishOrder(TravelPlan& plan);

namespace testing {
// The improvement finds its candidates in lists fixed when it starts,
// instead of by the grid's general search. For lines 1..count made ready
// for the improvement as travelOrder does, both searches are run from
// every chain end and from `places` random places around the drawing;
// returns at how many of them the two differ in the ends found (their
// order, distances, chains and places) or in the work counted.
int improvementSearchDifferences(const LineTable& table, int places, unsigned seed);
// The greedy step finds the nearest chain end by the grid's searches. For
// lines 1..count made ready as travelOrder does, returns at how many
// places the greedy order from `start` (before the improvement) differs
// from the one made by looking at every end for each step.
int greedySearchDifferences(const LineTable& table, PlotPoint start, bool reversible);
}  // namespace testing

}  // namespace hpgl::vectrim
