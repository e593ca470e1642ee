// The picture writer: see picture_writer.h. The \emline lines are the bulk
// of the file: each is written into one reused buffer (emline_text.h).
#include "plotpic/picture_writer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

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

// The buffers were last read by the kernel on the output thread's core:
// claiming their lines back for writing is asked for this far ahead.
constexpr std::size_t kPrefetchDistance = 512;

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

// The most bytes the vector lines, pen changes and fills can take.
std::uint64_t mostVectorBytes(const DrawingStore& store) {
  return (store.vectors.size() + 1) * kMaxEmlineText + store.fillPoints * (2 * kMaxCoordinateText + 4) +
         (store.fills.size() + static_cast<std::size_t>(store.penChangeCount) + 1) * 256;
}

// How the vector lines reach the file. The writer puts each line at the
// position the sink gave and hands the end to afterLine, which gives the
// next position; pen changes, fills and progress dots come between the
// lines. The position stays in the writer's hands (a register): beside the
// output thread's data it would be claimed back and forth between the
// cores.
//
// ChunkSink hands the text over in chunks of kChunkSize (and before every
// pen change and fill) and writes pen changes and fills as lines, as a
// plain writer would; in the output thread, the progress dots are printed
// between the writes they come before, so that a failing write ends them
// where a plain writer's would end.
class ChunkSink {
 public:
  ChunkSink(OutputFile& out, Console& console, const ConverterSettings& settings, const PictureGeometry& geometry,
            bool threaded)
      : out_(out), console_(console), settings_(settings), geometry_(geometry),
        output_(threaded, kChunkSize + kMaxEmlineText) {
    start_ = output_.buffer();
  }
  char* begin() const { return start_; }
  char* afterLine(char* p) { return p - start_ >= static_cast<std::ptrdiff_t>(kChunkSize) ? flush(p) : p; }
  void dot() {
    if (output_.threaded()) {
      ++dots_;
    } else {
      console_.dot();
    }
  }
  char* thickness(char* p, int pen) {
    p = flush(p);
    output_.run([&out = out_, &settings = settings_, pen] { writeThickness(out, settings, pen); });
    return p;
  }
  char* fill(char* p, const FillEntry& fill) {
    p = flush(p);
    output_.run([&out = out_, &geometry = geometry_, &fill] { writeFill(out, fill, geometry); });
    return p;
  }
  void finish(char* p) {
    handDots();
    output_.write(out_, start_, static_cast<std::size_t>(p - start_));
    output_.finish();
  }

 private:
  void handDots() {
    if (dots_ == 0) return;
    output_.run([&console = console_, n = dots_] {
      for (long k = 0; k < n; ++k) console.dot();
    });
    dots_ = 0;
  }
  char* flush(char* p) {
    handDots();
    output_.write(out_, start_, static_cast<std::size_t>(p - start_));
    start_ = output_.buffer();
    return start_;
  }
  OutputFile& out_;
  Console& console_;
  const ConverterSettings& settings_;
  const PictureGeometry& geometry_;
  OutputThread output_;
  char* start_;
  long dots_ = 0;
};

// AlignedSink, for a large picture that surely fits its file: the text goes
// to the file in pieces that end on multiples of kPieceSize in the file, in
// the output thread. The kernel stores such writes in large page-cache
// pieces, twice as fast as writes that fall across them. Where the writes
// fall is seen only when a write fails; the room for the picture is made
// sure of first (roomForWriting).
class AlignedSink {
 public:
  // `written` bytes of the file come before the vectors.
  AlignedSink(OutputFile& out, Console& console, const ConverterSettings& settings, const PictureGeometry& geometry,
              std::uint64_t written)
      : out_(out), console_(console), settings_(settings), geometry_(geometry),
        output_(true, kPieceSize + kMinDirectWrite + kMaxEmlineText) {
    // The first piece reaches the first boundary at least kMinDirectWrite
    // on, so that it is written at once (with what the file holds back).
    std::uint64_t end = (written + kMinDirectWrite + kPieceSize - 1) / kPieceSize * kPieceSize;
    start_ = output_.buffer();
    end_ = start_ + (end - written);
  }
  char* begin() const { return start_; }
  char* afterLine(char* p) { return p >= end_ ? nextPiece(p) : p; }
  void dot() { console_.dot(); }
  char* thickness(char* p, int pen) {
    return append(p, [&](OutputFile& text) { writeThickness(text, settings_, pen); });
  }
  char* fill(char* p, const FillEntry& fill) {
    return append(p, [&](OutputFile& text) { writeFill(text, fill, geometry_); });
  }
  void finish(char* p) {
    output_.write(out_, start_, static_cast<std::size_t>(p - start_));
    output_.finish();
  }

 private:
  static constexpr std::size_t kPieceSize = std::size_t{1} << 17;
  // The file takes pieces of this size and more without holding them back.
  static constexpr std::size_t kMinDirectWrite = std::size_t{1} << 16;

  // Hands over the full piece; the text beyond its end starts the next.
  char* nextPiece(char* p) {
    auto over = static_cast<std::size_t>(p - end_);
    char beyond[kMaxEmlineText];
    std::memcpy(beyond, end_, over);
    output_.write(out_, start_, static_cast<std::size_t>(end_ - start_));
    start_ = output_.buffer();
    std::memcpy(start_, beyond, over);
    end_ = start_ + kPieceSize;
    return start_ + over;
  }
  template <typename Write>
  char* append(char* p, Write&& write) {
    std::string text;
    OutputFile memory;
    memory.openMemory(&text);
    write(memory);
    memory.close();
    for (std::string_view rest = text; !rest.empty();) {
      std::size_t n = std::min(rest.size(), static_cast<std::size_t>(end_ - p));
      std::memcpy(p, rest.data(), n);
      p = afterLine(p + n);
      rest.remove_prefix(n);
    }
    return p;
  }
  OutputFile& out_;
  Console& console_;
  const ConverterSettings& settings_;
  const PictureGeometry& geometry_;
  OutputThread output_;
  char* start_;
  char* end_;
};

// The vector lines in drawing order, with the pen changes and fills made
// before each vector; returns the number of fills written.
template <typename Sink>
std::size_t writeVectors(const DrawingStore& store, const PictureGeometry& geometry, long nextVector, Sink& sink) {
  // Entry 1 of the pen changes is the header's; the closed list ends with
  // an entry whose firstVector is 0, which no vector number matches.
  long cursor = 2;
  std::size_t fill = 0;
  std::uint64_t point = 1;
  char* p = sink.begin();
  // The pen changes and fills made before vector i, in the order they were
  // made. After the last vector (`end`) a pen change is written only when a
  // fill follows it.
  auto writeDue = [&](long i, bool end) {
    for (;;) {
      bool penDue = store.penChange(cursor).firstVector == i;
      bool fillDue = fill < store.fills.size() && store.fills[fill].beforeVector == i;
      if (fillDue && (!penDue || cursor > store.fills[fill].penChangeCount)) {
        p = sink.fill(p, store.fills[fill++]);
      } else if (penDue && (!end || fillDue)) {
        p = sink.thickness(p, store.penChange(cursor++).pen);
      } else {
        return;
      }
    }
  };
  EmlineWriter emline(geometry.minX, geometry.minY, geometry.pictureScale);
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
      sink.dot();
      dotCountdown = kProgressDotInterval;
    }
    --dotCountdown;
    p = emline.put(p, *vector, point);
    __builtin_prefetch(p + kPrefetchDistance, 1);
    ++vector;
    point += 2;
    p = sink.afterLine(p);
  }
  writeDue(stop, true);
  sink.finish(p);
  return fill;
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
  // In a large picture the file writes go on in a second thread; where the
  // picture surely fits its file, in pieces aligned in the file, for which
  // the bytes before the vectors are counted: the header and labels are
  // then made in memory first.
  const bool threaded = store.vectors.size() >= kThreadedVectors;
  const bool aligned = threaded && roomForWriting(settings.outputName, mostVectorBytes(store));
  std::string head;
  OutputFile headOut;
  if (aligned) headOut.openMemory(&head);
  OutputFile& first = aligned ? headOut : out;
  first.writeLine("%Output produced by Plotpic 1.20a on " + headerTimeText(now));
  first.writeLine("%Processed HPGL-file: " + withoutTrailingBlanks(settings.inputName));
  first.writeLine("\\unitlength=" + sizeText(settings.unitLength) + "mm%");
  writeThickness(first, settings, store.penChange(1).pen);

  std::string line = "\\begin{picture}(";
  appendCoordinateText(line, geometry.extentX, scale);
  line += ',';
  appendCoordinateText(line, geometry.extentY, scale);
  line += ")%";
  first.writeLine(line);

  for (const LabelEntry& label : store.labels) writeLabel(label, geometry, settings, first, console);

  std::size_t fill;
  if (aligned) {
    headOut.close();
    out.write(head);
    AlignedSink sink(out, console, settings, geometry, head.size());
    fill = writeVectors(store, geometry, nextVector, sink);
  } else {
    ChunkSink sink(out, console, settings, geometry, threaded);
    fill = writeVectors(store, geometry, nextVector, sink);
  }
  while (fill < store.fills.size()) writeFill(out, store.fills[fill++], geometry);
  out.writeLine("\\end{picture}%");
  out.close();
}

}  // namespace hpgl::plotpic
