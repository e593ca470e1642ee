// The converter's general error report: prints the messages of a failure
// number. The caller ends the run with exit status 1.
#pragma once

#include "common/console.h"

namespace hpgl::plotpic {

void reportFailure(int number, Console& console);

}  // namespace hpgl::plotpic
