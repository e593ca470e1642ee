// Unit tests of vectrim's error report: the message of each failure number
// and the Error No. line of system errors.
#include "vectrim/error_report.h"

#include <gtest/gtest.h>

#include <string>

#include "vectrim/testing/optimizer_fixtures.h"

namespace hpgl::vectrim {
namespace {

TEST(ErrorHandler, MessagesByNumberAndSystemErrors) {
  const struct {
    Failure failure;
    const char* console;
  } cases[] = {
      {Failure{101}, "\n FATAL ERROR \n Too many lines!\n Maximum number of lines: 2147483583\n"},
      {Failure{100}, "\n FATAL ERROR \n Running out of Stack memory, Program terminated. \n"
                     " Next time try /S Option on this file!\n"},
      {Failure{61}, "\n FATAL ERROR \n Disk full\n"},
      {Failure{62}, "\n FATAL ERROR \nError No. 62 occured\n"},
      // From the file system, 61 (ENODATA) and 101 (ENETUNREACH) are error
      // numbers, not the full disk or the table limit.
      {Failure{61, true}, "\n FATAL ERROR \nError No. 61 occured\n"},
      {Failure{101, true}, "\n FATAL ERROR \nError No. 101 occured\n"},
  };
  for (const auto& c : cases) {
    testing::CapturedConsole captured;
    reportFailure(c.failure, captured.console);
    EXPECT_EQ(captured.text(), c.console) << c.failure.number;
  }
}

}  // namespace
}  // namespace hpgl::vectrim
