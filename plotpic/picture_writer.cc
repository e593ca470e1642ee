// The picture writer: see picture_writer.h. The \emline lines are the bulk
// of the file: each is written into one reused buffer (emline_text.h).
#include "plotpic/picture_writer.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "common/platform.h"
#include "hpgl/plotter.h"
#include "plotpic/block_output.h"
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

// The buffers were last read by the kernel on another core (the output
// thread's, or the writer's): claiming their lines back for writing is asked
// for this far ahead.
constexpr std::size_t kPrefetchDistance = 512;

// From this many vectors on (a picture of about a megabyte), the file writes
// go on in a second thread.
constexpr std::size_t kThreadedVectors = 16384;

// A large picture that surely fits its file is made in blocks of this many
// vectors (about 225 KB of text), by the writer and the helpers the run may
// start, in buffers that start with this much room per vector (a line of
// larger numbers grows them).
constexpr long kBlockVectors = 4096;
constexpr std::size_t kUsualEmlineText = 80;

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

// BlockSink makes one block of a large picture's vector lines in memory
// (block_output.h); its dots are counted by the block's numbers instead.
class BlockSink {
 public:
  BlockSink(TextBuffer& buffer, const ConverterSettings& settings, const PictureGeometry& geometry)
      : buffer_(buffer), settings_(settings), geometry_(geometry) {}
  char* begin() const { return buffer_.begin(); }
  char* afterLine(char* p) { return buffer_.room(p, kMaxEmlineText); }
  void dot() {}
  char* thickness(char* p, int pen) {
    return append(p, [&](OutputFile& text) { writeThickness(text, settings_, pen); });
  }
  char* fill(char* p, const FillEntry& fill) {
    return append(p, [&](OutputFile& text) { writeFill(text, fill, geometry_); });
  }
  void finish(char* p) { end_ = p; }
  char* end() const { return end_; }

 private:
  template <typename Write>
  char* append(char* p, Write&& write) {
    std::string text;
    OutputFile memory;
    memory.openMemory(&text);
    write(memory);
    memory.close();
    p = buffer_.room(p, text.size() + kMaxEmlineText);
    std::memcpy(p, text.data(), text.size());
    return p + text.size();
  }
  TextBuffer& buffer_;
  const ConverterSettings& settings_;
  const PictureGeometry& geometry_;
  char* end_ = nullptr;
};

// Where the vector lines from vector number `vector` on begin: the
// pen-change entry and the fill that come next.
struct VectorPosition {
  long vector;
  long cursor;
  std::size_t fill;
};

// The vector lines of vectors from.vector to stop - 1 in drawing order,
// with the pen changes and fills made before each vector, and with `last`
// those made after the last vector; returns the number of fills written
// until then.
template <typename Sink>
std::size_t writeVectors(const DrawingStore& store, const PictureGeometry& geometry, VectorPosition from, long stop,
                         bool last, Sink& sink) {
  long cursor = from.cursor;
  std::size_t fill = from.fill;
  // Every vector has two point numbers of its own, from 1 on.
  std::uint64_t point = 2 * static_cast<std::uint64_t>(from.vector - 2) + 1;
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
  // A dot comes before every vector number that is a multiple of the
  // interval.
  long dotCountdown = (kProgressDotInterval - from.vector % kProgressDotInterval) % kProgressDotInterval;
  auto vector = store.vectors.at(static_cast<std::size_t>(from.vector - 2));
  for (long i = from.vector; i < stop; ++i) {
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
  if (last) writeDue(stop, true);
  sink.finish(p);
  return fill;
}

// The vector lines of a large picture that surely fits its file, in blocks
// of kBlockVectors vectors made by several threads (block_output.h); `head`
// is what comes before them. Returns the number of fills written.
std::size_t writeVectorBlocks(const DrawingStore& store, const PictureGeometry& geometry,
                              const ConverterSettings& settings, long stop, std::string_view head, OutputFile& out,
                              Console& console) {
  // Where each block begins: the pen changes and fills before it are
  // those of earlier vector numbers (both lists are in vector order).
  std::vector<VectorPosition> starts;
  VectorPosition at{2, 2, 0};
  for (long first = 2; first < stop; first += kBlockVectors) {
    for (long v; (v = store.penChange(at.cursor).firstVector) >= 2 && v < first;) ++at.cursor;
    while (at.fill < store.fills.size() && store.fills[at.fill].beforeVector < first) ++at.fill;
    at.vector = first;
    starts.push_back(at);
  }
  // (The last block may be made twice at once, block_output.h.)
  std::atomic<std::size_t> fills = 0;
  auto make = [&](std::size_t block, TextBuffer& buffer) {
    long end = std::min(stop, starts[block].vector + kBlockVectors);
    BlockSink sink(buffer, settings, geometry);
    std::size_t written = writeVectors(store, geometry, starts[block], end, end == stop, sink);
    if (end == stop) fills.store(written);
    return sink.end();
  };
  // The progress dots of the vectors before number v.
  auto dotsBefore = [](long v) { return (v - 1) / kProgressDotInterval; };
  auto written = [&](std::size_t block) {
    long first = starts[block].vector;
    long end = std::min(stop, first + kBlockVectors);
    for (long k = dotsBefore(end) - dotsBefore(first); k > 0; --k) console.dot();
  };
  writeBlocks(out, head, starts.size(), static_cast<std::size_t>(kBlockVectors) * kUsualEmlineText, helperThreadsOfThisRun() + 1,
              make, written);
  return fills.load();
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
  // A large picture that surely fits its file is made by several threads
  // and written in pieces aligned in the file (writeVectorBlocks), for
  // which the bytes before the vectors are counted: the header and labels
  // are then made in memory first. Any other large picture is written by a
  // second thread while the next text is made (ChunkSink), so that a write
  // that fails ends the file and the progress dots where a plain writer's
  // would.
  const bool threaded = store.vectors.size() >= kThreadedVectors;
  const long stop = std::min(nextVector, static_cast<long>(store.vectors.size()) + 2);
  const bool aligned = threaded && stop > 2 && roomForWriting(settings.outputName, mostVectorBytes(store));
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
    fill = writeVectorBlocks(store, geometry, settings, stop, head, out, console);
  } else {
    ChunkSink sink(out, console, settings, geometry, threaded);
    // Entry 1 of the pen changes is the header's; the closed list ends with
    // an entry whose firstVector is 0, which no vector number matches.
    fill = writeVectors(store, geometry, VectorPosition{2, 2, 0}, stop, true, sink);
  }
  while (fill < store.fills.size()) writeFill(out, store.fills[fill++], geometry);
  out.writeLine("\\end{picture}%");
  out.close();
}

}  // namespace hpgl::plotpic
