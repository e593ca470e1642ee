// plotpic's run: see run.h.
#include "plotpic/run.h"

#include "common/failure.h"
#include "common/platform.h"
#include "plotpic/command_line.h"
#include "plotpic/converter_settings.h"
#include "plotpic/drawing_store.h"
#include "plotpic/error_report.h"
#include "plotpic/picture_scale.h"
#include "plotpic/interpreter.h"
#include "plotpic/picture_writer.h"
#include "plotpic/plot_state.h"

namespace hpgl::plotpic {
namespace {

// Runs the stages in a fixed order: interpreting fills store and state, and scaling and writing
// then both use the final state.nextVector. A failure at any stage leaves as an exception, which
// skips the later ones.
void convert(const ConverterSettings& settings, DrawingStore& store, Console& console) {
  PlotState state;
  state.useScalingPoints = settings.useScalingPoints;
  state.turnLabels = settings.turnLabels;

  console.text("Reading " + settings.inputName);
  InputText input(settings.inputName);
  interpretHpgl(input.text(), state, store, console);
  store.closePenChanges();
  console.lineBreak();
  if (state.zeroLengthCount > 0) {
    console.text(" Lines of length Zero: ");
    console.number(state.zeroLengthCount);
    console.lineBreak();
  }
  if (!state.ignoredCommands.empty()) console.line(state.ignoredCommands.consoleLine());

  PictureGeometry geometry = rotateAndScale(store, state.nextVector, settings, console);

  console.text("Writing " + settings.outputName);
  // Opened only after reading and scaling have succeeded, so a failure in either comes before this
  // function touches the output.
  OutputFile out(settings.outputName, OutputFile::Mode::kCreate);
  writePicture(store, geometry, settings, state.nextVector, out, console);
  console.lineBreak();
}

}  // namespace

int runPlotpic(const std::vector<std::string>& words, Console& console, const std::function<int()>& readKey) {
  DrawingStore store;
  console.lineBreak();
  console.line(" Plotpic 1.20a");
  console.lineBreak();

  ConverterSettings settings;
  CommandLineResult commandLine = parseCommandLine(words, settings, console, readKey);
  // When goOn is false, the parser's own status is returned and convert never runs.
  if (!commandLine.goOn) return commandLine.exitStatus;

  // From here on every failure ends the run through the one report.
  try {
    convert(settings, store, console);
    // Reached only once the picture is written, since convert reports trouble by throwing and
    // returns nothing.
    return 0;
  } catch (...) {
    // A catch of this kind names no exception object, so currentFailure is called while the
    // handler is active. Unwinding has already destroyed convert's locals, the input and output
    // objects among them, before the report is made.
    reportFailure(currentFailure(), console);
    return kEndedByFailure;
  }
}

}  // namespace hpgl::plotpic
