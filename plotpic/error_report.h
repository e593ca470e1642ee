// plotpic's error report: prints the messages of a failure
// number. The caller ends the run with exit status 1.
#pragma once

#include "common/console.h"
#include "common/failure.h"

namespace hpgl::plotpic {

void reportFailure(int number, Console& console);
// The same for a raised failure; an errno value always gives the "Error No."
// line.
void reportFailure(const Failure& failure, Console& console);

}  // namespace hpgl::plotpic
