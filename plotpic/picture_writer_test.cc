// Unit tests of the picture writer: whole files with their header, pen
// changes, labels, progress dots and the header's date and time.
#include "plotpic/picture_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <unistd.h>

#include "tests/captured_console.h"

namespace hpgl::plotpic {
namespace {

// The 62 hundredths round second 1 up to 2, which is why header() spells the time as 09:15:02.
const LocalTime kMorning{1995, 7, 4, 9, 15, 1, 62};

struct WriterRun {
  std::string file;
  std::string console;
};

// Runs the writer into a string instead of a file. openMemory gets the address of run.file, so the
// text lands in the returned struct, and writePicture must have closed the output itself by the
// time it returns.
WriterRun write(const DrawingStore& store, const PictureGeometry& geometry, const ConverterSettings& settings) {
  WriterRun run;
  CapturedConsole captured;
  OutputFile out;
  out.openMemory(&run.file);
  // Vector numbers start at 2, so two stored vectors are numbers 2 and 3 and the next free number
  // is 4.
  long nextVector = static_cast<long>(store.vectors.size()) + 2;
  writePicture(store, geometry, settings, nextVector, out, captured.console, kMorning);
  EXPECT_FALSE(out.isOpen());
  run.console = captured.text();
  return run;
}

// Every line of the picture file ends in CR LF, the last one included, so the expected text can be
// compared byte for byte.
std::string lines(std::initializer_list<const char*> texts) {
  std::string file;
  for (const char* t : texts) file += std::string(t) + "\r\n";
  return file;
}

// The six lines before the picture's first label or vector: the header at
// kMorning, the unit length, the first pen's thickness in both forms and the
// picture's size ("width,height").
std::string header(const char* inputName, const char* unitLength, const char* thickness, const char* size) {
  return std::string("%Output produced by Plotpic 1.20a on 07-04-1995, 09:15:02\r\n") +
         "%Processed HPGL-file: " + inputName + "\r\n" +
         "\\unitlength=" + unitLength + "mm%\r\n" +
         "\\special{em:linewidth " + thickness + "pt}%\r\n" +
         "\\linethickness{ " + thickness + "pt}%\r\n" +
         "\\begin{picture}(" + size + ")%\r\n";
}

ConverterSettings demoSettings() {
  ConverterSettings settings;
  settings.inputName = "DEMO.PLT";
  return settings;
}

TEST(WritePicture, TwoPensExample) {
  DrawingStore store;
  store.appendVector({0, 0, 135, 0});
  store.appendVector({135, 0, 135, 50});
  store.penChangeCount = 2;
  store.setPenChange(1, {1, 1});
  // Entry 1 only feeds the header. This one is due before vector number 3, the second vector
  // stored, so its two lines stand between the \emline lines.
  store.setPenChange(2, {3, 2});
  // Closing puts an entry with firstVector 0 behind the last change. The writer reads that entry
  // once its cursor has passed entry 2, and no vector number matches it.
  store.closePenChanges();
  ConverterSettings settings = demoSettings();
  settings.penThickness[2] = 0.5f;
  WriterRun run = write(store, {0, 0, 135, 50, 1}, settings);
  EXPECT_EQ(run.file, header("DEMO.PLT", "1.00", ".10", "135.00,50.00") + lines({
                          "\\emline{0.00}{0.00}{1}{135.00}{0.00}{2}%",
                          "\\special{em:linewidth .50pt}%",
                          "\\linethickness{ .50pt}%",
                          "\\emline{135.00}{0.00}{3}{135.00}{50.00}{4}%",
                          "\\end{picture}%",
                      }));
  EXPECT_EQ(run.console, "");
}

TEST(WritePicture, NoVectorsButLabels) {
  DrawingStore store;
  store.labels.push_back(LabelEntry{"AB", 1250, 4000, 10, 200, 250});
  ConverterSettings settings = demoSettings();
  // The two trailing blanks must not reach the header line.
  settings.inputName = "IN.PLT  ";
  settings.unitLength = 0.5f;
  settings.penThickness[1] = 1.0f;
  // The scale of 0.01 applies to the picture size and the label position alike: 2000 becomes 20.00
  // and the label's 1250 becomes 12.50.
  WriterRun run = write(store, {0, 0, 2000, 5000, 0.01}, settings);
  EXPECT_EQ(run.file, header("IN.PLT", ".50", "1.00", "20.00,50.00") + lines({
                          "\\put(12.50,40.00){\\makebox(5,0)[bl]{\\smash{\\fontsize{11}{11} \\selectfont AB}}}%",
                          "\\end{picture}%",
                      }));
}

TEST(WritePicture, PenChangesAtOneVectorAndAfterTheLast) {
  DrawingStore store;
  store.appendVector({10, 20, 30, 40});
  store.appendVector({30, 40, 10, 20});
  store.penChangeCount = 5;
  store.setPenChange(1, {1, 3});
  store.setPenChange(2, {3, 4});  // two changes before vector 3
  store.setPenChange(3, {3, 5});
  // Number 4 is one past the last vector (3). There a pen change is written only if a fill follows
  // it, and this store has no fills.
  store.setPenChange(4, {4, 6});  // after the last vector: nothing written
  store.setPenChange(5, {4, 1});
  store.closePenChanges();
  ConverterSettings settings = demoSettings();
  // Each pen's thickness equals its number, so the expected text shows which pen was taken.
  for (int pen = 1; pen <= 6; ++pen) settings.penThickness[pen] = static_cast<float>(pen);
  // The minimum (10,20) is subtracted from each end, so the point (30,40) is written as 20.00 and
  // 20.00.
  WriterRun run = write(store, {10, 20, 20, 20, 1}, settings);
  EXPECT_EQ(run.file, header("DEMO.PLT", "1.00", "3.00", "20.00,20.00") + lines({
                          "\\emline{0.00}{0.00}{1}{20.00}{20.00}{2}%",
                          "\\special{em:linewidth 4.00pt}%",
                          "\\linethickness{ 4.00pt}%",
                          "\\special{em:linewidth 5.00pt}%",
                          "\\linethickness{ 5.00pt}%",
                          "\\emline{20.00}{20.00}{3}{0.00}{0.00}{4}%",
                          "\\end{picture}%",
                      }));
}

TEST(WritePicture, WithoutPenSelectionOnlyTheHeaderThickness) {
  DrawingStore store;
  store.appendVector({0, 0, 1, 1});
  store.appendVector({1, 1, 2, 0});
  store.closePenChanges();  // nothing selected: the list stays as preset
  WriterRun run = write(store, {0, 0, 2, 1, 1}, demoSettings());
  // The search starts at the picture environment, past the header's own thickness line, which the
  // next check looks for.
  EXPECT_EQ(run.file.find("em:linewidth", run.file.find("begin{picture}")), std::string::npos);
  EXPECT_NE(run.file.find("\\special{em:linewidth .10pt}%\r\n"), std::string::npos);
}

TEST(WritePicture, ProgressDotsAndPointNumbersBeyondSixteenBits) {
  DrawingStore store;
  for (int i = 0; i < 48; ++i) store.appendVector({0, 0, 1, 1});
  EXPECT_EQ(write(store, {0, 0, 1, 1, 1}, demoSettings()).console, "");  // numbers 2 to 49
  // The 49th vector has number 50, the first multiple of the dot interval.
  store.appendVector({0, 0, 1, 1});
  EXPECT_EQ(write(store, {0, 0, 1, 1, 1}, demoSettings()).console, ".");
  while (store.vectors.size() < 20000) store.appendVector({0, 0, 1, 1});
  WriterRun run = write(store, {0, 0, 1, 1, 1}, demoSettings());
  // The last of the 20000 vectors has number 20001, and 20001 / 50 gives 400 dots. Its points are
  // 2 * 19999 + 1 = 39999 and 40000. With at least kThreadedVectors vectors, the dots also pass
  // through the output thread here.
  EXPECT_EQ(run.console, std::string(400, '.'));  // 50, 100, ..., 20000
  EXPECT_NE(run.file.find("{39999}{1.00}{1.00}{40000}%\r\n\\end{picture}%\r\n"), std::string::npos);
}

// A large picture goes to its file from a second thread, in pieces aligned
// in the file where the file has room: the same bytes and dots as one
// written to memory, also with labels before the vectors, a pen change and
// fills between them (one fill line longer than a piece) and after them.
TEST(WritePicture, LargePictureToAFileAsToMemory) {
  DrawingStore store;
  store.labels.push_back(LabelEntry{"AB", 1250, 4000, 10, 200, 250});
  store.penChangeCount = 2;
  store.setPenChange(1, {1, 1});
  store.setPenChange(2, {30001, 2});
  store.closePenChanges();
  for (int i = 0; i < 60000; ++i) {
    if (i == 20000 || i == 40000) {
      // Vector i has number i + 2, so each fill comes just before the vector appended below in the
      // same turn. Numbers 20002 and 40002, like the pen change at 30001, fall inside blocks of
      // 4096 vectors, not at their borders.
      FillEntry fill{i + 2, 2, false, {{{0, 0}, {1, 0}, {1, 1}}}};
      if (i == 40000) fill.subpolygons[0].assign(20000, Point{0.5, 0.25});
      store.fills.push_back(fill);
    }
    // The coordinates vary from vector to vector, so that blocks written in the wrong order or
    // place would change the bytes.
    double x = i % 997;
    store.appendVector({x, double(i % 13), x + 1, double(i % 7)});
  }
  // 60002 is one past the last vector, so only the block that ends the picture may write this
  // fill.
  store.fills.push_back(FillEntry{60002, 2, true, {{{0, 0}, {2, 0}, {2, 2}}}});
  ConverterSettings settings = demoSettings();
  WriterRun inMemory = write(store, {0, 0, 997, 13, 0.1}, settings);

  // The output name is set only after the run to memory, and the process number keeps test runs
  // going on at the same time out of each other's file.
  settings.outputName = ::testing::TempDir() + "plotpic_large_picture.pic." + std::to_string(::getpid());
  CapturedConsole captured;
  {
    OutputFile out(settings.outputName, OutputFile::Mode::kCreate);
    writePicture(store, {0, 0, 997, 13, 0.1}, settings, 60002, out, captured.console, kMorning);
  }
  std::FILE* file = std::fopen(settings.outputName.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  std::string written;
  char piece[4096];
  // A read of zero bytes ends the loop, and the last piece may be shorter than the array.
  for (std::size_t n; (n = std::fread(piece, 1, sizeof piece, file)) > 0;) written.append(piece, n);
  std::fclose(file);
  std::remove(settings.outputName.c_str());
  EXPECT_EQ(written.size(), inMemory.file.size());
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing both texts, which are megabytes
  // long.
  EXPECT_TRUE(written == inMemory.file);
  EXPECT_EQ(captured.text(), inMemory.console);
  // Labels are written before the vectors, so their warning precedes all the dots. The last vector
  // is number 60001, which gives 1200 dots.
  EXPECT_TRUE(inMemory.console.ends_with("set to 20pt." + std::string(1200, '.')));  // 50, 100, ..., 60000
}

// The cases sit on both sides of the 50 hundredths limit and carry through minutes into hours. The
// date is never carried: half a second before midnight keeps its day and reads 24:00:00.
TEST(HeaderTimeText, RoundsToTheNearestSecond) {
  const struct {
    LocalTime time;
    const char* text;
  } cases[] = {
      {{1995, 7, 4, 9, 15, 1, 49}, "07-04-1995, 09:15:01"},
      {{1995, 7, 4, 9, 15, 1, 50}, "07-04-1995, 09:15:02"},
      {{2024, 12, 31, 9, 59, 59, 50}, "12-31-2024, 10:00:00"},
      {{2024, 1, 2, 23, 59, 59, 50}, "01-02-2024, 24:00:00"},
      {{2024, 1, 2, 0, 0, 0, 0}, "01-02-2024, 00:00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(headerTimeText(c.time), c.text);
}

}  // namespace
}  // namespace hpgl::plotpic
