// Unit tests of plotpic's command line: the derived output name, option
// values, pen thickness groups and the overwrite question.
#include "plotpic/command_line.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tests/captured_console.h"

namespace hpgl::plotpic {
namespace {

// Exercises the parser with tables that pair an input with its expected result. Name derivation is
// called directly; the other tests use a fixture that makes a temporary directory with a real
// input file. Its parse helper returns the console text and leaves the parser's result in result_,
// which the next parse overwrites.
TEST(DerivedOutputName, LastComponentUpToItsFirstDot) {
  const struct {
    const char* input;
    const char* output;
  } cases[] = {
      {"DRAW.PLT", "DRAW.PIC"},     {"draw.plt", "draw.pic"},         {"A.B.PLT", "A.PIC"},
      {"a.b.plt", "a.pic"},         {"DRAW", "DRAW.PIC"},             {"dir.v2/x", "dir.v2/x.pic"},
      {".hidden", ".hidden.pic"},   {"../plots/draw.plt", "../plots/draw.pic"},
      {"../PLOTS/DRAW.PLT", "../PLOTS/DRAW.PIC"}, {"/tmp/.a.b", "/tmp/.a.pic"},
      {"Draw.PLT", "Draw.pic"},     {"X.", "X.PIC"}, {"plots/DRAW.PLT", "plots/DRAW.pic"},
  };
  for (const auto& c : cases) EXPECT_EQ(derivedOutputName(c.input), c.output) << c.input;
}

class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this must be a writable array.
    char pattern[] = "/tmp/plotpic-cl-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    input_ = dir_ + "/in.plt";
    // The temporary stream closes at the end of the statement, so the text is in the file before a
    // test parses.
    std::ofstream(input_) << "PA0,0;";
  }
  void TearDown() override {
    // The files go first, since a directory can be removed only when empty. in.pic exists in just
    // one test, so the results are not checked.
    std::remove(input_.c_str());
    std::remove((dir_ + "/in.pic").c_str());
    std::remove(dir_.c_str());
  }

  // Parses `options` after the input name; returns the console text.
  std::string parse(std::vector<std::string> words, ConverterSettings& settings, int key = -1) {
    CapturedConsole captured;
    // Every key request gets the same answer; the default -1 means end of input.
    result_ = parseCommandLine(words, settings, captured.console, [key] { return key; });
    std::string text = captured.text();
    return text;
  }

  std::string dir_, input_;
  CommandLineResult result_{};
};

TEST_F(CommandLineTest, OptionValues) {
  ConverterSettings s;
  // Lower-case letters and an exponent are accepted: "/h1e2" gives 100. The empty text also shows
  // that no overwrite question is asked while in.pic does not exist.
  EXPECT_EQ(parse({input_, "/w100", "/r-", "/U0.5", "/h1e2", "/l", "/I", "/t"}, s), "");
  EXPECT_TRUE(result_.goOn);
  EXPECT_EQ(s.outputName, dir_ + "/in.pic");
  EXPECT_EQ(s.pictureWidth, 100);
  EXPECT_EQ(s.pictureHeight, 100);
  EXPECT_EQ(s.unitLength, 0.5f);
  EXPECT_EQ(s.rotation, -1);
  EXPECT_TRUE(s.oldFontNames);
  EXPECT_TRUE(s.useScalingPoints);
  EXPECT_TRUE(s.turnLabels);

  const struct {
    const char* option;
    int rotation;
  } rotations[] = {{"/R", 1}, {"/R+", 1}, {"/R+-", 1}, {"/R-", -1}, {"/R--", 1}};
  for (const auto& r : rotations) {
    parse({input_, r.option}, s);
    EXPECT_EQ(s.rotation, r.rotation) << r.option;
  }

  // Applied from the last word, the width goes 0, 50, 100, so the first option holds.
  parse({input_, "/W100", "/W50", "/W"}, s);
  EXPECT_EQ(s.pictureWidth, 100);
  // Without a number the width becomes 0, not the default of 135.
  parse({input_, "/W"}, s);
  EXPECT_EQ(s.pictureWidth, 0);
  // The same settings object is passed again, so this also checks that earlier values are cleared.
  parse({input_}, s);
  EXPECT_EQ(s.pictureWidth, 135);
  EXPECT_EQ(s.rotation, 0);
}

TEST_F(CommandLineTest, PenThicknessGroups) {
  const struct {
    const char* option;
    std::array<float, 7> pens;
  } cases[] = {
      {"/P0.51.00.8", {0.1f, 0.5f, 1.0f, 0.8f, 0.1f, 0.1f, 0.1f}},
      {"/P1", {0.1f, 1.0f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f}},
      {"/P.5", {0.1f, 0.5f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f}},
      {"/P0.10.20.30.40.50.60.7", {0.1f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}},
      {"/P0.51", {0.1f, 0.5f, 1.0f, 0.1f, 0.1f, 0.1f, 0.1f}},
      {"/P", {0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f}},
  };
  for (const auto& c : cases) {
    ConverterSettings s;
    parse({input_, c.option}, s);
    // Entry 0 is not compared. "/P0.51" splits into "0.5" and "1", and in the case with seven
    // groups the last, 0.7, reaches no pen.
    for (int pen = 1; pen <= 6; ++pen) EXPECT_EQ(s.penThickness[pen], c.pens[pen]) << c.option << " pen " << pen;
  }
}

TEST_F(CommandLineTest, OverwriteAnswers) {
  std::ofstream(dir_ + "/in.pic") << "old";
  const struct {
    int key;
    bool goOn;
    const char* echo;
  } cases[] = {{'y', true, "y"}, {'Y', true, "Y"}, {'n', false, "n"}, {'\r', false, ""}, {-1, false, ""}};
  // The existing in.pic serves all cases, as each expects the question again.
  for (const auto& c : cases) {
    ConverterSettings s;
    std::string console = parse({input_}, s, c.key);
    // Return and end of input echo no character, yet the line is still ended.
    EXPECT_EQ(console, " Overwrite " + dir_ + "/in.pic ? (Y/N) " + c.echo + "\n") << c.key;
    EXPECT_EQ(result_.goOn, c.goOn) << c.key;
    if (!c.goOn) {
      EXPECT_EQ(result_.exitStatus, 2);
    }
  }
}

}  // namespace
}  // namespace hpgl::plotpic
