// Hostile numbers and sizes: both programs on inputs with numbers beyond
// every range and on very large inputs, generated at test time. Each run
// must end with its defined result or failure message, within a time limit
// and, where it matters, a memory limit.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/robustness_support.h"
#include "tests/run_program.h"

namespace hpgl::testing {
namespace {

// One row of the table that both programs are run against. Rows fill the fields by position, so a
// field added or moved in the middle shifts the values of the rows that follow this layout; a new
// optional field belongs at the end, with a default.
struct HostileCase {
  const char* name;
  std::string input;
  // vectrim runs with /N, so that its output lines are the stored lines.
  int vectrimExit;
  // Compared as whole lines, wherever they stand in the output. Further lines, repeats and a
  // different order all pass, so a row names just the lines that show how its numbers were read.
  std::vector<std::string> vectrimLines;  // each must be a line of the output
  // The rows that expect 1 here also set emlines to -1, because a failed conversion must leave no
  // picture behind.
  int plotpicExit;
  std::string plotpicConsole;  // must appear on the console
  long emlines;                // \emline lines of the picture; -1: no picture
  // Last and defaulted to 0, so that rows with an exact count can leave it out. Both ends of the
  // range count as a pass.
  long emlinesUpTo = 0;        // if set, emlines..emlinesUpTo lines
};

// Ends a label. Being a std::string, it lets the literals around it be joined with +, and it keeps
// the hex escape from swallowing a following letter that is also a hex digit.
const std::string kEtx(1, '\x03');

// Some expected values can be worked out. In PU and PD, 1e999 and 2147483647 both come back from
// vectrim as 2147483648, while SI1e300 keeps its value. In the row of texts that are no numbers, x
// reaches 10 and y reaches 100000 (from "e5"), so a width of 135 mm gives a height of 135 * 100000
// / 10 = 1350000 mm. Six circles of 360 / 5 = 72 chords and the closing PD line give 6 * 72 + 1
// emlines.
std::vector<HostileCase> hostileCases() {
  return {
      {"exponents beyond the range",
       "IN;SP1;PU0,0;PD1e999,-1e999;CP1e999,-1e999;TL1e999;",
       0,
       {"SP1;PU2147483648,-2147483648;CP 2147483648,-2147483648;", "TL 2147483648;", "PU0,0;PD2147483648,-2147483648"},
       0,
       "width x height: NAN x NAN mm",
       1},
      {"texts that are no numbers",
       "IN;SP1;PU0,0;PDnan,inf;PD10,10,-nan,-inf;PD1e,e5;PD..,+-;PD1.2.3,0x10;PD1e+,1d5;",
       0,
       {"PU0,0;PD10,10", "PU0,0;PD1,5", "PU0,0;PD1.2,0", "PU1,100000;PD1.2,0"},
       0,
       "width x height: 135.00 x 1350000.00 mm",
       6},
      {"40-digit integers",
       "IN;PU0,0;PD1234567890123456789012345678901234567890,-1234567890123456789012345678901234567890;PD5,5;",
       0,
       {"PU0,0;PD2147483648,-2147483648", "PU5,5;PD2147483648,-2147483648"},
       0,
       "width x height: 135.00 x 135.00 mm",
       2},
      {"point lists at the 32-bit limits",
       "IN;PU2147483647,2147483647;PD-2147483648,-2147483648;PR2147483647,2147483647,2147483647,2147483647;"
       "PA2147483648,5;",
       0,
       {"PU-2147483648,-2147483648;PD2147483648,2147483648", "PU-2147483648,-2147483648;PD0,0",
        "PU0,0;PD2147483648,2147483648", "PU2147483648,5;PD2147483648,2147483648"},
       0,
       "width x height: 135.00 x 135.00 mm",
       4},
      {"every command at the 32-bit limits",
       "IN;PU2147483647,-2147483648;AA-2147483648,2147483647,32767,32767;AR2147483647,-2147483648,-32767;"
       "CI2147483647,-2147483648;IP-2147483648,-2147483648,2147483647,2147483647;"
       "SC-2147483648,2147483647,-2147483648,2147483647;RO2147483647;TL2147483647,-2147483648;"
       "CP2147483647,-2147483648;SI2147483647,-2147483648;SR2147483647,-2147483648;DI2147483647,-2147483648;"
       "DR-2147483648,2147483647;CA2147483647;CS-2147483648;SL2147483647;SP2147483647;LBx" +
           kEtx + "XT;YT;PD-2147483648,2147483647;PR2147483647,2147483647;",
       0,
       {"SP1;PU2147483648,-2147483648;PD;AA-2147483648,2147483648,32767,5;",
        "IP-2147483648,-2147483648,2147483648,2147483648;",
        "SC-2147483648,2147483648,-2147483648,2147483648;", "RO2147483648;",
        "TL 2147483648,-2147483648;", "SP1;SI2147483647,-2147483648;", "SP1;DR-2147483648,2147483647;",
        "SP1;CA2147483648;", "SP1;CS-2147483648;", "SL2147483647;", "SP2;PU2147483648,-2147483648;LBx" + kEtx},
       0,
       "width x height: 135.00 x 180.00 mm",
       1,
       20000},
      {"sweep and chord angles 0, 0.4, -0.4, negative",
       "IN;PU100,0;AA0,0,0;AA0,0,90,0;AA0,0,90,0.4;AR10,10,-90,-5;AA0,0,-360,-0.4;AA0,0,32767,-7;PD5,5;",
       0,
       {"SP1;PU100,0;PD;AA0,0,0,5;", "SP1;PU100,0;PD;AA0,0,90,5;", "SP1;PU0,100;PD;AA0,0,90,5;",
        "SP1;PU-100,0;PD;AR10,10,-90,-5;", "SP1;PU-100,20;PD;AA0,0,-360,5;"},
       0,
       "width x height: 135.00 x 135.00 mm",
       18 + 18 + 72 + 1},
      {"sweep 1e6", "IN;PU100,0;AA0,0,1e6;", 0, {"SP1;PU100,0;PD;AA0,0,1000000,5;"}, 1, "Error No. 215  occured", -1},
      {"sweep -1e6", "IN;PU100,0;AR0,0,-1e6;", 0, {"SP1;PU100,0;PD;AR0,0,-1000000,5;"}, 1, "Error No. 215  occured",
       -1},
      {"chord 1e6", "IN;PU100,0;AA0,0,90,1e6;", 0, {"SP1;PU100,0;PD;AA0,0,90,5;"}, 1, "Error No. 215  occured", -1},
      {"chord -1e6", "IN;PU100,0;AA0,0,90,-1e6;", 0, {"SP1;PU100,0;PD;AA0,0,90,5;"}, 1, "Error No. 215  occured",
       -1},
      {"sweep 32768", "IN;PU100,0;AA0,0,32768;", 0, {"SP1;PU100,0;PD;AA0,0,32768,5;"}, 1, "Error No. 215  occured",
       -1},
      {"the longest arc",
       "IN;PU100,0;AA0,0,32767,1;AA0,0,-32767,-1;",
       0,
       {"SP1;PU100,0;PD;AA0,0,32767,5;"},
       0,
       "width x height: 135.00 x 135.00 mm",
       32767},
      {"circles of radius 1e300 and odd chord angles",
       "IN;PU0,0;CI1e300;CI1e300,0;CI100,0.4;CI100,-0.4;CI100,1e6;CI-1e300,-1e6;PD5,5;",
       0,
       {"SP1;PU0,0;CI2147483648,5;", "SP1;PU0,0;CI100,0;", "SP1;PU0,0;CI100,1000000;",
        "SP1;PU0,0;CI-2147483648,-1000000;"},
       0,
       "width x height: 135.00 x 135.00 mm",
       6 * 72 + 1},
      {"pattern lengths at the limits",
       "IN;PU0,0;LT2,127.9;PD1000,0;LT3,128;PD0,0;LT4,-5;PD1000,0;LT5,1e999;PD0,0;LT6,1e-30;PD1000000,0;"
       "LT1,0;PD0,0;",
       0,
       {"PU0,0;PD1000,0", "PU0,0;PD1000000,0"},
       0,
       "width x height: 135.00 x 0.00 mm",
       2000,
       2100},
      {"a pattern length that rounds to 0",
       "IN;PU0,0;LT1,1e-300;PD1000,0;",
       0,
       {"PU0,0;PD1000,0"},
       1,
       "Division by Zero",
       -1},
      {"SC factor 1e304",
       "IN;SC0,1e-300,0,1e-300;PU0,0;PD1,1;PD2,0;",
       0,
       {"SC0,0,0,0;", "PU0,0;PD1,1", "PU1,1;PD2,0"},
       0,
       "width x height: 135.00 x 48.60 mm",
       2},
      {"SC factor 1e-300",
       "IN;SC0,1e304,0,1e304;PU0,0;PD1e300,1e300;PD2e300,0;",
       0,
       {"SC0,2147483648,0,2147483648;"},
       0,
       "width x height: 135.00 x 48.60 mm",
       2},
      {"SC factor beyond the range",
       "IN;SC0,1e-320,0,1e-320;PU0,0;PD1,1;PD2,0;",
       0,
       {"SC0,0,0,0;"},
       0,
       "width x height: NAN x NAN mm",
       2},
      {"huge and tiny character sizes",
       "IN;SI1e300,1e300;LBhuge" + kEtx + "SI1e-300,1e-300;LBtiny" + kEtx + "SR1e30,1e30;LBrel" + kEtx +
           "PU0,0;PD10,10;",
       0,
       {"SP1;SI1e300,1e300;", "SP1;PU0,0;LBhuge" + kEtx, "SP1;SR1e30,1e30;"},
       0,
       " Font greater 20pt announced, set to 20pt.",
       1},
  };
}

// A file that was never created counts as one without lines. The caller then reports each expected
// line as missing, next to the exit status that explains why.
std::vector<std::string> linesOf(const std::string& path) {
  if (!std::filesystem::exists(path)) return {};
  return fileLines(readFile(path));
}

// Each row gets a folder of its own, so neither program finds an earlier output there. The checks
// are EXPECT, not ASSERT: after a mismatch the other program still runs and the folder is still
// removed.
TEST(RobustnessNumbers, HostileNumbersEndWithTheirDefinedResult) {
  for (const HostileCase& c : hostileCases()) {
    SCOPED_TRACE(c.name);
    std::string dir = makeScratchDir();
    writeFile(dir + "/in.plt", c.input);

    LimitedResult v = runLimited(kVectrimProgram, {"in.plt", "out.plt", "/N"}, dir, 10);
    EXPECT_FALSE(v.timedOut);
    // A run killed by a signal is a crash, which must be told apart from a failure the program
    // reports itself through its exit status.
    EXPECT_EQ(v.signal, 0);
    EXPECT_EQ(v.exitStatus, c.vectrimExit) << v.console;
    std::vector<std::string> written = linesOf(dir + "/out.plt");
    for (const std::string& line : c.vectrimLines) {
      EXPECT_NE(std::find(written.begin(), written.end(), line), written.end()) << "missing line " << line;
    }

    LimitedResult p = runLimited(kPlotpicProgram, {"in.plt", "out.pic"}, dir, 10);
    EXPECT_FALSE(p.timedOut);
    EXPECT_EQ(p.signal, 0);
    EXPECT_EQ(p.exitStatus, c.plotpicExit) << p.console;
    EXPECT_NE(p.console.find(c.plotpicConsole), std::string::npos) << p.console;
    // Looked up once, then split three ways: a picture where none may be, a picture to count, or
    // an expected picture that is absent.
    bool pictureWritten = std::filesystem::exists(dir + "/out.pic");
    if (c.emlines < 0) {
      EXPECT_FALSE(pictureWritten);
    } else if (pictureWritten) {
      std::string picture = readFile(dir + "/out.pic");
      // Held as a long to match the type of the row's limits, where -1 has a meaning.
      long emlines = static_cast<long>(countOccurrences(picture, "\\emline{"));
      if (c.emlinesUpTo == 0) {
        EXPECT_EQ(emlines, c.emlines);
      } else {
        EXPECT_GE(emlines, c.emlines);
        EXPECT_LE(emlines, c.emlinesUpTo);
      }
      // The closing line shows that the picture was written to its end. An output cut short could
      // still hold the right number of emlines.
      EXPECT_TRUE(picture.ends_with("\\end{picture}%\r\n"));
    } else {
      ADD_FAILURE() << "no picture written";
    }
    std::filesystem::remove_all(dir);
  }
}

// A label of 10 MB whose terminator never comes: the read past the end.
TEST(RobustnessSizes, TenMegabyteLabelWithoutTerminator) {
  std::string dir = makeScratchDir();
  // These 19 bytes grow by 10 with each turn of the loop and stop at 10,000,029. The filler must
  // not contain the character 3, which would end the label.
  std::string input = "IN;PU0,0;PD10,10;LB";
  input.reserve(input.size() + 10'000'000);
  while (input.size() < 10'000'020) input += "abcdefghi ";
  writeFile(dir + "/in.plt", input);

  LimitedResult v = runLimited(kVectrimProgram, {"in.plt", "out.plt"}, dir, 10);
  EXPECT_EQ(v.exitStatus, 1) << v.console;
  EXPECT_NE(v.console.find(" FATAL ERROR \nError No. 62 occured\n"), std::string::npos) << v.console;
  // Vectrim has already written its opening line when the read fails, so the output exists and
  // holds that line alone, without the PU and PD that came before the label.
  EXPECT_EQ(readFile(dir + "/out.plt"), "IN;SP1;\r\n");

  LimitedResult p = runLimited(kPlotpicProgram, {"in.plt", "out.pic"}, dir, 10);
  EXPECT_EQ(p.exitStatus, 1) << p.console;
  EXPECT_NE(p.console.find("\nError No. 62  occured\n"), std::string::npos) << p.console;
  // Unlike vectrim, plotpic must not have created its output by the time the read fails.
  EXPECT_FALSE(std::filesystem::exists(dir + "/out.pic"));
  std::filesystem::remove_all(dir);
}

// 100 MB of blanks hold no command: an empty drawing, read in one sweep.
TEST(RobustnessSizes, HundredMegabytesOfBlanks) {
  std::string dir = makeScratchDir();
  writeFile(dir + "/in.plt", std::string(100'000'000, ' '));

  LimitedResult v = runLimited(kVectrimProgram, {"in.plt", "out.plt"}, dir, 10);
  EXPECT_EQ(v.exitStatus, 0) << v.console;
  EXPECT_NE(v.console.find(" Found 0 lines\n 0 different Pen(s) announced\n"), std::string::npos) << v.console;
  // Even an empty drawing gets the opening line and one pen selection.
  EXPECT_EQ(readFile(dir + "/out.plt"), "IN;SP1;\r\nSP1;\r\n");

  LimitedResult p = runLimited(kPlotpicProgram, {"in.plt", "out.pic"}, dir, 10);
  EXPECT_EQ(p.exitStatus, 0) << p.console;
  EXPECT_NE(p.console.find("width x height: 0.00 x 0.00 mm"), std::string::npos) << p.console;
  // Sanitizers add memory of their own, so a limit on the peak would measure them and not the
  // program.
  if (!kSanitized) {
    // The input is held in memory once, and nothing else grows with it.
    EXPECT_LT(v.peakKilobytes, 250'000);
    // The input alone takes about 100,000 of these kilobytes; the limit stands at two and a half
    // times that.
    EXPECT_LT(p.peakKilobytes, 250'000);
  }
  std::filesystem::remove_all(dir);
}

// Random points in a deterministic sequence (a linear congruential
// generator, so that the input is the same on every machine).
std::string polyline(long points, unsigned seed) {
  // The pen starts at 0,0 and a single PD carries the whole list, so each point ends one vector:
  // the number of points is the number of vectors.
  std::string input = "IN;SP1;PU0,0;PD";
  unsigned s = seed;
  auto next = [&s] {
    // Unsigned arithmetic wraps by definition, which the generator relies on. From seed 7, with 32
    // bits, the first state is 3429651764; shifted right by 8 it is 13397077, so the first x is
    // 7077. The shift drops the lowest bits, which repeat after few steps in such a generator.
    s = s * 1103515245u + 12345u;
    return (s >> 8) % 10000;
  };
  for (long i = 0; i < points; ++i) {
    if (i > 0) input += ',';
    // Drawn in a statement of its own, so that x is taken from the sequence before y with any
    // compiler.
    input += std::to_string(next());
    input += ',';
    input += std::to_string(next());
  }
  return input + ";";
}

TEST(RobustnessSizes, PlotpicConvertsAMillionVectors) {
  std::string dir = makeScratchDir();
  writeFile(dir + "/in.plt", polyline(1'000'000, 7));
  LimitedResult p = runLimited(kPlotpicProgram, {"in.plt", "out.pic"}, dir, 20);
  EXPECT_EQ(p.exitStatus, 0) << p.console.substr(0, 500);
  std::string picture = readFile(dir + "/out.pic");
  EXPECT_EQ(countOccurrences(picture, "\\emline{"), 1'000'000u);
  // Each emline uses two point numbers, 2n - 1 and 2n for the n-th. The millionth therefore has
  // 1999999 and 2000000, and the next check wants it directly before the end of the picture.
  EXPECT_NE(picture.find("{1999999}{"), std::string::npos);
  EXPECT_NE(picture.find("}{2000000}%\r\n\\end{picture}%\r\n"), std::string::npos);
  if (!kSanitized) {
    // Roughly 100 bytes for each vector, with the input of nearly 10 MB included.
    EXPECT_LT(p.peakKilobytes, 100'000);
  }
  std::filesystem::remove_all(dir);
}

// Every turn lifts the pen and draws one line, so count is the number of lines found. The tail is
// appended as it is and must consist of complete commands.
std::string separateLines(long count, unsigned seed, const std::string& tail = "") {
  std::string input = "IN;SP1;";
  unsigned s = seed;
  auto next = [&s] {
    s = s * 1103515245u + 12345u;
    return std::to_string((s >> 8) % 10000);
  };
  for (long i = 0; i < count; ++i) input += "PU" + next() + "," + next() + ";PD" + next() + "," + next() + ";";
  return input + tail;
}

// 32766 lines, the table's old limit, in every mode, and one line more. A
// shuffled chain of collinear pieces is the hard case for joining.
TEST(RobustnessSizes, VectrimAtTheOldLineLimitInEveryMode) {
  std::string dir = makeScratchDir();
  writeFile(dir + "/random.plt", separateLines(32766, 3));
  std::string chain = "IN;SP1;";
  for (long i = 0; i < 32766; ++i) {
    // Piece k runs from 10k to 10k + 10 on the x axis. The first values of k are 0, 7919, 15838,
    // 23757, 31676 and then 39595 - 32766 = 6829, so neighbours in the drawing lie far apart in
    // the file.
    long k = (i * 7919) % 32766;  // 7919 is prime to 32766: a permutation
    chain += "PU" + std::to_string(k * 10) + ",0;PD" + std::to_string(k * 10 + 10) + ",0;";
  }
  writeFile(dir + "/chain.plt", chain);
  const std::vector<std::vector<std::string>> modes = {{}, {"/D"}, {"/S"}, {"/A"}, {"/N"}, {"/P"}, {"/D", "/S"}};
  for (const char* file : {"random.plt", "chain.plt"}) {
    for (const std::vector<std::string>& mode : modes) {
      std::vector<std::string> arguments = {file, "out.plt"};
      arguments.insert(arguments.end(), mode.begin(), mode.end());
      SCOPED_TRACE(std::string(file) + (mode.empty() ? "" : " " + mode[0]) + (mode.size() > 1 ? " " + mode[1] : ""));
      // The modes share one folder. An output left by the previous mode would bring up the
      // overwrite question, and its content could pass for the result of this run.
      std::filesystem::remove(dir + "/out.plt");
      LimitedResult v = runLimited(kVectrimProgram, arguments, dir, 10);
      EXPECT_EQ(v.exitStatus, 0) << v.console.substr(0, 2000);
      EXPECT_NE(v.console.find(" Found 32766 lines\n"), std::string::npos);
      // Except with /N, the chain must shrink to a single line: 32766 pieces less 32765 leaves
      // one, ending at 32766 * 10 = 327660. For the random lines the number left is not fixed
      // here, so just the count found is checked.
      if (std::string(file) == "chain.plt" && mode != std::vector<std::string>{"/N"}) {
        EXPECT_NE(v.console.find(" 32765 lines deleted or connected\n"), std::string::npos) << v.console;
        EXPECT_NE(readFile(dir + "/out.plt").find("\r\nPU0,0;PD327660,0\r\n"), std::string::npos);
      }
    }
  }
  writeFile(dir + "/over.plt", separateLines(32766, 3, "PU1,1;PD2,2;"));
  std::filesystem::remove(dir + "/out.plt");
  LimitedResult v = runLimited(kVectrimProgram, {"over.plt", "out.plt"}, dir, 10);
  EXPECT_EQ(v.exitStatus, 0) << v.console.substr(0, 2000);
  EXPECT_NE(v.console.find(" Found 32767 lines\n"), std::string::npos);
  std::filesystem::remove_all(dir);
}

// A patterned arc: every chord may be cut into up to 10000 patterns, and an
// arc may have 32767 chords, so this 40-byte input asks for some 300 million
// dots (about 10 GB in memory and 17 GB of picture). The store's limit of 10
// million vectors ends it with "Out of Memory!!".
TEST(RobustnessSizes, PatternedArcIsBounded) {
  std::string dir = makeScratchDir();
  // At radius 1000000 a chord of 1 degree is about 17453 units long, against a pattern length of
  // 0.015, so every chord asks for a great many patterns.
  writeFile(dir + "/in.plt", "IN;LT1,0.015;PU1000000,0;AA0,0,32767,1;");
  LimitedResult p = runLimited(kPlotpicProgram, {"in.plt", "out.pic"}, dir, 10);
  EXPECT_FALSE(p.timedOut);
  EXPECT_EQ(p.exitStatus, 1) << p.console.substr(0, 500);
  EXPECT_NE(p.console.find("\nOut of Memory!!\n"), std::string::npos);
  if (!kSanitized) {
    // With the store ending at 10 million vectors, this allows about 100 bytes for each.
    EXPECT_LT(p.peakKilobytes, 1'000'000);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace hpgl::testing
