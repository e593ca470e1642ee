// End-to-end tests of whole vectrim runs: the console picture and the
// output file of the per-pen passes and their options, the empty input,
// the failures that end a run, and the line-table limit.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/vectrim_test_support.h"

namespace hpgl::testing {
namespace {

// Drives the vectrim program from outside: a case pairs an input drawing and options with the
// console text, exit status and output file it must give, and runCase runs the program on it in a
// scratch folder and compares all three. The expected console is put together from small builders
// in the order the program prints: reading line, counts, passes, total. Nothing is shared between
// cases, so they can be reordered or extended freely.
struct Case {
  const char* title;
  std::string input;
  // Appended after the two file names, in this order.
  std::vector<std::string> options;
  std::string console;  // after the banner, seconds masked
  int exitStatus;
  // The whole file, byte for byte, with its CR LF line ends.
  std::string output;
};

// The checks are EXPECTs, which let the function go on after a mismatch, so one run reports
// console, status and output together and still reaches the removal of its folder.
void runCase(const Case& c) {
  SCOPED_TRACE(c.title);
  std::string dir = makeScratchDir();
  writeFile(dir + "/in.plt", c.input);
  std::vector<std::string> arguments = {"in.plt", "out.plt"};
  arguments.insert(arguments.end(), c.options.begin(), c.options.end());
  ProgramResult result = runProgram(kVectrim, arguments, dir);
  // Masking changes the text only if it ends in a well-formed seconds line. A malformed figure
  // therefore stays and fails the comparison, and a run that ends in an error is compared as it
  // is.
  EXPECT_EQ(maskedSeconds(result.console), kVectrimBanner + c.console);
  EXPECT_EQ(result.exitStatus, c.exitStatus);
  std::string output = readFile(dir + "/out.plt");
  // The expected size decides: a long output is reported by its first difference with some
  // context, as printing both texts in full would bury the failure.
  if (c.output.size() < 2000) {
    EXPECT_EQ(output, c.output);
  } else {
    EXPECT_EQ(firstDifference(output, c.output), "");
  }
  std::filesystem::remove_all(dir);
}

// The "#" is what maskedSeconds puts in place of the figure.
const std::string kEnd = " # Seconds needed\n";
const std::string kWriting = "\nWriting output\n\n";
// The text of a pass under /N, which neither sorts nor joins. It is built from kWriting, which
// must stay defined above it.
const std::string kNoAction = " --- no action\n" + kWriting;

// Counts removed doubles and joined lines over all passes: three lines joined into one add 2.
std::string total(int n) { return " " + std::to_string(n) + " lines deleted or connected\n" + kEnd; }
// Leaves no room for the zero-length count, which is printed between these two lines, so a case
// with such vectors spells out its console itself.
std::string found(int lines, int pens) {
  return readingLine("in.plt") + " Found " + std::to_string(lines) + " lines\n " + std::to_string(pens) +
         " different Pen(s) announced\n";
}
// Reading fails before the counts are printed, so neither they nor the seconds line follow.
std::string fatal(const std::string& message) { return readingLine("in.plt") + " FATAL ERROR \n" + message; }

TEST(VectrimRun, Passes) {
  // Pen 2 gets a chain of three lines, pen 5 a single one and pen 3 none, so 4 lines are found
  // with 3 pens announced. Joining leaves one line for each of the two pens in use, a total of 2.
  const std::string twoPens = "SP2;PU0,0;PD10,0,20,0,30,0;SP5;PU0,5;PD0,10;SP3;";
  // In these cases, passes per pen come with two or more announced pens unless /P is given. The
  // announcements count, not the pens in use: after /D only pen 3 has a line left, and it still
  // gets a pass of its own.
  const Case cases[] = {
      {"one group, joined, with a zero-length vector",
       "PU0,0;PD10,0,20,0,20,0,30,0;",
       {},
       readingLine("in.plt") + " Lines of length Zero : 1 \n Found 3 lines\n 0 different Pen(s) announced\n"
                               "\nSorting\nConnecting Lines\n\nRun 1 \n 2  Lines connected\n\nRun 2 \n 0  Lines connected\n" +
           kWriting + total(2),
       0,
       "IN;SP1;\r\nSP1;\r\nPU0,0;PD30,0\r\n"},
      {"fewest lines first; an announced pen without lines gets no pass",
       twoPens,
       {},
       found(4, 3) + " Pen 2 : 3 lines\n Pen 5 : 1 lines\n"
                     " Optimizing Pen 5 \nSorting\nConnecting Lines\n\nRun 1 \n 0  Lines connected\n" +
           kWriting +
           " Optimizing Pen 2 \nSorting\nConnecting Lines\n\nRun 1 \n 2  Lines connected\n\nRun 2 \n 0  Lines connected\n" +
           kWriting + total(2),
       0,
       "IN;SP1;\r\nSP5;\r\nPU0,5;PD0,10\r\nSP2;\r\nPU0,0;PD30,0\r\n"},
      {"slow joining per pen",
       twoPens,
       {"/S"},
       found(4, 3) + " Pen 2 : 3 lines\n Pen 5 : 1 lines\n Optimizing Pen 5 \nConnecting Lines\n\nRun 1 \n 0  Lines connected\n" +
           kWriting + " Optimizing Pen 2 \nConnecting Lines\n\nRun 1 \n 2  Lines connected\n\nRun 2 \n 0  Lines connected\n" +
           kWriting + total(2),
       0,
       "IN;SP1;\r\nSP5;\r\nPU0,5;PD0,10\r\nSP2;\r\nPU0,0;PD30,0\r\n"},
      {"ties go to the lower pen; lines before any SP are pen 1",
       "PU0,0;PD0,9;SP4;PU1,1;PD2,1;SP3;PU5,5;PD6,5;",
       {"/N"},
       found(3, 2) + " Pen 1 : 1 lines\n Pen 3 : 1 lines\n Pen 4 : 1 lines\n Optimizing Pen 1 " + kNoAction +
           " Optimizing Pen 3 " + kNoAction + " Optimizing Pen 4 " + kNoAction + total(0),
       0,
       "IN;SP1;\r\nSP1;\r\nPU0,0;PD0,9\r\nSP3;\r\nPU5,5;PD6,5\r\nSP4;\r\nPU1,1;PD2,1\r\n"},
      {"retiring a pen moves the last lines of the others to the front",
       "SP1;PU0,0;PD1,0;SP2;PU0,1;PD1,1;SP1;PU0,2;PD1,2;SP3;PU0,3;PD1,3,2,3;SP2;PU0,4;PD1,4;SP3;PU0,5;PD1,5;",
       {"/N"},
       found(7, 3) + " Pen 1 : 2 lines\n Pen 2 : 2 lines\n Pen 3 : 3 lines\n Optimizing Pen 1 " + kNoAction +
           " Optimizing Pen 2 " + kNoAction + " Optimizing Pen 3 " + kNoAction + total(0),
       0,
       "IN;SP1;\r\nSP1;\r\nPU0,0;PD1,0\r\nPU0,2;PD1,2\r\nSP2;\r\nPU0,4;PD1,4\r\nPU0,1;PD1,1\r\n"
       "SP3;\r\nPU1,3;PD2,3\r\nPU0,3;PD1,3\r\nPU0,5;PD1,5\r\n"},
      {"only pen 4 announced: one pass with pen 1",
       "SP4;PU0,0;PD5,5;",
       {"/N"},
       found(1, 1) + kNoAction + total(0),
       0,
       "IN;SP1;\r\nSP1;\r\nPU0,0;PD5,5\r\n"},
      {"/P: one pass over all pens",
       twoPens,
       {"/P", "/N"},
       found(4, 3) + " Optimizing output for 1 Pen\n" + kNoAction + total(0),
       0,
       "IN;SP1;\r\nSP1;\r\nPU0,0;PD10,0\r\nPU10,0;PD20,0\r\nPU20,0;PD30,0\r\nPU0,5;PD0,10\r\n"},
      {"/N /A: chains in slot order",
       "PU0,0;PD10,0;PU20,0;PD30,0;PU10,0;PD20,0;",
       {"/N", "/A"},
       found(3, 0) + kNoAction + total(0),
       0,
       "IN;SP1;\r\nSP1;\r\nPU0,0;PD10,0\r\nPD20,0\r\nPD30,0\r\n"},
      {"/A per pen",
       twoPens,
       {"/A", "/N"},
       found(4, 3) + " Pen 2 : 3 lines\n Pen 5 : 1 lines\n Optimizing Pen 5 " + kNoAction + " Optimizing Pen 2 " +
           kNoAction + total(0),
       0,
       "IN;SP1;\r\nSP5;\r\nPU0,5;PD0,10\r\nSP2;\r\nPU0,0;PD10,0\r\nPD20,0\r\nPD30,0\r\n"},
      {"/D: the double keeps the higher pen; the total counts it",
       "SP1;PU0,0;PD100,0;SP3;PU100,0;PD0,0;",
       {"/D", "/N"},
       found(2, 2) + "Searching for double lines\n 1 double Lines of  2  Lines found\nRestoring\n 1 Lines remain\n"
                     " Pen 3 : 1 lines\n Optimizing Pen 3 " +
           kNoAction + total(1),
       0,
       "IN;SP1;\r\nSP3;\r\nPU0,0;PD100,0\r\n"},
      {"empty input",
       "",
       {},
       found(0, 0) + "\nSorting\nConnecting Lines\n\nRun 1 \n 0  Lines connected\n" + kWriting + total(0),
       0,
       "IN;SP1;\r\nSP1;\r\n"},
      {"no lines and two pens: no pass", "SP1;SP2;", {}, found(0, 2) + total(0), 0, "IN;SP1;\r\n"},
  };
  for (const Case& c : cases) runCase(c);
}

TEST(VectrimRun, Failures) {
  const std::string pastEnd = "Error No. 62 occured\n";
  // The output keeps what was passed through before the failure, such as the CI or TL line, but no
  // vectors, since those are written by the passes after reading. The unfinished label is not
  // written either.
  const Case cases[] = {
      {"end inside the parameters", "PA10,", {}, fatal(pastEnd), 1, "IN;SP1;\r\n"},
      {"end after a one-character number", "PU0,0;CI5;PD10,5", {}, fatal(pastEnd), 1,
       "IN;SP1;\r\nSP1;PU0,0;CI5,5;\r\n"},
      {"end inside a label", "TL2;LBabc", {}, fatal(pastEnd), 1, "IN;SP1;\r\nTL 2;\r\n"},
      {"SP as the last bytes", "SP", {}, fatal(pastEnd), 1, "IN;SP1;\r\n"},
      {"DT as the last bytes", "DT", {}, fatal(pastEnd), 1, "IN;SP1;\r\n"},
  };
  for (const Case& c : cases) runCase(c);
}

// A chain of unit lines along the x axis: chainOf(3) gives "PU0,0;PD1,0,2,0,3,0;".
std::string chainOf(int lines) {
  std::string input = "PU0,0;PD";
  for (int k = 1; k <= lines; ++k) input += (k > 1 ? "," : "") + std::to_string(k) + ",0";
  return input + ";";
}

// 32766 lines were once the table's limit; a line more must change nothing
// but the count.
TEST(VectrimRun, NoLimitAtTheOldTableSize) {
  for (int lines : {32766, 32767}) {
    // CA1 is passed through during reading, so its line stands ahead of the pass's own "SP1;".
    std::string output = "IN;SP1;\r\nSP1;CA1;\r\nSP1;\r\n";
    for (int k = 1; k <= lines; ++k) output += "PU" + std::to_string(k - 1) + ",0;PD" + std::to_string(k) + ",0\r\n";
    // A dot appears whenever the next free slot reaches a multiple of 50. After 32766 or 32767
    // lines that slot is 32767 or 32768, and both divided by 50 give 655 whole steps. Under /N the
    // chain stays unjoined, so every line must show up in the output.
    runCase({"lines fit", "CA1;" + chainOf(lines), {"/N"},
             readingLine("in.plt", 655) + " Found " + std::to_string(lines) + " lines\n 0 different Pen(s) announced\n" +
                 kNoAction + total(0),
             0, output});
  }
}

}  // namespace
}  // namespace hpgl::testing
