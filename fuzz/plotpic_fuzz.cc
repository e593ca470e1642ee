// Fuzz target for plotpic's whole path in memory: reading pass, pen-change
// list, quarter turn and scale, picture writer, with the run settings chosen
// by the first byte. A failure number is a defined end of the run; any other
// exception, a crash, a sanitizer report or a run of more than a second is a
// defect. A picture that was written must be complete.
//
// A patterned line may be cut into up to 10000 patterns, so a command of a
// dozen bytes can draw 20000 dashes and a few kilobytes millions of them.
// That is the defined result, and its time grows with the picture, not the
// input: a drawing of more than kMaxWrittenVectors vectors is read but not
// written, so that the one-second limit keeps finding real hangs.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/console.h"
#include "common/failure.h"
#include "common/platform.h"
#include "fuzz/fuzz_support.h"
#include "plotpic/converter_settings.h"
#include "plotpic/drawing_store.h"
#include "plotpic/error_report.h"
#include "plotpic/picture_scale.h"
#include "plotpic/interpreter.h"
#include "plotpic/picture_writer.h"
#include "plotpic/plot_state.h"

namespace {

using namespace hpgl;
using namespace hpgl::plotpic;
using namespace hpgl::fuzzing;

constexpr std::size_t kMaxWrittenVectors = 20000;

ConverterSettings settingsFor(std::uint8_t choice) {
  ConverterSettings settings;
  settings.inputName = "FUZZ.PLT";
  settings.outputName = "FUZZ.PIC";
  settings.oldFontNames = (choice & 1) != 0;
  settings.useScalingPoints = (choice & 2) != 0;
  static constexpr int kRotations[] = {0, 1, -1, 0};
  settings.rotation = kRotations[(choice >> 2) & 3];
  struct Size {
    float width, height, unit;
  };
  static constexpr Size kSizes[] = {
      {135, 135, 1}, {100, 100, 1}, {135, 135, 0.5f}, {0, 0, 1},          {-50, 80, 1},    {1e30f, 1e30f, 1},
      {135, 135, 0}, {1, 1e-30f, 1}, {135, 135, 1e-30f}, {200, 10, 2.5f}, {135, 135, -1}, {1e-3f, 1e-3f, 1e3f},
      {135, 50, 1},  {50, 135, 1},  {3e38f, 1, 1},    {135, 135, 1},
  };
  const Size& size = kSizes[choice >> 4];
  settings.pictureWidth = size.width;
  settings.pictureHeight = size.height;
  settings.unitLength = size.unit;
  if (choice & 0x20) settings.penThickness = {0.1f, 0.5f, 1.0f, 0.05f, 0.125f, 0, 1e6f};
  return settings;
}

std::size_t countLinesStarting(const std::string& text, std::string_view prefix) {
  std::size_t count = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text.compare(at, prefix.size(), prefix) == 0) ++count;
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  ConverterSettings settings = settingsFor(data[0]);
  std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);

  Console console(discardingStream());
  DrawingStore store;
  // Millions of dashes from a few bytes are the store's limit's business;
  // a small limit keeps every run of the fuzzer short.
  store.maxVectors = 100000;
  PlotState state;
  state.useScalingPoints = settings.useScalingPoints;
  std::string picture;
  bool written = false;
  try {
    interpretHpgl(input, state, store, console);
    store.closePenChanges();
    if (store.vectors.size() > kMaxWrittenVectors) return 0;
    PictureGeometry geometry = rotateAndScale(store, state.nextVector, settings, console);
    OutputFile out;
    out.openMemory(&picture);
    writePicture(store, geometry, settings, state.nextVector, out, console, LocalTime{1995, 7, 4, 9, 15, 2, 0});
    written = true;
  } catch (const Failure& failure) {
    reportFailure(failure.number, console);
  }
  if (written) {
    check(picture.starts_with("%Output produced by Plotpic 1.20a on 07-04-1995, 09:15:02\r\n"));
    check(picture.ends_with("\\end{picture}%\r\n"));
    check(countLinesStarting(picture, "\\emline{") == store.vectors.size());
    check(static_cast<long>(store.vectors.size()) == state.nextVector - 2);
  }
  return 0;
}
