// IgnoredCommands: which pairs count as ignored commands and how the
// console line lists them.
#include "hpgl/ignored_commands.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "hpgl/pen_state.h"
#include "hpgl/point_list.h"
#include "hpgl/scanner.h"

namespace hpgl {
namespace {

// Runs the mnemonic search over `input` as an interpreter does that carries
// out PA and PU (reading their point lists) and nothing else.
std::string ignoredLine(const std::string& input) {
  struct Point {
    std::int32_t x, y;
  };
  HpglScanner<float> scanner(input, '\0');
  PenState<Point> pen;
  IgnoredCommands ignored;
  while (auto pair = scanner.nextMnemonic()) {
    if (*pair == mnemonic("PA") || *pair == mnemonic("PU")) {
      readPointList(scanner, pen, [&](int) { return scanner.readInteger(); }, [](auto, auto) {}, [](auto, auto) {});
    } else {
      ignored.note(*pair, scanner.offset() - 1);
    }
  }
  return ignored.consoleLine();
}

TEST(IgnoredCommands, CountsRealCommandsOnly) {
  struct Case {
    const char* input;
    const char* line;
  } cases[] = {
      {"PU0,0;PA10,10;", ""},
      {"PM0;PA0,0;PM2;FP;EP;PM0;", " Ignored commands: EP 1, FP 1, PM 3"},
      // Pairs that are no command: the garbage and text of a file.
      {"XY;QQ;ZZ10;AB;", ""},
      {"WU0;PW.35,1;WU0;", " Ignored commands: PW 1, WU 2"},
      // The search goes on from the second letter of an ignored pair: PP
      // and MP are part of FP and PM, but FP after the pair PF is a command.
      {"FPPU0,0;PMPA0,0;", " Ignored commands: FP 1, PM 1"},
      {"EPFP;", " Ignored commands: EP 1, FP 1"},
      // Unknown pairs do not hide the command that overlaps them.
      {"XFP;", " Ignored commands: FP 1"},
      // Alphabetical, whatever the order in the file.
      {"VS5;AS1;VS4;", " Ignored commands: AS 1, VS 2"},
  };
  for (const Case& c : cases) EXPECT_EQ(ignoredLine(c.input), c.line) << c.input;
}

}  // namespace
}  // namespace hpgl
