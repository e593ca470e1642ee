// End-to-end tests of plotpic's command line: usage, file checks, output
// names, the overwrite question, options and exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/plotpic_test_support.h"

namespace hpgl::testing {
namespace {

// The usage text as plotpic prints it for a bad command line; every other
// run that ends with the usage text must print the same.
const std::string& usageText() {
  // The lambda initializes a static, so plotpic runs without arguments once, on the first call,
  // and later calls return the stored text.
  static const std::string usage = [] {
    std::string dir = makeScratchDir();
    ProgramResult result = runProgram(kPlotpic, {}, dir, "");
    std::filesystem::remove_all(dir);
    // The banner is cut off by its length, not compared. substr throws when the start lies beyond
    // the end, so the clamp turns a console shorter than the banner into an empty string, which
    // then fails in the tests' own expectations.
    return result.console.substr(std::min(result.console.size(), kPlotpicBanner.size()));
  }();
  return usage;
}

// The console of a normal run on the frame fixture (10000 x 7200 units).
std::string frameRun(const std::string& input, const std::string& output,
                     const std::string& size = "135.00 x 97.20", const std::string& between = "") {
  // `between` is inserted as it is, so it must bring its own line end, as the rotation message
  // does.
  return "Reading " + input + "\n" + between + "width x height: " + size + " mm\nWriting " + output + "\n";
}

// One run of plotpic in a scratch folder of its own: the files it finds, its command line, and
// what it must print, return and leave behind.
struct Case {
  const char* title;
  std::vector<std::string> inputs;  // created with the frame fixture; "dir/" makes a folder
  std::vector<std::string> arguments;  // "@" stands for the scratch folder
  // Answers to the overwrite question; when it is empty the question meets the end of input, which
  // counts as a refusal.
  std::string keys;
  std::string console;  // after the banner; "@" stands for the scratch folder
  // In the table, 2 marks runs refused before the input is read, 1 runs that fail after "Reading",
  // and 0 normal ends.
  int exitStatus;
  // When empty, the run must leave the folder exactly as it was set up, and the loop checks that
  // instead.
  std::vector<std::string> written;  // files that must hold a picture afterwards
};

// The usage text names the program's arguments and every option; --help
// and -h (in any case) show it and end normally.
TEST(PlotpicCommandLine, UsageAndHelp) {
  const std::string& usage = usageText();
  EXPECT_TRUE(usage.starts_with(" Usage : Plotpic input [output] [options]\n")) << usage;
  // The leading blanks tie the match to the option's own entry in the list, not to a mention of it
  // elsewhere in the text.
  for (const char* option : {"/L ", "/I ", "/R ", "/W ", "/H ", "/U ", "/Px.x"}) {
    EXPECT_NE(usage.find(std::string("   ") + option), std::string::npos) << option;
  }
  EXPECT_TRUE(usage.ends_with("\n\n"));
  for (const char* help : {"--help", "-H", "-h"}) {
    std::string dir = makeScratchDir();
    ProgramResult result = runProgram(kPlotpic, {help}, dir, "");
    std::filesystem::remove_all(dir);
    EXPECT_EQ(result.exitStatus, 0) << help;
    // Only the beginning is compared, so help may continue after the usage text; the /T entry is
    // looked for separately.
    EXPECT_TRUE(result.console.starts_with(kPlotpicBanner + usage)) << help << "\n" << result.console;
    EXPECT_NE(result.console.find("\n   /T   : ", usage.size()), std::string::npos) << help;
  }
}

TEST(PlotpicCommandLine, Cases) {
  // Both cases that expect this also supply the key "y", yet no question appears in the console:
  // the check comes before the overwrite question.
  const std::string sameFile = " Input and output are the same file \n";
  // The sizes follow from the frame's ratio, 7200 / 10000 = 0.72: /W100 gives a height of 72.00,
  // /H100 a width of 100 / 0.72 = 138.89. Rotation swaps the sides, so the default width of 135
  // gives 135 / 0.72 = 187.50. With both /W100 and /H100 the width decides, as 138.89 would exceed
  // it. In the case of ten words, in.plt and /1 to /9 use up the limit, so /X is not reported.
  const Case cases[] = {
      {"no arguments", {}, {}, "", usageText(), 2, {}},
      {"option first", {"in.plt"}, {"/L", "in.plt"}, "", usageText(), 2, {}},
      {"version", {}, {"--version", "x"}, "", "", 0, {}},
      {"not found", {}, {"nofile.plt"}, "", "nofile.plt not found \n", 2, {}},
      {"folder is not a file", {"sub/"}, {"sub"}, "", "sub not found \n", 2, {}},
      {"derived name in capitals", {"IN.PLT"}, {"IN.PLT"}, "", frameRun("IN.PLT", "IN.PIC"), 0, {"IN.PIC"}},
      {"derived name, lower case", {"draw.plt"}, {"draw.plt"}, "", frameRun("draw.plt", "draw.pic"), 0,
       {"draw.pic"}},
      {"first dot of the last component", {"v1.0/a.b.plt"}, {"v1.0/a.b.plt"}, "",
       frameRun("v1.0/a.b.plt", "v1.0/a.pic"), 0, {"v1.0/a.pic"}},
      {"no dot", {"DRAW"}, {"DRAW"}, "", frameRun("DRAW", "DRAW.PIC"), 0, {"DRAW.PIC"}},
      {"absolute paths", {"in.plt"}, {"@/in.plt", "@/b.tex", "/W100"}, "",
       frameRun("@/in.plt", "@/b.tex", "100.00 x 72.00"), 0, {"b.tex"}},
      {"overwrite refused", {"in.plt", "out.tex"}, {"in.plt", "out.tex"}, "n",
       " Overwrite out.tex ? (Y/N) n\n", 2, {}},
      {"overwrite at end of input", {"in.plt", "out.tex"}, {"in.plt", "out.tex"}, "",
       " Overwrite out.tex ? (Y/N) \n", 2, {}},
      {"overwrite y", {"in.plt", "out.tex"}, {"in.plt", "out.tex"}, "y",
       " Overwrite out.tex ? (Y/N) y\n" + frameRun("in.plt", "out.tex"), 0, {"out.tex"}},
      {"overwrite Y", {"in.plt", "in.pic"}, {"in.plt"}, "Y",
       " Overwrite in.pic ? (Y/N) Y\n" + frameRun("in.plt", "in.pic"), 0, {"in.pic"}},
      {"same file", {"in.plt"}, {"in.plt", "in.plt"}, "y", sameFile, 2, {}},
      {"same file by another path", {"in.plt"}, {"in.plt", "@/./in.plt"}, "y", sameFile, 2, {}},
      {"width and -90 degrees", {"in.plt"}, {"in.plt", "/w100", "/r-"}, "",
       frameRun("in.plt", "in.pic", "100.00 x 138.89", "Rotating output for -90 Degrees \n"), 0, {"in.pic"}},
      {"+90 degrees", {"in.plt"}, {"in.plt", "/R+"}, "",
       frameRun("in.plt", "in.pic", "135.00 x 187.50", "Rotating output for  90 Degrees \n"), 0, {"in.pic"}},
      {"first of two widths holds", {"in.plt"}, {"in.plt", "/W100", "/W50"}, "",
       frameRun("in.plt", "in.pic", "100.00 x 72.00"), 0, {"in.pic"}},
      {"height alone", {"in.plt"}, {"in.plt", "/H100"}, "", frameRun("in.plt", "in.pic", "138.89 x 100.00"), 0,
       {"in.pic"}},
      {"width and height", {"in.plt"}, {"in.plt", "/W100", "/H100"}, "",
       frameRun("in.plt", "in.pic", "100.00 x 72.00"), 0, {"in.pic"}},
      {"unit length", {"in.plt"}, {"in.plt", "/U2"}, "", frameRun("in.plt", "in.pic"), 0, {"in.pic"}},
      {"surplus word", {"in.plt"}, {"in.plt", "out.tex", "extra", "/I"}, "",
       " Unknown Option: EXTRA\n" + frameRun("in.plt", "out.tex"), 0, {"out.tex"}},
      {"unknown options, last first", {"in.plt"}, {"in.plt", "/X", "/y", "/"}, "",
       " Unknown Option: /\n Unknown Option: /Y\n Unknown Option: /X\n" + frameRun("in.plt", "in.pic"), 0,
       {"in.pic"}},
      {"ten words at most", {"in.plt"}, {"in.plt", "/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8", "/9", "/X"}, "",
       " Unknown Option: /9\n Unknown Option: /8\n Unknown Option: /7\n Unknown Option: /6\n"
       " Unknown Option: /5\n Unknown Option: /4\n Unknown Option: /3\n Unknown Option: /2\n"
       " Unknown Option: /1\n" +
           frameRun("in.plt", "in.pic"),
       0, {"in.pic"}},
      {"zero unit length", {"in.plt"}, {"in.plt", "/U0"}, "", "Reading in.plt\n\nDivision by Zero\n", 1, {}},
      {"output folder missing", {"in.plt"}, {"in.plt", "nodir/x.pic"}, "",
       "Reading in.plt\nwidth x height: 135.00 x 97.20 mm\nWriting nodir/x.pic\nError No. 2  occured\n", 1, {}},
  };
  const std::string frame = plotpicFixture("frame.plt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    std::string dir = makeScratchDir();
    for (const std::string& name : c.inputs) {
      // A name ending in "/" only makes a folder; there is no content to write.
      if (name.back() == '/') {
        std::filesystem::create_directories(dir + "/" + name);
        continue;
      }
      // For a plain name the parent is the scratch folder itself, and create_directories accepts a
      // folder that exists.
      std::filesystem::create_directories(std::filesystem::path(dir + "/" + name).parent_path());
      // Files in the role of an existing output get "old" instead of a drawing, so a picture found
      // there later must come from this run.
      writeFile(dir + "/" + name, name == "out.tex" || name == "in.pic" ? "old" : frame);
    }
    std::vector<std::string> arguments;
    // The scratch folder's name is known only now, so "@" is replaced here and, in the same way,
    // in the expected console.
    for (const std::string& a : c.arguments) arguments.push_back(expandDir(a, dir));
    ProgramResult result = runProgram(kPlotpic, arguments, dir, c.keys);
    EXPECT_EQ(result.console, kPlotpicBanner + expandDir(c.console, dir));
    EXPECT_EQ(result.exitStatus, c.exitStatus);
    for (const std::string& name : c.written) {
      EXPECT_NE(maskedPicture(readFile(dir + "/" + name)).find("\\begin{picture}"), std::string::npos) << name;
    }
    // A run that ends before writing leaves every file as it was.
    if (c.written.empty()) {
      for (const std::string& name : c.inputs) {
        if (name.back() == '/') continue;
        // This choice of content must stay the same as the one used when the files were created
        // above.
        EXPECT_EQ(readFile(dir + "/" + name), name == "out.tex" || name == "in.pic" ? "old" : frame) << name;
      }
      std::set<std::string> expected, found;
      // The listing below does not descend into folders, so only the first component counts:
      // "sub/" gives "sub", and a name without a slash is kept whole because find returns npos.
      for (const std::string& name : c.inputs) expected.insert(name.substr(0, name.find('/')));
      for (const auto& entry : std::filesystem::directory_iterator(dir)) found.insert(entry.path().filename());
      // Comparing the sets also catches an input that has disappeared.
      EXPECT_EQ(found, expected) << "a file was created";
    }
    // The checks in this loop are EXPECTs, which do not end the test, so the folder is removed
    // after a failed case too and the next case still runs.
    std::filesystem::remove_all(dir);
  }
}

}  // namespace
}  // namespace hpgl::testing
