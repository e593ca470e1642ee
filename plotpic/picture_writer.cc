// The picture writer: see picture_writer.h. The \emline lines are the bulk
// of the file: each is written into one reused buffer (emline_text.h).
#include "plotpic/picture_writer.h"

#include <algorithm>
#include <cstdint>

#include "hpgl/plotter.h"
#include "plotpic/emline_text.h"
#include "plotpic/label_writer.h"
#include "plotpic/output_thread.h"
#include "plotpic/picture_numbers.h"

namespace hpgl::plotpic {
namespace {

void appendTwoDigits(std::string& out, int value) {
  out += static_cast<char>('0' + value / 10 % 10);
  out += static_cast<char>('0' + value % 10);
}

constexpr std::size_t kChunkSize = 1 << 17;

// From this many vectors on (a picture of about a megabyte), the file writes
// go on in a second thread.
constexpr std::size_t kThreadedVectors = 16384;

void writeThickness(OutputFile& out, const ConverterSettings& settings, int pen) {
  // Anything but a pen of the plotter (never recorded) takes pen 1.
  std::size_t index = pen >= 1 && pen <= kPenCount ? static_cast<std::size_t>(pen) : 1;
  std::string t = sizeText(settings.penThickness[index]);
  out.writeLine("\\special{em:linewidth " + t + "pt}%");
  out.writeLine("\\linethickness{ " + t + "pt}%");
}

// One line per subpolygon: "\polyfill{R}(X1,Y1)(X2,Y2)...%". R is "+" on
// every subpolygon but the last, which fills the path made by all of them
// with the even-odd rule ("e") or the non-zero rule ("n").
void writeFill(OutputFile& out, const FillEntry& fill, const PictureGeometry& geometry) {
  std::string line;
  for (std::size_t k = 0; k < fill.subpolygons.size(); ++k) {
    line = "\\polyfill{";
    line += k + 1 < fill.subpolygons.size() ? '+' : fill.nonZero ? 'n' : 'e';
    line += '}';
    for (const Point& q : fill.subpolygons[k]) {
      line += '(';
      appendCoordinateText(line, q.x - geometry.minX, geometry.pictureScale);
      line += ',';
      appendCoordinateText(line, q.y - geometry.minY, geometry.pictureScale);
      line += ')';
    }
    line += '%';
    out.writeLine(line);
  }
}

std::string withoutTrailingBlanks(const std::string& name) {
  std::size_t end = name.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : name.substr(0, end + 1);
}

}  // namespace

std::string headerTimeText(const LocalTime& now) {
  int second = now.second, minute = now.minute, hour = now.hour;
  if (now.hundredths >= 50 && ++second == 60) {
    second = 0;
    if (++minute == 60) {
      minute = 0;
      ++hour;
    }
  }
  std::string text;
  appendTwoDigits(text, now.month);
  text += '-';
  appendTwoDigits(text, now.day);
  text += '-';
  text += std::to_string(now.year);
  text += ", ";
  appendTwoDigits(text, hour);
  text += ':';
  appendTwoDigits(text, minute);
  text += ':';
  appendTwoDigits(text, second);
  return text;
}

void writePicture(const DrawingStore& store, const PictureGeometry& geometry, const ConverterSettings& settings,
                  long nextVector, OutputFile& out, Console& console) {
  writePicture(store, geometry, settings, nextVector, out, console, localTimeNow());
}

void writePicture(const DrawingStore& store, const PictureGeometry& geometry, const ConverterSettings& settings,
                  long nextVector, OutputFile& out, Console& console, const LocalTime& now) {
  const double scale = geometry.pictureScale;
  out.writeLine("%Output produced by Plotpic 1.20a on " + headerTimeText(now));
  out.writeLine("%Processed HPGL-file: " + withoutTrailingBlanks(settings.inputName));
  out.writeLine("\\unitlength=" + sizeText(settings.unitLength) + "mm%");
  writeThickness(out, settings, store.penChange(1).pen);

  std::string line = "\\begin{picture}(";
  appendCoordinateText(line, geometry.extentX, scale);
  line += ',';
  appendCoordinateText(line, geometry.extentY, scale);
  line += ")%";
  out.writeLine(line);

  for (const LabelEntry& label : store.labels) writeLabel(label, geometry, settings, out, console);

  // Entry 1 of the pen changes is the header's; the closed list ends with
  // an entry whose firstVector is 0, which no vector number matches.
  long cursor = 2;
  std::size_t fill = 0;
  std::uint64_t point = 1;
  // Lines are collected in a chunk and handed to the file in one piece; in
  // a large picture the file writes go on in a second thread.
  OutputThread output(store.vectors.size() >= kThreadedVectors, kChunkSize + kMaxEmlineText);
  char* chunkStart = output.buffer();
  char* p = chunkStart;
  // In the thread the progress dots are printed between the writes they
  // come before, so that a failing write ends them where a plain call would.
  long dots = 0;
  auto dot = [&] {
    if (!output.threaded()) {
      console.dot();
    } else {
      ++dots;
    }
  };
  auto handDots = [&] {
    if (dots == 0) return;
    output.run([&console, n = dots] {
      for (long k = 0; k < n; ++k) console.dot();
    });
    dots = 0;
  };
  auto flush = [&] {
    handDots();
    output.write(out, chunkStart, static_cast<std::size_t>(p - chunkStart));
    p = chunkStart = output.buffer();
  };
  // The pen changes and fills made before vector i, in the order they were
  // made. After the last vector (`end`) a pen change is written only when a
  // fill follows it.
  auto writeDue = [&](long i, bool end) {
    for (;;) {
      bool penDue = store.penChange(cursor).firstVector == i;
      bool fillDue = fill < store.fills.size() && store.fills[fill].beforeVector == i;
      if (fillDue && (!penDue || cursor > store.fills[fill].penChangeCount)) {
        flush();
        output.run([&out, &f = store.fills[fill++], &geometry] { writeFill(out, f, geometry); });
      } else if (penDue && (!end || fillDue)) {
        flush();
        output.run([&out, &settings, pen = store.penChange(cursor++).pen] { writeThickness(out, settings, pen); });
      } else {
        return;
      }
    }
  };
  EmlineWriter emline(geometry.minX, geometry.minY, scale);
  const long stop = std::min(nextVector, static_cast<long>(store.vectors.size()) + 2);
  // writeDue does something only at the vector number of the next pen
  // change or of the next fill: the loop looks for the nearer of the two.
  auto nextDue = [&] {
    long due = store.penChange(cursor).firstVector;
    if (fill < store.fills.size() && (due < 2 || store.fills[fill].beforeVector < due)) {
      due = store.fills[fill].beforeVector;
    }
    return due;
  };
  long due = nextDue();
  long dotCountdown = kProgressDotInterval - 2 % kProgressDotInterval;
  auto vector = store.vectors.begin();
  for (long i = 2; i < stop; ++i) {
    if (i == due) {
      writeDue(i, false);
      due = nextDue();
    }
    if (dotCountdown == 0) {
      dot();
      dotCountdown = kProgressDotInterval;
    }
    --dotCountdown;
    p = emline.put(p, *vector, point);
    ++vector;
    point += 2;
    if (p - chunkStart >= static_cast<std::ptrdiff_t>(kChunkSize)) flush();
  }
  writeDue(stop, true);
  handDots();
  output.write(out, chunkStart, static_cast<std::size_t>(p - chunkStart));
  output.finish();
  while (fill < store.fills.size()) writeFill(out, store.fills[fill++], geometry);
  out.writeLine("\\end{picture}%");
  out.close();
}

}  // namespace hpgl::plotpic
