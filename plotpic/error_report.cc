// The converter's error report: see error_report.h.
#include "plotpic/error_report.h"

#include "common/failure.h"

namespace hpgl::plotpic {

namespace {

void errorNumberLine(int number, Console& console) {
  console.text("Error No.");
  console.number(number);
  console.line(" occured");
}

}  // namespace

void reportFailure(const Failure& failure, Console& console) {
  if (!failure.systemError) {
    reportFailure(failure.number, console);
    return;
  }
  console.lineBreak();
  errorNumberLine(failure.number, console);
}

void reportFailure(int number, Console& console) {
  // The empty line also ends a line of progress dots that may be open.
  console.lineBreak();
  switch (number) {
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
      errorNumberLine(number, console);
      break;
  }
}

}  // namespace hpgl::plotpic
