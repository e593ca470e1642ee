// End-to-end tests of vectrim's command line: usage, file checks, the
// overwrite question, options and their order, exit status, and failures
// to open the files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/vectrim_test_support.h"

namespace hpgl::testing {
namespace {

// Checks vectrim's command line by comparing the whole console text, the exit status and the
// folder's files with literal expectations. The expected text is put together from pieces: banner,
// reading line, messages of the pass, total and masked seconds. A table drives most checks, with a
// fresh scratch folder for each entry, so a stray or missing output file fails it too. Unreadable
// input has a test of its own, because the table cannot express access rights.
const char kUsage[] =
    " Goal  : Search double lines and connect all lines with the same gradient\n"
    "\n"
    " Usage : Vectrim input output [options]\n"
    " input : name of HPGL file\n"
    " output: output file\n"
    " Valid Options:\n"
    "   /D  : Double Lines are eliminated\n"
    "   /S  : Use slow (but secure) algorithm for connecting lines\n"
    "   /P  : Connect without taking care about different Pens\n"
    "   /Mxx: Minimum difference for lines of the same gradient in degree\n"
    "         xx is any value. Default: 0.01 Degree\n"
    "   /N  : Do not connect lines with same gradient\n"
    "   /A  : Write output as a single line\n"
    "\n";
// --help adds the lines on /O after the usage text, which a bad command
// line prints as it always was.
const std::string kHelp = std::string(kUsage) +
                          "   /O  : Order each pen's lines to save pen-up travel and lifts,\n"
                          "         lines that meet written as one polyline; works with all options\n"
                          "\n";

// Two lines at a right angle: nothing to join.
const std::string kCorner = "PU0,0;PD100,0,100,100;";
// The default output gives each line its own PU/PD pair, so the corner 100,0 appears twice: as the
// end of the first line and the start of the second.
const std::string kCornerOut = "IN;SP1;\r\nSP1;\r\nPU0,0;PD100,0\r\nPU100,0;PD100,100\r\n";
// Two touching lines whose gradients differ by about 0.57 degrees.
const std::string kBend = "PU0,0;PD100,0,200,1;";
// Joining keeps the outer ends and drops the shared point 100,0, although the new line passes
// slightly beside it.
const std::string kBendJoined = "IN;SP1;\r\nSP1;\r\nPU0,0;PD200,1\r\n";
const std::string kBendApart = "IN;SP1;\r\nSP1;\r\nPU0,0;PD100,0\r\nPU100,0;PD200,1\r\n";

// The # takes the place of the measured time, which differs from run to run; maskedSeconds puts
// the same mark into the real console text.
const std::string kSeconds = " # Seconds needed\n";

// Messages of the default connecting pass, with `runs` being kNoJoin or kOneJoin. The /S case
// spells out its own text, as that pass prints no "Sorting".
std::string fastPass(const std::string& runs) {
  return "\nSorting\nConnecting Lines\n" + runs + "\nWriting output\n\n";
}
const std::string kNoJoin = "\nRun 1 \n 0  Lines connected\n";
// A run that joined something is followed by another, and the first run without a join ends the
// pass. One join therefore shows as two runs.
const std::string kOneJoin = "\nRun 1 \n 1  Lines connected\n\nRun 2 \n 0  Lines connected\n";

// Fits inputs of two lines that select no pen, such as kCorner and kBend. `total` must agree with
// the joins in `pass`: 0 with kNoJoin, 1 with kOneJoin.
std::string run(const std::string& name, const std::string& pass, int total = 0) {
  return readingLine(name) + " Found 2 lines\n 0 different Pen(s) announced\n" + pass + " " +
         std::to_string(total) + " lines deleted or connected\n" + kSeconds;
}
// Must stay below kNoJoin and kSeconds: constants of a file are initialized in the order of their
// definitions, and building this one reads both.
const std::string kCornerRun = run("in.plt", fastPass(kNoJoin));

struct Case {
  const char* title;
  std::map<std::string, std::string> files;  // before the run; a name ending in "/" is a folder
  std::vector<std::string> arguments;        // "@" stands for the scratch folder
  // Fed to the program as standard input; an empty string means that it meets the end of input at
  // once.
  std::string keys;
  std::string console;  // after the banner; "@" stands for the scratch folder
  int exitStatus;
  std::map<std::string, std::string> after;  // every file of the folder afterwards
};

// Runs one table entry. The scratch folder's name changes with each run, so "@" is expanded in the
// arguments and in the expected console text alike. The checks are EXPECTs, so a failed one still
// lets the others run and the folder be removed.
void runCase(const Case& c) {
  SCOPED_TRACE(c.title);
  std::string dir = makeScratchDir();
  for (const auto& [name, content] : c.files) {
    // The trailing slash decides; the content given for a folder is not used.
    if (name.back() == '/') {
      std::filesystem::create_directories(dir + "/" + name);
    } else {
      writeFile(dir + "/" + name, content);
    }
  }
  std::vector<std::string> arguments;
  for (const std::string& a : c.arguments) arguments.push_back(expandDir(a, dir));
  ProgramResult result = runProgram(kVectrim, arguments, dir, c.keys);
  EXPECT_EQ(maskedSeconds(result.console), kVectrimBanner + expandDir(c.console, dir));
  EXPECT_EQ(result.exitStatus, c.exitStatus);
  // The expected maps list files only: the cases that create "sub/" do not name it here.
  EXPECT_EQ(filesIn(dir), c.after);
  std::filesystem::remove_all(dir);
}

TEST(VectrimCommandLine, Cases) {
  // Serves as the state before and after: a refused command line must leave the folder as it was.
  const std::map<std::string, std::string> in = {{"in.plt", kCorner}};
  const std::map<std::string, std::string> inAndOld = {{"in.plt", kCorner}, {"out.plt", "old"}};
  const std::map<std::string, std::string> written = {{"in.plt", kCorner}, {"out.plt", kCornerOut}};
  const std::string noOutput = " No file for output specified \n";
  // Expected even with "y" waiting on standard input: this refusal comes without the overwrite
  // question.
  const std::string sameFile = " Input and output are the same file \n";
  // Ends without a line break, since vectrim echoes the answer behind it. Enter and the end of
  // input echo nothing but the break and count as no.
  const std::string overwrite = " Overwrite out.plt ? (Y/N) ";
  // Exit status 2 marks a command line refused before reading starts, 1 a file that cannot be
  // opened after the reading line, 0 a finished run, the help or the version. Options are taken
  // from last to first, so unknown ones are reported backwards and the first of two /M wins: with
  // /M0.5 /M1 the threshold is 0.5, below kBend's 0.57 degrees, and the lines stay apart. Of
  // eleven words, the last one, /X, goes unreported.
  const Case cases[] = {
      {"no arguments", {}, {}, "", kUsage, 2, {}},
      {"option first", in, {"/D", "in.plt", "out.plt"}, "", kUsage, 2, in},
      {"help", {}, {"--help"}, "", kHelp, 0, {}},
      {"short help in capitals", {}, {"-H", "x"}, "", kHelp, 0, {}},
      {"version", in, {"--version", "in.plt", "out.plt"}, "", "", 0, in},
      {"input alone", in, {"in.plt"}, "", noOutput, 2, in},
      {"option as output", in, {"in.plt", "/D"}, "", noOutput, 2, in},
      {"input not found", {}, {"nofile.plt", "out.plt"}, "", "nofile.plt not found \n", 2, {}},
      {"case of names is kept", in, {"IN.PLT", "out.plt"}, "", "IN.PLT not found \n", 2, in},
      {"folder is no input", {{"sub/", ""}}, {"sub", "out.plt"}, "", "sub not found \n", 2, {}},
      {"normal run", in, {"in.plt", "out.plt"}, "", kCornerRun, 0, written},
      {"absolute paths", in, {"@/in.plt", "@/out.plt"}, "", run("@/in.plt", fastPass(kNoJoin)), 0, written},
      {"overwrite y", inAndOld, {"in.plt", "out.plt"}, "y", overwrite + "y\n" + kCornerRun, 0, written},
      {"overwrite Y", inAndOld, {"in.plt", "out.plt"}, "Y", overwrite + "Y\n" + kCornerRun, 0, written},
      {"overwrite n", inAndOld, {"in.plt", "out.plt"}, "n", overwrite + "n\n", 2, inAndOld},
      {"overwrite Enter", inAndOld, {"in.plt", "out.plt"}, "\n", overwrite + "\n", 2, inAndOld},
      {"overwrite at end of input", inAndOld, {"in.plt", "out.plt"}, "", overwrite + "\n", 2, inAndOld},
      {"same file", in, {"in.plt", "in.plt"}, "y", sameFile, 2, in},
      {"same file by another path", in, {"in.plt", "@/./in.plt"}, "y", sameFile, 2, in},
      {"unknown options, last first, in capitals",
       in,
       {"in.plt", "out.plt", "/x", "/", "/q7"},
       "",
       " Unknown Option : /Q7\n Unknown Option : /\n Unknown Option : /X\n" + kCornerRun,
       0,
       written},
      {"words that are no options are ignored", in, {"in.plt", "out.plt", "extra", "/S"}, "",
       run("in.plt", "\nConnecting Lines\n" + kNoJoin + "\nWriting output\n\n"), 0, written},
      {"ten words at most",
       in,
       {"in.plt", "out.plt", "/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8", "/X"},
       "",
       " Unknown Option : /8\n Unknown Option : /7\n Unknown Option : /6\n Unknown Option : /5\n"
       " Unknown Option : /4\n Unknown Option : /3\n Unknown Option : /2\n Unknown Option : /1\n" +
           kCornerRun,
       0,
       written},
      {"/O, in small letters", in, {"in.plt", "out.plt", "/o"}, "",
       run("in.plt", fastPass(kNoJoin) + " Pen-up travel: 0 -> 0 (0 %), lifts: 1 -> 1\n"), 0,
       {{"in.plt", kCorner}, {"out.plt", "IN;SP1;\r\nSP1;\r\nPU0,0;PD100,0,100,100;\r\n"}}},
      {"two letters count", in, {"in.plt", "out.plt", "/nojoin"}, "",
       run("in.plt", " --- no action\n\nWriting output\n\n"), 0, written},
      {"default threshold", {{"in.plt", kBend}}, {"in.plt", "out.plt"}, "", run("in.plt", fastPass(kNoJoin)), 0,
       {{"in.plt", kBend}, {"out.plt", kBendApart}}},
      {"/M1", {{"in.plt", kBend}}, {"in.plt", "out.plt", "/m1"}, "", run("in.plt", fastPass(kOneJoin), 1), 0,
       {{"in.plt", kBend}, {"out.plt", kBendJoined}}},
      {"of two /M the first holds", {{"in.plt", kBend}}, {"in.plt", "out.plt", "/M1", "/M0.5"}, "",
       run("in.plt", fastPass(kOneJoin), 1), 0, {{"in.plt", kBend}, {"out.plt", kBendJoined}}},
      {"of two /M the first holds, reversed", {{"in.plt", kBend}}, {"in.plt", "out.plt", "/M0.5", "/M1"}, "",
       run("in.plt", fastPass(kNoJoin)), 0, {{"in.plt", kBend}, {"out.plt", kBendApart}}},
      {"/M with an exponent", {{"in.plt", kBend}}, {"in.plt", "out.plt", "/m1e0"}, "",
       run("in.plt", fastPass(kOneJoin), 1), 0, {{"in.plt", kBend}, {"out.plt", kBendJoined}}},
      {"/D and an unknown option",
       in,
       {"in.plt", "out.plt", "/d", "/m0.5", "/x"},
       "",
       " Unknown Option : /X\n" + readingLine("in.plt") +
           " Found 2 lines\n 0 different Pen(s) announced\nSearching for double lines\n"
           " 0 double Lines of  2  Lines found\nRestoring\n 2 Lines remain\n" +
           fastPass(kNoJoin) + " 0 lines deleted or connected\n" + kSeconds,
       0,
       written},
      {"output is a folder", {{"in.plt", kCorner}, {"sub/", ""}}, {"in.plt", "sub"}, "",
       readingLine("in.plt") + " FATAL ERROR \nError No. 21 occured\n", 1, in},
      {"output folder missing", in, {"in.plt", "nodir/out.plt"}, "",
       readingLine("in.plt") + " FATAL ERROR \nError No. 2 occured\n", 1, in},
  };
  for (const Case& c : cases) runCase(c);
}

// The file exists, so vectrim gets past its "not found" check and fails on opening: exit status 1
// after the reading line, where a missing file gives 2.
TEST(VectrimCommandLine, UnreadableInput) {
  if (geteuid() == 0) GTEST_SKIP() << "access rights do not bind root";
  std::string dir = makeScratchDir();
  writeFile(dir + "/in.plt", kCorner);
  chmod((dir + "/in.plt").c_str(), 0);
  ProgramResult result = runProgram(kVectrim, {"in.plt", "out.plt"}, dir);
  // Compared without maskedSeconds, as the run stops before it prints a time.
  EXPECT_EQ(result.console, kVectrimBanner + readingLine("in.plt") + " FATAL ERROR \nError No. 13 occured\n");
  EXPECT_EQ(result.exitStatus, 1);
  // A failure on the input must not leave an empty output file behind.
  EXPECT_FALSE(std::filesystem::exists(dir + "/out.plt"));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace hpgl::testing
