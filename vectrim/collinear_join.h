// Collinear joining within one pen pass: lines whose gradients differ by
// less than the threshold and that meet at an end point become one line.
// fastJoin works on groups of neighbours in gradient order; slowJoin tries
// every live pair. Both repeat runs until a run connects nothing, print
// every run, compact the table and lower its count.
#pragma once

#include <vector>

#include "common/console.h"
#include "vectrim/line_facts.h"
#include "vectrim/line_sort.h"
#include "vectrim/line_table.h"

namespace hpgl::vectrim {

// The merge rule for a line B found close enough to A in gradient: when B
// starts where A starts, starts where A ends, ends where A starts or ends
// where A ends (tested in this order, the first that applies acts), A takes
// over B's far end point (in the first and last case only when A is not
// the longer line) and true is returned: the caller removes B in its own
// way and counts it. Otherwise nothing changes and false is returned.
bool mergeInto(LineTable& table, int a, int b);

// Both return the number of lines connected over all runs. gradientList and
// orderList are indexed from 1 (entry 0 unused), one entry per line 1..count.
// With `parts` above 1, groups are joined side by side on as many threads
// (the calling one included), with the same outcome.
int fastJoin(LineTable& table, std::vector<float>& gradientList, const std::vector<int>& orderList,
             float angleThreshold, Console& console, unsigned parts = 1);
// The same on the pass's lines as sorted (gradient, slot) entries 1..count;
// `gradientList`, when given, is compacted along with the table. `facts`,
// when given, number the end points of the slots 1..count (their gradients
// are not read), so that the first index of a large group hashes nothing.
int fastJoin(LineTable& table, const GradientEntries& sorted, float angleThreshold, Console& console,
             std::vector<float>* gradientList = nullptr, const LineFacts* facts = nullptr, unsigned parts = 1);
int slowJoin(LineTable& table, std::vector<float>& gradientList, float angleThreshold, Console& console,
             const LineFacts* facts = nullptr);
// The same with the later runs visiting only the lines they can change
// from the first run that connects fewer than one in `fewConnected` of the
// lines left (0: from the second run on), so that tests can try both ways.
int slowJoin(LineTable& table, std::vector<float>& gradientList, float angleThreshold, Console& console,
             int fewConnected, const LineFacts* facts = nullptr);

}  // namespace hpgl::vectrim
