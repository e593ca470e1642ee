// End-to-end tests of plotpic's output: the whole picture file (with the
// header's date and time masked) and the console, for the picture writer,
// labels and fonts, line types, arcs and circles and the error report.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/plotpic_test_support.h"
#include "tests/run_program.h"

namespace hpgl::testing {
namespace {

const std::string kFixtures = std::string(FIXTURE_DIR) + "/plotpic_writer/";

struct WriterCase {
  const char* id;     // expected files: <id>.console and, when a picture is written, <id>.pic
  const char* input;  // <input>.plt, copied into the working folder
  std::vector<std::string> options;
  const char* output = nullptr;  // the output argument; default: derived from the input
};

bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// The picture with its date and time masked, and with LF line ends like the
// expected files once every line has been checked to end with CR LF.
std::string comparablePicture(const std::string& file) {
  std::string masked = maskedPicture(file);
  EXPECT_FALSE(masked.starts_with("(no header) ")) << "header line: " << file.substr(0, file.find('\n'));
  std::string text;
  for (std::size_t i = 0; i < masked.size(); ++i) {
    if (masked[i] == '\r' && i + 1 < masked.size() && masked[i + 1] == '\n') continue;
    if (masked[i] == '\n' && (i == 0 || masked[i - 1] != '\r')) ADD_FAILURE() << "line without CR at byte " << i;
    text += masked[i];
  }
  return text;
}

void runCase(const WriterCase& c) {
  SCOPED_TRACE(c.id);
  std::string dir = makeScratchDir();
  std::string input = std::string(c.input) + ".plt";
  writeFile(dir + "/" + input, readFile(kFixtures + input));
  ::mkdir((dir + "/adir").c_str(), 0755);
  std::vector<std::string> arguments{input};
  if (c.output != nullptr) arguments.push_back(c.output);
  arguments.insert(arguments.end(), c.options.begin(), c.options.end());

  ProgramResult result = runProgram(PLOTPIC_PATH, arguments, dir);
  EXPECT_EQ(result.console, readFile(kFixtures + c.id + ".console"));

  std::string expectedPicture = kFixtures + c.id + ".pic";
  std::string picture = dir + "/" + c.input + ".pic";
  if (exists(expectedPicture)) {
    EXPECT_EQ(result.exitStatus, 0);
    ASSERT_TRUE(exists(picture));
    EXPECT_EQ(comparablePicture(readFile(picture)), readFile(expectedPicture));
  } else {
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_FALSE(exists(picture)) << "a failure while reading creates no picture";
  }
}

TEST(PlotpicWriter, PictureFiles) {
  const WriterCase cases[] = {
      {"two_pens", "two_pens", {"/P0.10.5"}},  // pen 2 at 0.5
      {"empty", "empty", {}},                  // no vectors, no labels
      {"labels_only", "labels_only", {}},
      {"pen_changes", "pen_changes", {"/P0.10.20.30.40.50.6"}},  // same vector; after the last
      {"progress", "progress", {}},                              // dots and a warning
  };
  for (const WriterCase& c : cases) runCase(c);
}

TEST(PlotpicWriter, LabelsAndFonts) {
  const WriterCase cases[] = {
      {"label_forms", "label_forms", {}},
      {"label_forms_old", "label_forms", {"/L"}},
      {"label_forms_rotated", "label_forms", {"/L", "/R"}},  // direction 1 becomes a box
      {"font_ladder", "font_ladder", {}},                    // 1.053, 1.405, 1.7572, 4.217
      {"font_ladder_old", "font_ladder", {"/L"}},
      {"escapes", "escapes", {}},
  };
  for (const WriterCase& c : cases) runCase(c);
}

TEST(PlotpicWriter, LineTypesArcsAndCircles) {
  const WriterCase cases[] = {
      {"line_types", "line_types", {"/W500.5"}},  // picture units = plotter units
      {"arcs", "arcs", {}},
  };
  for (const WriterCase& c : cases) runCase(c);
}

TEST(PlotpicWriter, ErrorReport) {
  const WriterCase cases[] = {
      {"no_terminator", "no_terminator", {}},  // Error No. 62
      {"pattern_zero", "pattern_zero", {}},    // Division by Zero
      {"angle_range", "angle_range", {}},      // Error No. 215
      {"output_directory", "disk_full", {}, "adir"},
      {"output_missing_folder", "disk_full", {}, "nodir/x.pic"},
  };
  for (const WriterCase& c : cases) runCase(c);
}

TEST(PlotpicWriter, DiskFull) {
  if (!exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  std::string dir = makeScratchDir();
  writeFile(dir + "/disk_full.plt", readFile(kFixtures + "disk_full.plt"));
  ProgramResult result = runProgram(PLOTPIC_PATH, {"disk_full.plt", "/dev/full"}, dir);
  EXPECT_EQ(result.console, readFile(kFixtures + "disk_full.console"));
  EXPECT_EQ(result.exitStatus, 1);
}

}  // namespace
}  // namespace hpgl::testing
