// The platform layer: everything the programs take from the operating
// system goes through here (arguments, the one-key answer, the existence
// test, input and output files, large memory blocks, clocks). File failures
// raise the system's errno value as failure number, except a full disk,
// which is failure 61.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hpgl {

// --- Command-line words -------------------------------------------------

// Every program argument is one word (the shell has split the line
// already); empty arguments are skipped; at most 10 words are kept. The
// argument text ends at the first carriage return.
std::vector<std::string> commandWords(int argc, char** argv);

// An option word: its first character is "/" and it holds no other "/".
// Any other word is a name, so absolute paths work as file names.
bool isOptionWord(std::string_view word);

// Letters a to z turned into A to Z.
std::string capitals(std::string_view text);

// --- Files ----------------------------------------------------------------

// True when `name` is a regular file (symbolic links followed). Directories
// and other non-regular files do not count; no wildcards are expanded.
bool fileExists(const std::string& name);

// True when both names exist and are the same file (device and inode).
bool sameFile(const std::string& a, const std::string& b);

// Reads the whole file into memory; raises a failure on error.
std::string readWholeFile(const std::string& name);

// The whole of an input file in memory, for reading once from start to end.
// A regular file is mapped: its bytes are the page cache's own, so nothing
// is copied and no fresh memory is cleared for them (which costs as much as
// the rest of reading a large file). Any other file is read as by
// readWholeFile. Should the file be cut short while it is mapped, the lost
// bytes read as zeros instead of ending the program with a bus error.
class InputText {
 public:
  explicit InputText(const std::string& name);
  ~InputText();
  InputText(const InputText&) = delete;
  InputText& operator=(const InputText&) = delete;
  std::string_view text() const { return text_; }

 private:
  std::string read_;  // a file that is not mapped
  void* mapped_ = nullptr;
  std::size_t mappedSize_ = 0;
  std::string_view text_;
};

// An output text file. Lines end with CR LF. Writes are buffered; a failure
// to write raises failure 61 for a full disk, else the errno value. The
// destructor writes out what is buffered (ignoring errors), so whatever was
// written before a failure stays in the file.
class OutputFile {
 public:
  enum class Mode { kCreate, kAppend };
  OutputFile() = default;
  OutputFile(const std::string& name, Mode mode) { open(name, mode); }
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void open(const std::string& name, Mode mode);
  // Collects everything written in *sink instead of a file (tests, fuzzing).
  void openMemory(std::string* sink);
  // Appends text followed by CR LF.
  void writeLine(std::string_view text) {
    char* at = room(text.size() + 2);
    if (!text.empty()) std::memcpy(at, text.data(), text.size());
    at[text.size()] = '\r';
    at[text.size() + 1] = '\n';
    if (size_ >= kFlushBytes) flush();
  }
  // A line built in place: room for up to `length` characters at the end
  // of the buffer, then endLine with the end of what was put there.
  char* lineSpace(std::size_t length) {
    if (capacity_ - size_ < length + 2) grow(length + 2);
    return buffer_.get() + size_;
  }
  void endLine(char* end) {
    end[0] = '\r';
    end[1] = '\n';
    size_ = static_cast<std::size_t>(end + 2 - buffer_.get());
    if (size_ >= kFlushBytes) flush();
  }
  // Appends raw text (the caller supplies the line ends).
  void write(std::string_view text);
  // Writes what is buffered, then the parts in order, together in as few
  // system calls as the system allows, without copying them.
  void writeParts(std::span<const std::string_view> parts);
  // Writes out the buffer and closes; raises a failure on error. Closing a
  // file that is not open does nothing.
  void close();
  bool isOpen() const { return fd_ >= 0 || memory_ != nullptr; }

 private:
  // The buffer goes out once it holds this much, in one write.
  static constexpr std::size_t kFlushBytes = std::size_t{1} << 16;
  // `bytes` more at the end of the buffer, which grows for long lines.
  char* room(std::size_t bytes) {
    if (capacity_ - size_ < bytes) grow(bytes);
    char* at = buffer_.get() + size_;
    size_ += bytes;
    return at;
  }
  void grow(std::size_t bytes);
  void flush();
  void writeAll(std::string_view text);
  std::string_view buffered() const { return {buffer_.get(), size_}; }
  int fd_ = -1;
  std::string* memory_ = nullptr;
  std::unique_ptr<char[]> buffer_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// True when `bytes` more can surely be written to the file `name`: a
// regular file, no file-size limit short of it, and at least twice that
// much free space. (A writer may then place its writes as it likes: no
// failure depends on where they fall.)
bool roomForWriting(const std::string& name, std::uint64_t bytes);

// The number of processors this process may run on (its affinity mask, as
// taskset or a container sets it), at least 1.
unsigned availableProcessors();

// The helper threads a run may start beside its own: one fewer than the
// processors it may use, and at most three, so that no more than four
// threads of either program run at once.
unsigned helperThreadsOfThisRun();

// --- Console input ----------------------------------------------------------

// One key: from a terminal without echo and without Enter (the terminal is
// restored on every way out, signals included); otherwise the first byte of
// standard input. Returns -1 at end of input.
int readKey();

// --- Memory -------------------------------------------------------------------

// The size of a huge page: blocks of large tables are multiples of it.
inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

// `bytes` (a multiple of kHugePageBytes) aligned to a huge page and offered
// to the kernel for huge pages, so that a large table costs few page
// faults; release it with std::free. nullptr when memory is exhausted.
void* allocateHugePageBlock(std::size_t bytes);

// Prepares the heap for a short run that uses about `bytes` at its peak:
// blocks the run frees stay with the process for the next ones instead of
// going back to the kernel and coming again as new pages, and that much of
// the heap is offered for huge pages, so that little of the run goes to page
// faults. Pages not yet used take no memory. Blocks above 32 MB are mapped
// on their own all the same; a C library without such controls keeps the
// usual rules.
void prepareHeap(std::size_t bytes);

// Gives the free memory of a heap that prepareHeap made large back to the
// system, for a step after which the run needs less than before.
void releaseFreeMemory();

// `bytes` (a multiple of kHugePageBytes) of memory mapped on its own,
// aligned to a huge page and offered for huge pages; give it back with
// releaseHugePages and the same size. The pages a released block has used
// are kept for the next blocks until releaseKeptHugePages, so that a table
// made again after another is dropped finds its pages faulted in already:
// a block may hold what an earlier one held. nullptr when memory is
// exhausted.
void* mapHugePages(std::size_t bytes);
void releaseHugePages(void* memory, std::size_t bytes);
// A block of mapHugePages grown from `oldBytes` to `newBytes` (multiples of
// kHugePageBytes), its contents kept: its pages move to the new place
// without being copied. nullptr when memory is exhausted; the old block
// stays then.
void* growHugePages(void* memory, std::size_t oldBytes, std::size_t newBytes);
// Puts a block of mapHugePages whole among the kept ones, for pages about
// to be faulted in (faultInPages) while the next blocks are taken from it.
void keepHugePages(void* memory, std::size_t bytes);
// Faults in the pages of `bytes` at `memory` without changing what they
// hold; a part no longer mapped is left alone.
void faultInPages(void* memory, std::size_t bytes);
// Gives the blocks kept for reuse back to the system, for a step after
// which none is wanted soon.
void releaseKeptHugePages();

// Offers the whole huge pages within a block that came from elsewhere
// (realloc) to the kernel for huge pages; its pages not yet written then
// come as huge pages.
void offerHugePages(void* memory, std::size_t bytes);

// --- Clocks -------------------------------------------------------------------

// Seconds from a monotonic clock.
double monotonicSeconds();

struct LocalTime {
  int year, month, day;
  int hour, minute, second;
  int hundredths;
};
LocalTime localTimeNow();

}  // namespace hpgl
