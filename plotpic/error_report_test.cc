// Unit tests of plotpic's error report: the message of each failure number
// and the Error No. line of system errors.
#include "plotpic/error_report.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/captured_console.h"

namespace hpgl::plotpic {
namespace {

std::string reportText(int number) {
  CapturedConsole captured;
  captured.console.text("Reading X..");
  reportFailure(number, captured.console);
  return captured.text();
}

TEST(ErrorReport, MessagesByNumber) {
  const struct {
    int number;
    const char* console;
  } cases[] = {
      {7, "Reading X..\nOut of Memory!!\n"},
      {11, "Reading X..\nDivision by Zero\n"},
      {51, "Reading X..\nInternal error\n"},
      {61, "Reading X..\nDisk full\nDelete some stuff and try again\n"},
      {62, "Reading X..\nError No. 62  occured\n"},
      {215, "Reading X..\nError No. 215  occured\n"},
      {2, "Reading X..\nError No. 2  occured\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(reportText(c.number), c.console) << c.number;
}

TEST(ErrorReport, SystemErrorsKeepTheirNumberLine) {
  // EAGAIN is 11 and ENODATA 61: from the file system they are error
  // numbers, not the division or the full disk.
  for (int number : {11, 61, 7}) {
    CapturedConsole captured;
    reportFailure(Failure{number, true}, captured.console);
    EXPECT_EQ(captured.text(), "\nError No. " + std::to_string(number) + "  occured\n");
  }
  CapturedConsole own;
  reportFailure(Failure{61}, own.console);
  EXPECT_EQ(own.text(), "\nDisk full\nDelete some stuff and try again\n");
}

}  // namespace
}  // namespace hpgl::plotpic
