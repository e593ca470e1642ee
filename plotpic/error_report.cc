// The converter's error report: see error_report.h.
#include "plotpic/error_report.h"

namespace hpgl::plotpic {

void reportFailure(int number, Console& console) {
  console.lineBreak();
  console.text("Error No.");
  console.number(number);
  console.line(" occured");
}

}  // namespace hpgl::plotpic
