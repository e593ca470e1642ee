// The optimizer's general error handler: see error_handler.h.
#include "vectrim/error_handler.h"

#include "common/failure.h"
#include "vectrim/line_sort.h"
#include "vectrim/line_table.h"

namespace hpgl::vectrim {

namespace {

// console.number sets the blanks around the number itself, so the three calls join into one line
// such as Error No. 62 occured.
void errorNumberLine(int number, Console& console) {
  console.text("Error No.");
  console.number(number);
  console.line("occured");
}

}  // namespace

// An errno value can equal one of the optimizer's own numbers: 61 is the full disk in the switch
// below, but ENODATA from the file system. Such a failure must bypass the switch.
void reportFailure(const Failure& failure, Console& console) {
  if (!failure.systemError) {
    reportFailure(failure.number, console);
    return;
  }
  console.lineBreak();
  console.line(" FATAL ERROR ");
  errorNumberLine(failure.number, console);
}

void reportFailure(int number, Console& console) {
  console.lineBreak();
  console.line(" FATAL ERROR ");
  switch (number) {
    case failure::kNotEnoughMemory:
      console.line(" Not enough Memory!!");
      break;
    case failure::kDivisionByZero:
      console.line(" Division by Zero");
      break;
    case failure::kInternalError:
      console.line(" Internal error");
      break;
    case failure::kDiskFull:
      console.line(" Disk full");
      break;
    // This number and kTooManyLines are declared outside the failure namespace but share its
    // switch, so all must stay distinct or it no longer compiles.
    case kSortOutOfStack:
      console.line(" Running out of Stack memory, Program terminated. ");
      console.line(" Next time try /S Option on this file!");
      break;
    case LineTable::kTooManyLines:
      console.line(" Too many lines!");
      console.line(" Maximum number of lines: 32767");
      break;
    default:
      errorNumberLine(number, console);
      break;
  }
}

}  // namespace hpgl::vectrim
