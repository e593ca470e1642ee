// The per-pen passes: see pen_passes.h.
#include "vectrim/pen_passes.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <limits>
#include <string>
#include <vector>

#include "common/failure.h"
#include "common/platform.h"
#include "hpgl/plotter.h"
#include "vectrim/collinear_join.h"
#include "vectrim/helper_threads.h"
#include "vectrim/line_facts.h"
#include "vectrim/vector_writer.h"

namespace hpgl::vectrim {
namespace {

constexpr int kPens = kPenCount;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// The pen with the fewest lines, ties to the lower number; 0 when no pen
// has a line or a dot left. A pen with dots only has 0 lines.
int selectPen(const LineTable& table, const std::array<bool, kPens + 1>& dotsLeft) {
  // Starts above any count, so that a pen of a billion lines is selected too.
  std::int64_t fewest = std::numeric_limits<std::int64_t>::max();
  int selected = 0;
  for (int p = 1; p <= kPens; ++p) {
    std::int64_t lines = table.penCounters[at(p)];
    if ((lines >= 1 || dotsLeft[at(p)]) && lines < fewest) {
      fewest = lines;
      selected = p;
    }
  }
  return selected;
}

// Moves the lines 1..remaining that `belongs` to slots 1..m, keeping their
// relative order.
template <typename Belongs>
void gather(LineTable& table, int remaining, Belongs&& belongs) {
  int first = 1;
  while (first <= remaining && !belongs(table[first])) ++first;
  if (first > remaining) return;
  table.swapLines(1, first);
  int nextSlot = 2;
  for (int k = 2; k <= remaining; ++k) {
    if (belongs(table[k])) {
      table.swapLines(k, nextSlot);
      ++nextSlot;
    }
  }
}

// Moves slots 1..m behind the other lines of 1..remaining, which take
// slots 1..remaining - m.
void retire(LineTable& table, int m, int remaining) {
  for (int k = 1; k <= m; ++k) table.swapLines(k, remaining - k + 1);
}

// What the calling thread does of a group's joining before the lines are
// joined: the gradient sort, since every sort of the run draws from one
// random generator in turn. `factsKnown`: whether `facts` held the lines'
// gradients and end-point numbers (the sort takes the gradients).
struct Prepared {
  GradientEntries sorted;
  bool factsKnown = false;
  // The threads that the group's gradients and its fast joining may use:
  // more than one for a large pass while no helper is working.
  unsigned parts = 1;
};

// Prints the joining's texts up to its runs and sorts lines 1..count for
// the fast joining. `facts`, when known, hold the gradients and end-point
// numbers of lines 1..count.
Prepared prepareJoin(const LineTable& table, const OptimizerOptions& options, SortState& sortState,
                     Console& console, LineFacts& facts, unsigned parts) {
  Prepared prepared;
  prepared.parts = parts;
  prepared.factsKnown = facts.known();
  const int n = table.count;
  if (options.fastJoining) {
    // The gradients go straight beside their slots: the sort and the
    // joining read them in gradient order, and no separate gradient or
    // order list is needed.
    auto gradient = [&](int k) { return facts.known() ? facts.gradient[at(k)] : table.gradient(k); };
    prepared.sorted = GradientEntries(at(n) + 1);
    inParts(1, n, parts, [&](unsigned, int from, int to) {
      for (int k = from; k <= to; ++k) prepared.sorted[at(k)] = GradientEntry{gradient(k), k};
    });
    std::vector<float>().swap(facts.gradient);
    console.lineBreak();
    console.text("Sorting");
    sortState.callCounter = 0;
    sortByGradient(prepared.sorted, 1, n, sortState, console);
  }
  console.lineBreak();
  console.line("Connecting Lines");
  return prepared;
}

// Joins lines 1..count as prepared (or says it does not with /N); returns
// the number connected.
int joinPrepared(LineTable& table, Prepared& prepared, const OptimizerOptions& options, Console& console,
                 LineFacts& facts) {
  if (options.noJoining) {
    console.line(" --- no action");
    return 0;
  }
  const LineFacts* known = prepared.factsKnown ? &facts : nullptr;
  if (options.fastJoining)
    return fastJoin(table, prepared.sorted, options.angleThreshold, console, nullptr, known, prepared.parts);
  std::vector<float> gradientList;
  if (facts.known()) {
    gradientList = std::move(facts.gradient);
  } else {
    gradientList.assign(at(table.count) + 1, 0.0f);
    inParts(1, table.count, prepared.parts, [&](unsigned, int from, int to) {
      for (int k = from; k <= to; ++k) gradientList[at(k)] = table.gradient(k);
    });
  }
  return slowJoin(table, gradientList, options.angleThreshold, console, known);
}

void announceWriting(Console& console) {
  // The joining's tables are done with: what the heap keeps of them goes
  // back, so that the writer's memory does not come on top of it.
  releaseFreeMemory();
  console.lineBreak();
  console.line("Writing output");
}

// The rest of a group's pass after prepareJoin, but for /O: joins lines
// 1..count and writes them after `heading` to `output`; the console line
// that ends the writing goes to `after`. Returns the number connected.
int joinAndWrite(LineTable& table, Prepared& prepared, const OptimizerOptions& options, LineFacts& facts,
                 const std::vector<std::string>& heading, const OutputTarget& output, Console& console,
                 Console& after) {
  const int connected = joinPrepared(table, prepared, options, console, facts);
  facts.forget();
  announceWriting(console);
  writeLines(table, heading, options.chainOutput, output, after);
  return connected;
}

// /O: lines 1..count of a group of one line type with the pass's dots of
// that type, and the plan of their travel-saving order; patterned types
// keep their lines' directions and runs. Made on any thread; the order is
// made from where the pen is when the group is written.
struct OrderedGroup {
  // Dots go into the order as lines of length zero, in a table of their
  // own with the group's lines; without dots the group's table is used.
  std::unique_ptr<LineTable> items;
  const LineTable* lines = nullptr;
  bool solid = true;
  TravelPlan plan;
};

// /O with helpers: a group's order begun from where the pen is expected to
// be (the greedy step, on the main thread); the rest of the order, and for
// a large solid group its text, on a helper.
struct OrderAhead {
  PlotPoint from;
  // Where the pen ends: as the greedy step left it while `job` runs.
  PlotPoint end;
  TravelPlan plan;
  std::vector<OrderedLine> order;
  std::optional<std::size_t> job;
  // What the job wrote of the group (its heading and lines), its moves and
  // where it left the pen.
  bool written = false;
  std::string bytes;
  std::vector<double> moves;
  PlotPoint at;
  // Set when the pen turns out to start elsewhere: the job, if no thread
  // has begun it yet, is not worth running.
  std::atomic<bool> abandoned{false};
};

// A group handed on with /O: made ready by its helper, ordered by the main
// thread (and helpers) and written in turn.
struct HeldOrderedGroup {
  OrderedGroup group;
  std::vector<std::string> heading;
  // Set by the helper once the group and its plan are made.
  bool ready = false;
  bool planUsed = false;
  std::shared_ptr<OrderAhead> ahead;
};

OrderedGroup prepareOrderedGroup(const LineTable& table, const std::vector<DotRecord>& passDots, std::int32_t type,
                                 unsigned parts = 1) {
  OrderedGroup group;
  group.solid = type == LineTypes::kSolid;
  group.lines = &table;
  bool anyDots = false;
  for (const DotRecord& dot : passDots) anyDots = anyDots || dot.lineType == type;
  if (anyDots) {
    group.items = std::make_unique<LineTable>();
    LineTable& items = *group.items;
    for (int k = 1; k <= table.count; ++k) {
      const LineRecord& r = table[k];
      items.store(r.x1, r.y1, r.x2, r.y2, r.pen, r.lineType);
    }
    for (const DotRecord& dot : passDots) {
      if (dot.lineType == type) items.store(dot.x, dot.y, dot.x, dot.y, dot.pen, dot.lineType);
    }
    items.count -= 1;
    group.lines = &items;
  }
  group.plan = planTravel(*group.lines, group.solid, parts);
  return group;
}

// /O: the group in its order from where the pen is, after `heading`.
void writeOrderedGroup(OrderedGroup& group, const std::vector<std::string>& heading, const OutputTarget& output,
                       PenTravel& travel, Console& console) {
  writeOrderedLines(*group.lines, heading, travelOrder(group.plan, travel.at), group.solid, output, travel, console);
}

// /O: a held group in its order, after its heading, from where the pen is.
void writeHeldOrderedGroup(HeldOrderedGroup& held, const OutputTarget& output, PenTravel& travel, Console& console) {
  OrderAhead& ahead = *held.ahead;
  if (!ahead.written) {
    writeOrderedLines(*held.group.lines, held.heading, ahead.order, held.group.solid, output, travel, console);
    return;
  }
  OutputFile out;
  output.open(out, OutputFile::Mode::kAppend);
  out.write(ahead.bytes);
  out.close();
  travel.add(ahead.moves, ahead.at);
  console.lineBreak();
}

// /O: the pass's dots of the line types that had no lines, type by type,
// each after its LT when the output draws another type, each in a
// travel-saving order.
void writeOrderedDots(LineTable& table, const std::vector<DotRecord>& passDots,
                      const std::vector<std::int32_t>& typesDone, std::vector<std::string> heading,
                      const OutputTarget& output, PenTravel& travel) {
  std::vector<std::int32_t> types;
  for (const DotRecord& dot : passDots) {
    if (std::find(typesDone.begin(), typesDone.end(), dot.lineType) == typesDone.end() &&
        std::find(types.begin(), types.end(), dot.lineType) == types.end())
      types.push_back(dot.lineType);
  }
  std::sort(types.begin(), types.end());
  for (std::int32_t type : types) {
    LineTable items;
    for (const DotRecord& dot : passDots) {
      if (dot.lineType == type) items.store(dot.x, dot.y, dot.x, dot.y, dot.pen, dot.lineType);
    }
    items.count -= 1;
    if (type != table.lineTypes.inOutput) {
      heading.push_back(table.lineTypes.command(type));
      table.lineTypes.inOutput = type;
    }
    OutputFile out;
    output.open(out, OutputFile::Mode::kAppend);
    for (const std::string& line : heading) out.writeLine(line);
    writeOrderedLines(items, travelOrder(items, travel.at, true), out, travel, true);
    out.close();
    heading.clear();
  }
}

// The pass's console text and output while helper threads join and write
// groups ahead of the calling thread: held in pieces, each its console text
// up to its output, the output's bytes and the text after them, and shown
// and written by the calling thread in the pass's order. The calling thread
// goes on with the next groups' gathering and sorting meanwhile.
//
// A group handed on leaves markers in its slots of the table (pen 0, which
// no line has; its piece and its slot in the group's own table): the
// gathering and retiring move them as they would move the lines, and once
// the pen is retired its slots stay where they are, so that the joined
// lines then go where the markers ended up. The table comes out as it would
// without helpers.
class HeldPass {
 public:
  // `travel`: with /O, where the pen is as the pieces are written.
  HeldPass(LineTable& table, const PassThreads& threads, const OutputTarget& output, Console& console,
           PenTravel* travel)
      : table_(table), threads_(threads), helpers_(threads.helpers), output_(output), console_(console),
        travel_(travel) {
    open();
  }

  // The console of the text now being made.
  Console& text() { return pieces_.back().text; }
  Console& after() { return pieces_.back().after; }
  // The current piece's output.
  OutputTarget output() { return OutputTarget{"", &pieces_.back().bytes}; }
  // Text from now on goes after the current piece's output.
  void close() { open(); }

  // What a helper does with a group's own lines, holding its text and
  // output in the piece: joins them as prepared and writes them, or only
  // joins them when the main thread writes them (/O).
  using Job = std::function<int(LineTable& lines, Console& text, const OutputTarget& output, Console& after)>;
  // What the main thread does when it reaches the piece, after the
  // piece's text: writes to the output and console themselves.
  using OnMain = std::function<void()>;

  // Lines 1..count of the table go to a helper for `job` (which returns the
  // number of lines it connected); then the next piece begins.
  void handOn(Job job, OnMain onMain = nullptr) {
    Piece& piece = pieces_.back();
    const std::uint32_t number = static_cast<std::uint32_t>(firstPiece_ + pieces_.size() - 1);
    piece.lines = std::make_unique<LineTable>();
    LineTable& lines = *piece.lines;
    for (int k = 1; k <= table_.count; ++k) {
      LineRecord& r = table_[k];
      lines.store(r.x1, r.y1, r.x2, r.y2, r.pen, r.lineType);
      r = LineRecord{std::bit_cast<float>(number), 0, 0, 0, kMarkerPen, k};
    }
    lines.count -= 1;
    piece.linesHandedOn = lines.count;
    piece.onMain = std::move(onMain);
    piece.job = helpers_.add([&piece, job = std::move(job)] {
      piece.connected = job(*piece.lines, piece.text, OutputTarget{"", &piece.bytes}, piece.after);
    });
    handedOn_ = true;
    open();
  }
  // The current piece is written by the main thread when it reaches it;
  // then the next piece begins.
  void onMain(OnMain step) {
    pieces_.back().onMain = std::move(step);
    open();
  }
  // /O: as handOn, for a group that the job makes ready and that the main
  // thread orders when it reaches the piece (from where the pen is then)
  // and writes with `write`.
  void handOnOrdered(Job job, std::shared_ptr<HeldOrderedGroup> group, OnMain write) {
    pieces_.back().ordered = std::move(group);
    handOn(std::move(job), std::move(write));
  }
  // Whether the last group went to a helper.
  bool lastHandedOn() const { return handedOn_; }
  void groupDone() { handedOn_ = false; }

  // Slots from..to of the table hold the lines of a retired pen for good:
  // the pieces made so far are shown and written, and their lines put
  // back, once their helpers are done (at once when `wait`).
  void penRetired(int from, int to) { regions_.push_back(Region{from, to, firstPiece_ + pieces_.size() - 1}); }
  // With `moreToHandOn`, /O begins at most one more order here: the
  // greedy steps go one after the other on this thread, and between them
  // it sorts the next groups, so that the helpers have them early.
  void writeDone(bool moreToHandOn = false) {
    newOrdersAtMost_ = moreToHandOn ? 1 : kAnyNumber;
    write(false);
    newOrdersAtMost_ = kAnyNumber;
  }
  // Shows and writes retired pens' pieces, waiting for their helpers, while
  // `most` or more handed-on groups of `fewLines` lines or more together are
  // not yet shown: /O plans wait for the main thread, and each holds its
  // grid, so that without a bound every pen's plan would be alive at once.
  void makeRoom(std::size_t most, int fewLines) {
    auto full = [&] {
      std::size_t count = 0;
      std::int64_t lines = 0;
      for (const Piece& piece : pieces_) {
        if (!piece.job) continue;
        ++count;
        lines += piece.linesHandedOn;
      }
      return count >= most && lines >= fewLines;
    };
    while (full() && !regions_.empty() && !failed_) writeRegion(true);
  }
  // Every piece shown and written, in order. Returns the number of lines
  // the helpers connected.
  int finish() {
    write(true);
    // The pieces themselves stay until the helpers are gone: after a
    // failure some may still be working on theirs.
    for (Piece& piece : pieces_) show(piece);
    return connected_;
  }
  // The lines of the last group handed on that are left after its joining.
  int lastCount() const { return lastCount_; }

 private:
  static constexpr std::int16_t kMarkerPen = 0;
  struct Piece {
    std::string before, bytes, afterText;
    Console text{&before};
    Console after{&afterText};
    std::unique_ptr<LineTable> lines;
    std::optional<std::size_t> job;
    OnMain onMain;
    std::shared_ptr<HeldOrderedGroup> ordered;
    // Kept apart from `lines`, which the helper changes.
    int linesHandedOn = 0;
    int connected = 0;
  };
  // A retired pen's slots, and the end of its pieces.
  struct Region {
    int from, to;
    std::size_t endPiece;
  };

  void open() { pieces_.emplace_back(); }

  bool ready(Piece& piece) { return !piece.job || helpers_.done(*piece.job); }
  bool orderPending(const Piece& piece) {
    if (!piece.ordered) return false;
    if (!piece.ordered->ahead) return true;
    const std::optional<std::size_t>& job = piece.ordered->ahead->job;
    return job && !helpers_.done(*job);
  }

  // /O: the group's order begun from `from`, unless it is already: the
  // greedy step here, the rest on a helper for a large solid group.
  // Whether it was begun now.
  bool beginOrder(const std::shared_ptr<HeldOrderedGroup>& group, PlotPoint from) {
    HeldOrderedGroup& held = *group;
    if (held.ahead) {
      if (held.ahead->from == from) return false;
      // The job reads the group's lines: it ends before they may go.
      held.ahead->abandoned = true;
      if (held.ahead->job) {
        try {
          helpers_.finish(*held.ahead->job);
        } catch (...) {
        }
      }
    }
    auto ahead = std::make_shared<OrderAhead>();
    ahead->from = from;
    const OrderedGroup& lines = held.group;
    // The greedy step spends the plan: begun again, the order needs it
    // made again.
    ahead->plan = held.planUsed ? planTravel(*lines.lines, lines.solid) : std::move(held.group.plan);
    held.planUsed = true;
    held.ahead.reset();
    ahead->end = orderGreedily(ahead->plan, from);
    if (lines.solid && lines.lines->count >= threads_.leastLinesImprovedAside) {
      // The rest of the order, and its text, on a helper.
      ahead->job = helpers_.add([ahead, group] {
        if (ahead->abandoned.load()) return;
        ahead->order = finishOrder(ahead->plan);
        PenTravel travel{ahead->from, 0, 0, &ahead->moves};
        OutputFile out;
        out.openMemory(&ahead->bytes);
        for (const std::string& line : group->heading) out.writeLine(line);
        writeOrderedLines(*group->group.lines, ahead->order, out, travel, true);
        out.close();
        std::vector<OrderedLine>().swap(ahead->order);
        ahead->at = travel.at;
        ahead->written = true;
      });
    } else {
      ahead->order = finishOrder(ahead->plan);
      if (!ahead->order.empty()) {
        const OrderedLine& last = ahead->order.back();
        ahead->end = exitPoint((*lines.lines)[last.slot], last.reversed);
      }
    }
    held.ahead = std::move(ahead);
    return true;
  }

  // /O: the orders of the groups not yet written whose plans are made are
  // begun in pass order, each from where the group before it is expected
  // to leave the pen (the first from where the pen is), up to a group not
  // yet planned or to dots, which are ordered as they are written, or to
  // `newAtMost` orders begun. A failure here is left to the group's own
  // turn.
  void orderAhead(int newAtMost = kAnyNumber) {
    if (travel_ == nullptr || failed_) return;
    PlotPoint at = travel_->at;
    int begun = 0;
    for (Piece& piece : pieces_) {
      if (!piece.ordered) {
        if (piece.onMain) return;
        continue;
      }
      HeldOrderedGroup& held = *piece.ordered;
      if ((piece.job && !helpers_.done(*piece.job)) || !held.ready) return;
      if (begun == newAtMost) return;
      try {
        begun += beginOrder(piece.ordered, at);
      } catch (...) {
        return;
      }
      at = held.ahead->end;
      if (threads_.guessWrong) at.x += 1;
    }
  }

  // /O: the piece's group in its order from where the pen is; meanwhile
  // the orders of the groups after it are begun.
  void order(Piece& piece) {
    HeldOrderedGroup& held = *piece.ordered;
    const PlotPoint from = travel_->at;
    if (threads_.ordersAhead != nullptr && held.ahead) {
      if (held.ahead->from == from)
        ++threads_.ordersAhead->kept;
      else
        ++threads_.ordersAhead->begunAgain;
    }
    beginOrder(piece.ordered, from);
    orderAhead();
    OrderAhead& ahead = *held.ahead;
    if (ahead.job) {
      const std::size_t job = *ahead.job;
      ahead.job.reset();
      helpers_.finish(job);
    }
  }

  // Shows and writes the pieces of the retired pens whose helpers are done,
  // or of all retired pens when `wait`.
  void write(bool wait) {
    while (!regions_.empty() && !failed_) {
      if (!writeRegion(wait)) return;
    }
  }
  // The first retired pen's pieces, if their helpers are done or `wait`;
  // whether they were shown. /O orders begun meanwhile go on on helpers.
  bool writeRegion(bool wait) {
    const Region region = regions_.front();
    const std::size_t end = region.endPiece - firstPiece_;
    if (!wait) {
      for (std::size_t k = 0; k < end; ++k)
        if (!ready(pieces_[k])) return false;
      orderAhead(newOrdersAtMost_);
      for (std::size_t k = 0; k < end; ++k)
        if (orderPending(pieces_[k])) return false;
    }
    for (std::size_t k = 0; k < end; ++k) show(pieces_[k]);
    for (int s = region.from; s <= region.to; ++s) {
      LineRecord& r = table_[s];
      if (r.pen == kMarkerPen) r = (*pieces_[std::bit_cast<std::uint32_t>(r.x1) - firstPiece_].lines)[r.lineType];
    }
    for (std::size_t k = 0; k < end; ++k) pieces_.pop_front();
    firstPiece_ += end;
    regions_.pop_front();
    return true;
  }

  // The piece's text and output, after its helper is done. After a
  // failure nothing more is shown: the run ends there.
  void show(Piece& piece) {
    if (failed_) return;
    try {
      if (piece.job) {
        const std::size_t job = *piece.job;
        piece.job.reset();
        try {
          helpers_.finish(job);
        } catch (...) {
          console_.text(piece.before);
          throw;
        }
        connected_ += piece.connected;
        lastCount_ = piece.lines->count;
      }
      if (!piece.before.empty()) console_.text(piece.before);
      if (piece.ordered) order(piece);
      if (piece.onMain) piece.onMain();
      if (!piece.bytes.empty()) {
        OutputFile out;
        output_.open(out, OutputFile::Mode::kAppend);
        out.write(piece.bytes);
        out.close();
      }
      if (!piece.afterText.empty()) console_.text(piece.afterText);
    } catch (...) {
      failed_ = true;
      throw;
    }
    std::string().swap(piece.before);
    std::string().swap(piece.bytes);
    std::string().swap(piece.afterText);
    piece.onMain = nullptr;
    piece.ordered.reset();
  }

  LineTable& table_;
  const PassThreads& threads_;
  std::deque<Piece> pieces_;
  std::size_t firstPiece_ = 0;
  std::deque<Region> regions_;
  // After the pieces, so that it is gone, its jobs ended, before them.
  HelperThreads helpers_;
  const OutputTarget& output_;
  Console& console_;
  PenTravel* travel_;
  int connected_ = 0;
  int lastCount_ = 0;
  bool handedOn_ = false;
  bool failed_ = false;
  static constexpr int kAnyNumber = std::numeric_limits<int>::max();
  int newOrdersAtMost_ = kAnyNumber;
};

// Whether writeOrderedDots has dots to write: dots of types that had no
// lines.
bool anyDotsLeft(const std::vector<DotRecord>& passDots, const std::vector<std::int32_t>& typesDone) {
  return std::any_of(passDots.begin(), passDots.end(), [&](const DotRecord& dot) {
    return std::find(typesDone.begin(), typesDone.end(), dot.lineType) == typesDone.end();
  });
}

// The line type in output after writeOrderedDots from `inOutput`: the
// highest type of the dots whose types had no lines, if there are such.
std::int32_t typeAfterOrderedDots(const std::vector<DotRecord>& passDots, const std::vector<std::int32_t>& typesDone,
                                  std::int32_t inOutput) {
  bool any = false;
  std::int32_t highest = inOutput;
  for (const DotRecord& dot : passDots) {
    if (std::find(typesDone.begin(), typesDone.end(), dot.lineType) != typesDone.end()) continue;
    highest = any ? std::max(highest, dot.lineType) : dot.lineType;
    any = true;
  }
  return highest;
}

}  // namespace

PassThreads PassThreads::ofThisMachine() {
  PassThreads threads;
  threads.helpers = helperThreadsOfThisRun();
  return threads;
}

int runPenPasses(LineTable& table, const DotTable& dots, int announcedPens, const OptimizerOptions& options,
                 SortState& sortState, const OutputTarget& output, PenTravel& travel, Console& console,
                 LineFacts* factsOfSlots) {
  return runPenPasses(table, dots, announcedPens, options, sortState, output, travel, console, factsOfSlots,
                      PassThreads::ofThisMachine());
}

// /O: groups planned ahead of the ordering are bounded in number only when
// they hold this many lines together (a plan takes some 250 bytes a line).
constexpr int kFewLinesPlannedAhead = 1 << 15;

int runPenPasses(LineTable& table, const DotTable& dots, int announcedPens, const OptimizerOptions& options,
                 SortState& sortState, const OutputTarget& output, PenTravel& travel, Console& console,
                 LineFacts* factsOfSlots, const PassThreads& threads) {
  const bool perPen = announcedPens >= 2;
  // The facts hold for the slots as they stand: only a single pass over
  // one line type, whose lines nothing gathers, can use them.
  LineFacts facts;
  if (factsOfSlots != nullptr && !perPen) facts = std::move(*factsOfSlots);
  if (perPen) {
    for (int k = 1; k <= table.count; ++k) ++table.penCounters[at(table[k].pen)];
    for (int p = 1; p <= kPens; ++p) {
      if (table.penCounters[at(p)] >= 1) {
        console.text(" Pen");
        console.number(p);
        console.text(":");
        console.number(table.penCounters[at(p)]);
        console.line("lines");
      }
    }
  }

  // Helpers join and write the pens' groups while this thread sorts the
  // next ones; with /O they join and plan them, and this thread orders and
  // writes them in turn, each from where the last one ended (the
  // improvement of each order goes back to a helper).
  // A single pass has groups to share only when its lines are of several
  // line types.
  bool severalTypes = false;
  for (int k = 2; k <= table.count && !perPen && !severalTypes; ++k) severalTypes = table[k].lineType != table[1].lineType;
  const int leastLines = options.noJoining ? threads.leastLinesWritingOnly : threads.leastLines;
  std::optional<HeldPass> held;
  if ((perPen || severalTypes) && threads.helpers > 0 && table.count >= leastLines)
    held.emplace(table, threads, output, console, options.travelOrder ? &travel : nullptr);
  auto text = [&]() -> Console& { return held ? held->text() : console; };

  std::array<bool, kPens + 1> dotsLeft{};
  for (const DotRecord& dot : dots.all()) dotsLeft[at(dot.pen)] = true;

  int connected = 0;
  int remaining = table.count;
  try {
    for (int pass = 1; pass <= kPens; ++pass) {
      if (remaining < 1) remaining = 1;
      table.resize(remaining);
      int pen = 1;
      int passLines = table.count;
      if (perPen) {
        pen = selectPen(table, dotsLeft);
        if (pen == 0) break;
        passLines = static_cast<int>(table.penCounters[at(pen)]);
        gather(table, remaining, [pen](const LineRecord& r) { return r.pen == pen; });
        table.count = passLines;
        text().text(" Optimizing Pen");
        text().number(pen);
      }

      // The pass's lines, one line type after the other: solid first, then
      // in the order the types first appeared. Each group is joined and
      // written on its own, after its LT when the output draws another type.
      int left = table.count;
      std::vector<std::string> heading = {penSelection(pen)};
      const auto passDots = std::make_shared<const std::vector<DotRecord>>(perPen ? dots.ofPen(pen) : dots.all());
      // /O: the dots of each line type are ordered with its lines; the types
      // of dots without lines follow.
      std::vector<std::int32_t> dotTypesDone;
      do {
        std::int32_t type = left > 0 ? table[1].lineType : LineTypes::kSolid;
        bool mixed = false;
        for (int k = 2; k <= left; ++k) {
          mixed = mixed || table[k].lineType != type;
          type = std::min(type, table[k].lineType);
        }
        int groupLines = left;
        if (mixed) {
          facts.forget();
          gather(table, left, [type](const LineRecord& r) { return r.lineType == type; });
          groupLines = 0;
          while (groupLines < left && table[groupLines + 1].lineType == type) ++groupLines;
        }
        table.count = groupLines;
        if (heading.empty()) text().line(" Line type " + table.lineTypes.command(type));
        if (groupLines > 0 && type != table.lineTypes.inOutput) {
          heading.push_back(table.lineTypes.command(type));
          table.lineTypes.inOutput = type;
        }

        // Without helpers at work, a large group's gradients and joining go
        // in parts.
        const unsigned parts = !held && groupLines >= kLeastLinesInParts ? threads.helpers + 1 : 1;
        Prepared prepared;
        prepared.parts = parts;
        if (!options.noJoining) prepared = prepareJoin(table, options, sortState, text(), facts, parts);
        if (!held) {
          if (options.travelOrder) {
            connected += joinPrepared(table, prepared, options, console, facts);
            facts.forget();
            announceWriting(console);
            // A large group's plan is made in parts, as its joining.
            OrderedGroup group = prepareOrderedGroup(table, *passDots, type, parts);
            writeOrderedGroup(group, heading, output, travel, console);
          } else {
            connected += joinAndWrite(table, prepared, options, facts, heading, output, console, console);
          }
        } else if (options.travelOrder) {
          // The helper joins the group and plans its order; the order starts
          // where the last group's ended, so the main thread begins it when
          // the last group's greedy step is done, and makes it again should
          // the last group's improvement end elsewhere.
          held->makeRoom(threads.helpers + 1, kFewLinesPlannedAhead);
          auto group = std::make_shared<HeldOrderedGroup>();
          group->heading = heading;
          held->handOnOrdered(
              [prepared = std::move(prepared), &options, passDots, type, group](
                  LineTable& lines, Console& jobText, const OutputTarget&, Console&) mutable {
                LineFacts none;
                const int joined = joinPrepared(lines, prepared, options, jobText, none);
                announceWriting(jobText);
                group->group = prepareOrderedGroup(lines, *passDots, type);
                group->ready = true;
                return joined;
              },
              group, [&, group] { writeHeldOrderedGroup(*group, output, travel, console); });
        } else if (groupLines >= threads.leastGroupLines) {
          held->handOn([prepared = std::move(prepared), &options, heading](
                           LineTable& lines, Console& jobText, const OutputTarget& out, Console& after) mutable {
            LineFacts none;
            return joinAndWrite(lines, prepared, options, none, heading, out, jobText, after);
          });
        } else {
          connected += joinAndWrite(table, prepared, options, facts, heading, held->output(), held->text(),
                                    held->after());
          held->close();
          held->groupDone();
        }
        if (options.travelOrder) dotTypesDone.push_back(type);
        heading.clear();
        if (mixed) retire(table, groupLines, left);
        left -= groupLines;
      } while (left > 0);
      if (options.travelOrder && !held) {
        writeOrderedDots(table, *passDots, dotTypesDone, heading, output, travel);
      } else if (options.travelOrder) {
        // Ordered when the main thread reaches them, with the line type in
        // output as it stands at this point of the pass; the groups after
        // them take the type the dots leave in output. Without such dots
        // the pen stays where the groups left it, and the orders of the
        // next groups can be begun from there ahead of time.
        const std::int32_t typeBefore = table.lineTypes.inOutput;
        if (anyDotsLeft(*passDots, dotTypesDone)) {
          held->onMain([&, passDots, dotTypesDone, heading, typeBefore] {
            const std::int32_t typeAhead = table.lineTypes.inOutput;
            table.lineTypes.inOutput = typeBefore;
            writeOrderedDots(table, *passDots, dotTypesDone, heading, output, travel);
            table.lineTypes.inOutput = typeAhead;
          });
          table.lineTypes.inOutput = typeAfterOrderedDots(*passDots, dotTypesDone, typeBefore);
        }
      } else if (held) {
        writeDots(*passDots, table.lineTypes, held->output());
        held->close();
      } else {
        writeDots(*passDots, table.lineTypes, output);
      }
      if (!perPen) {
        // The single pass's slots stay as its groups left them.
        if (held) held->penRetired(1, passLines);
        break;
      }

      // Retire the pen: its lines, removed ones included, go behind the
      // lines of the other pens, and the next resize cuts them off.
      retire(table, passLines, remaining);
      if (held) {
        held->penRetired(remaining - passLines + 1, remaining);
      }
      remaining -= passLines;
      table.penCounters[at(pen)] = 0;
      dotsLeft[at(pen)] = false;
      if (held) held->writeDone(selectPen(table, dotsLeft) != 0);
    }
  } catch (...) {
    // What came before the failure is shown and written first, as it would
    // have been without helpers; a failure of its own comes first then.
    if (held) held->finish();
    throw;
  }
  if (held) {
    const bool lastHandedOn = held->lastHandedOn();
    connected += held->finish();
    if (lastHandedOn) table.count = held->lastCount();
  }
  return connected;
}

}  // namespace hpgl::vectrim
