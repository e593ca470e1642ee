// Tests of the order in which a pen pass reaches the file and the console:
// a failure of the output must reach the error handler while the console
// still stands where the failing write left it.
#include <gtest/gtest.h>

#include <string>

#include "common/failure.h"
#include "vectrim/testing/optimizer_fixtures.h"
#include "vectrim/vector_writer.h"
#include "tests/failure_number.h"

namespace hpgl::vectrim {
namespace {

using testing::CapturedConsole;

// The pass's text is buffered, so a full disk may only show when the file is
// closed. The console line break that ends the pass comes after the text is
// in the file: otherwise the report of the failure would follow an extra
// empty line.
TEST(PassOutputOrder, FullDiskEndsThePassBeforeItsConsoleLineBreak) {
  LineTable table;
  table.store(0, 0, 10, 0, 1);
  table.count -= 1;
  for (bool chain : {false, true}) {
    SCOPED_TRACE(chain ? "chain" : "plain");
    CapturedConsole console;
    auto write = [&] { writePass(table, 1, chain, OutputTarget{"/dev/full"}, console.console); };
    EXPECT_EQ(hpgl::testing::failureNumberOf(write), failure::kDiskFull);
    EXPECT_EQ(console.text(), "");
  }
}

}  // namespace
}  // namespace hpgl::vectrim
