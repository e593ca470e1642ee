// vectrim's error report: the console report of a failure
// that ends the run. The caller closes the files and ends the run with exit
// status 1.
#pragma once

#include "common/console.h"
#include "common/failure.h"

namespace hpgl::vectrim {

// Ends the open console line, prints " FATAL ERROR " and the message lines
// of the failure number (the "Error No." line for numbers without a message
// of their own).
void reportFailure(int number, Console& console);
// The same for a raised failure; an errno value always gives the "Error No."
// line.
void reportFailure(const Failure& failure, Console& console);

}  // namespace hpgl::vectrim
