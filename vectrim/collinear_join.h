// Collinear joining within one pen pass: lines whose gradients differ by
// less than the threshold and that meet at an end point become one line.
// fastJoin works on groups of neighbours in gradient order; slowJoin tries
// every live pair. Both repeat runs until a run connects nothing, print
// every run, compact the table and lower its count.
#pragma once

#include <vector>

#include "common/console.h"
#include "vectrim/line_table.h"

namespace hpgl::vectrim {

// Both return the number of lines connected over all runs. gradientList and
// orderList are indexed from 1 (entry 0 unused), one entry per line 1..count.
int fastJoin(LineTable& table, std::vector<float>& gradientList, const std::vector<int>& orderList,
             float angleThreshold, Console& console);
int slowJoin(LineTable& table, std::vector<float>& gradientList, float angleThreshold, Console& console);

}  // namespace hpgl::vectrim
