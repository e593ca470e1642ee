// vectrim's error report: see error_report.h.
#include "vectrim/error_report.h"

#include <string>

#include "common/failure.h"
#include "vectrim/line_sort.h"
#include "vectrim/line_table.h"

namespace hpgl::vectrim {

// Failure{number} leaves systemError false, so the number itself picks the message: 61 gives Disk
// full, 62 the Error No. line.
void reportFailure(int number, Console& console) { reportFailure(Failure{number}, console); }

void reportFailure(const Failure& raised, Console& console) {
  console.lineBreak();
  console.line(" FATAL ERROR ");
  // An errno value has no message of its own, whatever its number.
  switch (raised.systemError ? 0 : raised.number) {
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
    case kSortOutOfStack:
      console.line(" Running out of Stack memory, Program terminated. ");
      console.line(" Next time try /S Option on this file!");
      break;
    case LineTable::kTooManyLines:
      console.line(" Too many lines!");
      // The limit comes from the table's own constant, so the message follows when that constant
      // changes.
      console.line(" Maximum number of lines: " + std::to_string(LineTable::kMaxLines));
      break;
    default:
      console.text("Error No.");
      // Prints the raised number, not the value switched on: Failure{61, true} switches on 0,
      // which matches no case, and still reports Error No. 61 occured.
      console.number(raised.number);
      console.line("occured");
      break;
  }
}

}  // namespace hpgl::vectrim
