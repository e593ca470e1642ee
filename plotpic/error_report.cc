// plotpic's error report: see error_report.h.
#include "plotpic/error_report.h"

#include "common/failure.h"

namespace hpgl::plotpic {

void reportFailure(int number, Console& console) { reportFailure(Failure{number}, console); }

void reportFailure(const Failure& raised, Console& console) {
  // The empty line also ends a line of progress dots that may be open.
  console.lineBreak();
  // An errno value has no message of its own, whatever its number.
  switch (raised.systemError ? 0 : raised.number) {
    case failure::kNotEnoughMemory:
      console.line("Out of Memory!!");
      break;
    case failure::kDivisionByZero:
      console.line("Division by Zero");
      break;
    case failure::kInternalError:
      console.line("Internal error");
      break;
    case failure::kDiskFull:
      console.line("Disk full");
      console.line("Delete some stuff and try again");
      break;
    default:
      console.text("Error No.");
      console.number(raised.number);
      console.line(" occured");
      break;
  }
}

}  // namespace hpgl::plotpic
