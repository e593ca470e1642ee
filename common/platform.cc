// The platform layer: see platform.h.
#include "common/platform.h"

#include <fcntl.h>
#include <sched.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "common/failure.h"

namespace hpgl {

std::vector<std::string> commandWords(int argc, char** argv) {
  std::vector<std::string> words;
  for (int i = 1; i < argc && words.size() < 10; ++i) {
    std::string_view word(argv[i]);
    // The argument text ends at the first carriage return: a script with
    // DOS line ends must not name a file "out.plt\r".
    std::size_t cr = word.find('\r');
    if (cr != std::string_view::npos) {
      if (cr > 0) words.emplace_back(word.substr(0, cr));
      break;
    }
    if (!word.empty()) words.emplace_back(word);
  }
  return words;
}

bool isOptionWord(std::string_view word) {
  return !word.empty() && word[0] == '/' && word.find('/', 1) == std::string_view::npos;
}

std::string capitals(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

bool fileExists(const std::string& name) {
  struct stat st;
  return !name.empty() && ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

namespace {

[[noreturn]] void raiseErrno(int error) {
  if (error == ENOSPC) raiseFailure(failure::kDiskFull);
  if (error <= 0) raiseFailure(failure::kInternalError);
  raiseSystemFailure(error);
}

}  // namespace

std::string readWholeFile(const std::string& name) {
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) raiseErrno(errno);
  std::string content;
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    raiseErrno(EISDIR);
  }
  // Read straight into the string at the size the file has; a file that
  // grows meanwhile is read on to its end.
  std::size_t size = st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
  content.resize(size + 1);
  std::size_t used = 0;
  for (;;) {
    if (used == content.size()) content.resize(content.size() + (1 << 16));
    ssize_t got = ::read(fd, content.data() + used, content.size() - used);
    if (got < 0) {
      if (errno == EINTR) continue;
      int error = errno;
      ::close(fd);
      raiseErrno(error);
    }
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  ::close(fd);
  content.resize(used);
  return content;
}

namespace {

// The one mapped input and the bus-error handler that stands in for its
// pages when the file is cut short. A process maps one input at a time.
std::atomic<char*> mappedBase{nullptr};
std::atomic<std::size_t> mappedLength{0};
struct sigaction previousBusAction;

extern "C" void replaceLostPages(int sig, siginfo_t* info, void* context) {
  char* base = mappedBase.load();
  std::size_t length = mappedLength.load();
  auto* at = static_cast<char*>(info->si_addr);
  if (base != nullptr && at >= base && at < base + length) {
    // Zero pages from the lost one to the end of the mapping; the read is
    // then made again and finds a zero.
    auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    char* from = base + static_cast<std::size_t>(at - base) / page * page;
    void* zeros = ::mmap(from, static_cast<std::size_t>(base + length - from), PROT_READ,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (zeros != MAP_FAILED) return;
  }
  // Not ours: as it would have been without the handler.
  if ((previousBusAction.sa_flags & SA_SIGINFO) != 0) {
    previousBusAction.sa_sigaction(sig, info, context);
  } else if (previousBusAction.sa_handler != SIG_DFL && previousBusAction.sa_handler != SIG_IGN) {
    previousBusAction.sa_handler(sig);
  } else {
    ::signal(sig, SIG_DFL);
    ::raise(sig);
  }
}

}  // namespace

InputText::InputText(const std::string& name) {
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) raiseErrno(errno);
  struct stat st;
  bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (!regular || st.st_size <= 0 || mappedBase.load() != nullptr) {
    // Directories fail, other files are read; an empty file maps nothing.
    ::close(fd);
    read_ = readWholeFile(name);
    text_ = read_;
    return;
  }
  auto size = static_cast<std::size_t>(st.st_size);
  void* memory = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  ::close(fd);
  if (memory == MAP_FAILED) {
    read_ = readWholeFile(name);
    text_ = read_;
    return;
  }
  mapped_ = memory;
  mappedSize_ = size;
  mappedLength.store(size);
  mappedBase.store(static_cast<char*>(memory));
  struct sigaction action{};
  action.sa_sigaction = replaceLostPages;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGBUS, &action, &previousBusAction);
  text_ = std::string_view(static_cast<const char*>(memory), size);
}

InputText::~InputText() {
  if (mapped_ == nullptr) return;
  ::sigaction(SIGBUS, &previousBusAction, nullptr);
  mappedBase.store(nullptr);
  mappedLength.store(0);
  ::munmap(mapped_, mappedSize_);
}

OutputFile::~OutputFile() {
  if (memory_ != nullptr) {
    memory_->append(buffered());
    return;
  }
  if (fd_ < 0) return;
  try {
    flush();
  } catch (const Failure&) {
    // Already failing: keep what could be written.
  }
  ::close(fd_);
}

void OutputFile::open(const std::string& name, Mode mode) {
  close();
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (mode == Mode::kCreate ? O_TRUNC : O_APPEND);
  fd_ = ::open(name.c_str(), flags, 0666);
  if (fd_ < 0) raiseErrno(errno);
  struct stat st;
  if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    raiseErrno(EISDIR);
  }
}

void OutputFile::write(std::string_view text) {
  if (memory_ == nullptr && text.size() >= kFlushBytes) {
    // A large piece goes to the file as it is, without a copy.
    flush();
    writeAll(text);
    return;
  }
  if (!text.empty()) std::memcpy(room(text.size()), text.data(), text.size());
  if (size_ >= kFlushBytes) flush();
}

void OutputFile::writeParts(std::span<const std::string_view> parts) {
  if (memory_ != nullptr) {
    for (std::string_view part : parts) write(part);
    return;
  }
  flush();
  // Parts already written, and bytes of the part in progress.
  std::size_t done = 0, into = 0;
  while (done < parts.size()) {
    struct iovec pieces[16];
    int count = 0;
    for (std::size_t k = done; k < parts.size() && count < 16; ++k) {
      std::size_t skip = k == done ? into : 0;
      pieces[count].iov_base = const_cast<char*>(parts[k].data() + skip);
      pieces[count].iov_len = parts[k].size() - skip;
      ++count;
    }
    ssize_t put = ::writev(fd_, pieces, count);
    if (put < 0) {
      if (errno == EINTR) continue;
      raiseErrno(errno);
    }
    auto left = static_cast<std::size_t>(put);
    while (done < parts.size() && left >= parts[done].size() - into) {
      left -= parts[done].size() - into;
      ++done;
      into = 0;
    }
    into += left;
  }
}

void OutputFile::grow(std::size_t bytes) {
  // Room for a full buffer and a line beyond it; a longer line gets what
  // it needs.
  std::size_t capacity = std::max(kFlushBytes + 4096, size_ + bytes);
  if (capacity_ > 0) capacity = std::max(capacity, 2 * capacity_);
  auto larger = std::make_unique_for_overwrite<char[]>(capacity);
  if (size_ > 0) std::memcpy(larger.get(), buffer_.get(), size_);
  buffer_ = std::move(larger);
  capacity_ = capacity;
}

void OutputFile::openMemory(std::string* sink) {
  close();
  memory_ = sink;
}

void OutputFile::flush() {
  if (memory_ != nullptr) {
    memory_->append(buffered());
    size_ = 0;
    return;
  }
  // The buffer is empty afterwards also when the write fails, so that the
  // destructor does not try the same text again.
  std::string_view pending = buffered();
  size_ = 0;
  writeAll(pending);
}

void OutputFile::writeAll(std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t put = ::write(fd_, text.data() + done, text.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      raiseErrno(errno);
    }
    done += static_cast<std::size_t>(put);
  }
}

void OutputFile::close() {
  if (memory_ != nullptr) {
    flush();
    memory_ = nullptr;
    return;
  }
  if (fd_ < 0) return;
  int fd = fd_;
  try {
    flush();
  } catch (const Failure&) {
    fd_ = -1;
    ::close(fd);
    throw;
  }
  fd_ = -1;
  if (::close(fd) != 0) raiseErrno(errno);
}

bool roomForWriting(const std::string& name, std::uint64_t bytes) {
  struct stat st;
  if (::stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::uint64_t end = static_cast<std::uint64_t>(st.st_size) + bytes;
  struct rlimit limit;
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < end) return false;
  struct statvfs disk;
  if (::statvfs(name.c_str(), &disk) != 0) return false;
  return static_cast<std::uint64_t>(disk.f_bavail) * disk.f_frsize / 2 >= bytes;
}

unsigned availableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
}

unsigned helperThreadsOfThisRun() {
  constexpr unsigned kMostRunning = 4;
  return std::min(kMostRunning, availableProcessors()) - 1;
}

namespace {

struct termios savedTerminal;
volatile sig_atomic_t terminalSaved = 0;

void restoreTerminal() {
  if (terminalSaved) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    terminalSaved = 0;
  }
}

extern "C" void restoreAndReraise(int sig) {
  restoreTerminal();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

}  // namespace

int readKey() {
  unsigned char key = 0;
  if (!::isatty(STDIN_FILENO)) {
    for (;;) {
      ssize_t got = ::read(STDIN_FILENO, &key, 1);
      if (got == 1) return key;
      if (got < 0 && errno == EINTR) continue;
      return -1;
    }
  }
  if (::tcgetattr(STDIN_FILENO, &savedTerminal) != 0) return -1;
  struct sigaction action{}, oldInt{}, oldTerm{}, oldHup{}, oldQuit{};
  action.sa_handler = restoreAndReraise;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, &oldInt);
  ::sigaction(SIGTERM, &action, &oldTerm);
  ::sigaction(SIGHUP, &action, &oldHup);
  ::sigaction(SIGQUIT, &action, &oldQuit);
  terminalSaved = 1;
  struct termios raw = savedTerminal;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  int result = -1;
  for (;;) {
    ssize_t got = ::read(STDIN_FILENO, &key, 1);
    if (got == 1) {
      result = key;
      break;
    }
    if (got < 0 && errno == EINTR) continue;
    break;
  }
  restoreTerminal();
  ::sigaction(SIGINT, &oldInt, nullptr);
  ::sigaction(SIGTERM, &oldTerm, nullptr);
  ::sigaction(SIGHUP, &oldHup, nullptr);
  ::sigaction(SIGQUIT, &oldQuit, nullptr);
  return result;
}

void* allocateHugePageBlock(std::size_t bytes) {
  void* memory = std::aligned_alloc(kHugePageBytes, bytes);
  if (memory != nullptr) ::madvise(memory, bytes, MADV_HUGEPAGE);
  return memory;
}

namespace {

// Fresh memory, aligned to a huge page and offered for huge pages.
void* mapFreshHugePages(std::size_t bytes) {
  // Mapped with a huge page to spare, and cut to the aligned part.
  void* mapped = ::mmap(nullptr, bytes + kHugePageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
  const std::size_t head = aligned - start;
  if (head > 0) ::munmap(mapped, head);
  ::munmap(reinterpret_cast<void*>(aligned + bytes), kHugePageBytes - head);
  void* memory = reinterpret_cast<void*>(aligned);
  ::madvise(memory, bytes, MADV_HUGEPAGE);
  return memory;
}

// Moves the pages of `bytes` at `from` (whole huge pages) to `to`, which is
// mapped already, without copying them; `from` is unmapped then. A range
// that is more than one mapping moves a huge page at a time, and what
// cannot move is copied.
void movePages(void* from, void* to, std::size_t bytes) {
  if (::mremap(from, bytes, bytes, MREMAP_MAYMOVE | MREMAP_FIXED, to) != MAP_FAILED) return;
  auto* source = static_cast<char*>(from);
  auto* target = static_cast<char*>(to);
  std::size_t done = 0;
  while (done < bytes && ::mremap(source + done, kHugePageBytes, kHugePageBytes, MREMAP_MAYMOVE | MREMAP_FIXED,
                                  target + done) != MAP_FAILED)
    done += kHugePageBytes;
  if (done < bytes) {
    std::memcpy(target + done, source + done, bytes - done);
    ::munmap(source + done, bytes - done);
  }
}

// Huge-page blocks given back are kept for the next ones. A large run makes
// and drops the same tables pass after pass (an end-point hash, then the
// lists made from it), and the kernel clears every fresh page at its first
// fault, which costs far more than filling a page the run has had already.
// The ranges kept, in no order; neighbours are joined when given back.
struct KeptRange {
  std::uintptr_t start;
  std::size_t bytes;
};
constexpr std::size_t kMostKeptRanges = 32;
std::mutex keptLock;
KeptRange keptRanges[kMostKeptRanges];
std::size_t keptCount = 0;

void removeKept(std::size_t k) { keptRanges[k] = keptRanges[--keptCount]; }

// The bytes of a block up to the end of the last huge page that holds a
// page in memory.
std::size_t usedBytes(void* memory, std::size_t bytes) {
  constexpr std::size_t kPage = 4096;
  constexpr std::size_t kPagesAtOnce = kHugePageBytes / kPage;
  unsigned char resident[kPagesAtOnce];
  auto* base = static_cast<char*>(memory);
  for (std::size_t end = bytes; end > 0; end -= kHugePageBytes) {
    if (::mincore(base + end - kHugePageBytes, kHugePageBytes, resident) != 0) return bytes;
    for (std::size_t k = 0; k < kPagesAtOnce; ++k) {
      if ((resident[k] & 1) != 0) return end;
    }
  }
  return 0;
}

}  // namespace

void* mapHugePages(std::size_t bytes) {
  if (bytes > SIZE_MAX - kHugePageBytes) return nullptr;
  std::lock_guard<std::mutex> hold(keptLock);
  // The smallest kept range that holds the block gives its front.
  std::size_t best = keptCount;
  for (std::size_t k = 0; k < keptCount; ++k) {
    if (keptRanges[k].bytes >= bytes && (best == keptCount || keptRanges[k].bytes < keptRanges[best].bytes)) best = k;
  }
  if (best < keptCount) {
    KeptRange& range = keptRanges[best];
    void* memory = reinterpret_cast<void*>(range.start);
    range.start += bytes;
    range.bytes -= bytes;
    if (range.bytes == 0) removeKept(best);
    return memory;
  }
  void* memory = mapFreshHugePages(bytes);
  if (memory == nullptr) return nullptr;
  // Else the kept ranges, the largest first, fill a fresh block from its
  // front: their pages move there as they are.
  for (std::size_t filled = 0; filled < bytes && keptCount > 0;) {
    std::size_t most = 0;
    for (std::size_t k = 1; k < keptCount; ++k) {
      if (keptRanges[k].bytes > keptRanges[most].bytes) most = k;
    }
    KeptRange& range = keptRanges[most];
    const std::size_t moved = std::min(range.bytes, bytes - filled);
    movePages(reinterpret_cast<void*>(range.start), static_cast<char*>(memory) + filled, moved);
    filled += moved;
    range.start += moved;
    range.bytes -= moved;
    if (range.bytes == 0) removeKept(most);
  }
  return memory;
}

void releaseHugePages(void* memory, std::size_t bytes) {
  // Only pages the block has used are worth keeping: a table reserved
  // larger than it grew leaves the rest of its block untouched.
  const std::size_t used = usedBytes(memory, bytes);
  if (used < bytes) ::munmap(static_cast<char*>(memory) + used, bytes - used);
  if (used > 0) keepHugePages(memory, used);
}

void keepHugePages(void* memory, std::size_t bytes) {
  auto start = reinterpret_cast<std::uintptr_t>(memory);
  std::lock_guard<std::mutex> hold(keptLock);
  for (std::size_t k = 0; k < keptCount;) {
    const KeptRange range = keptRanges[k];
    if (range.start + range.bytes == start) {
      start = range.start;
      bytes += range.bytes;
      removeKept(k);
    } else if (start + bytes == range.start) {
      bytes += range.bytes;
      removeKept(k);
    } else {
      ++k;
    }
  }
  if (keptCount == kMostKeptRanges) {
    // Full: the smallest range kept goes back to the system.
    std::size_t least = 0;
    for (std::size_t k = 1; k < keptCount; ++k) {
      if (keptRanges[k].bytes < keptRanges[least].bytes) least = k;
    }
    ::munmap(reinterpret_cast<void*>(keptRanges[least].start), keptRanges[least].bytes);
    removeKept(least);
  }
  keptRanges[keptCount++] = KeptRange{start, bytes};
}

void* growHugePages(void* memory, std::size_t oldBytes, std::size_t newBytes) {
  if (newBytes > SIZE_MAX - kHugePageBytes) return nullptr;
  void* grown = mapFreshHugePages(newBytes);
  if (grown != nullptr) movePages(memory, grown, oldBytes);
  return grown;
}

namespace {

// Set once prepareHeap has made a heap larger than its largest block.
std::atomic<bool> largeHeap{false};

}  // namespace

void prepareHeap(std::size_t bytes) {
#if defined(__GLIBC__)
  // Blocks up to this size can come from the heap (the largest threshold
  // the library takes); larger ones are mapped on their own.
  constexpr std::size_t kLargestHeapBlock = std::size_t{32} << 20;
  // A run of less than two huge pages would spend more on clearing whole
  // huge pages than it saves.
  if (bytes < 2 * kHugePageBytes) return;
  // The heap grows by the reserve at once, in pieces that each come from
  // the heap; what lies within it is offered for huge pages before any of
  // it is used, and freeing the pieces leaves the heap that large.
  constexpr std::size_t kPiece = kLargestHeapBlock - kHugePageBytes;
  constexpr std::size_t kMostPieces = 64;
  const std::size_t reserve = std::min(bytes, kPiece * kMostPieces);
  // In a run larger than one piece, blocks of 16 MB and more are few and of
  // many sizes: in the heap, one freed between others seldom serves the
  // next, and the heap would only grow.
  constexpr std::size_t kLargestBlockOfLargeHeap = std::size_t{16} << 20;
  const bool large = reserve > kPiece;
  ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(large ? kLargestBlockOfLargeHeap : kLargestHeapBlock));
  ::mallopt(M_TRIM_THRESHOLD, static_cast<int>(reserve + kLargestHeapBlock));
  void* pieces[kMostPieces];
  std::size_t sizes[kMostPieces];
  std::size_t count = 0, reserved = 0;
  while (reserved < reserve) {
    const std::size_t size = std::min(kPiece, reserve - reserved);
    void* piece = std::malloc(size);
    if (piece == nullptr) break;
    pieces[count] = piece;
    sizes[count++] = size;
    reserved += size;
  }
  if (count == 0) return;
  // Pieces side by side are offered as one range, so that no huge page
  // between two of them is left out.
  bool sideBySide = true;
  for (std::size_t k = 1; k < count; ++k) {
    const auto end = reinterpret_cast<std::uintptr_t>(pieces[k - 1]) + sizes[k - 1];
    const auto next = reinterpret_cast<std::uintptr_t>(pieces[k]);
    sideBySide = sideBySide && next >= end && next - end < 64;
  }
  if (sideBySide) {
    const auto first = reinterpret_cast<std::uintptr_t>(pieces[0]);
    offerHugePages(pieces[0], reinterpret_cast<std::uintptr_t>(pieces[count - 1]) + sizes[count - 1] - first);
  } else {
    for (std::size_t k = 0; k < count; ++k) offerHugePages(pieces[k], sizes[k]);
  }
  while (count > 0) std::free(pieces[--count]);
  if (large) largeHeap.store(true);
#else
  (void)bytes;
#endif
}

void faultInPages(void* memory, std::size_t bytes) {
#if defined(MADV_POPULATE_WRITE)
  // A huge page at a time, so that a part unmapped meanwhile ends nothing
  // but its own.
  auto* base = static_cast<char*>(memory);
  for (std::size_t at = 0; at < bytes; at += kHugePageBytes)
    ::madvise(base + at, std::min(kHugePageBytes, bytes - at), MADV_POPULATE_WRITE);
#else
  (void)memory;
  (void)bytes;
#endif
}

void releaseKeptHugePages() {
  std::lock_guard<std::mutex> hold(keptLock);
  for (std::size_t k = 0; k < keptCount; ++k)
    ::munmap(reinterpret_cast<void*>(keptRanges[k].start), keptRanges[k].bytes);
  keptCount = 0;
}

void releaseFreeMemory() {
  releaseKeptHugePages();
#if defined(__GLIBC__)
  // A small heap is kept whole: its pages serve the rest of the run.
  if (largeHeap.load()) ::malloc_trim(0);
#endif
}

void offerHugePages(void* memory, std::size_t bytes) {
  const auto start = reinterpret_cast<std::uintptr_t>(memory);
  const std::uintptr_t first = (start + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
  const std::uintptr_t end = (start + bytes) / kHugePageBytes * kHugePageBytes;
  if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

double monotonicSeconds() {
  struct timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

LocalTime localTimeNow() {
  struct timeval tv;
  ::gettimeofday(&tv, nullptr);
  struct tm local;
  time_t seconds = tv.tv_sec;
  ::localtime_r(&seconds, &local);
  return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                   local.tm_min,         local.tm_sec,      static_cast<int>(tv.tv_usec / 10000)};
}

}  // namespace hpgl
