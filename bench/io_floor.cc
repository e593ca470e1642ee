// The floor of plotpic's benchmark: what a run costs that only reads its
// input and writes as many bytes as plotpic wrote, in one process, the way
// plotpic reads and writes a large picture: the input is mapped (and every
// cache line of it read once), the output written in pieces of 256 KiB
// that end on multiples of 256 KiB in the file. The time left over in
// plotpic's run is then the converting.
//
//   io_floor INPUT OUTPUT BYTES
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

[[noreturn]] void fail(const char* what, const char* name) {
  std::fprintf(stderr, "io_floor: %s %s: %s\n", what, name, std::strerror(errno));
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: io_floor INPUT OUTPUT BYTES\n");
    return 2;
  }
  const char* inputName = argv[1];
  const char* outputName = argv[2];
  unsigned long long bytes = std::strtoull(argv[3], nullptr, 10);

  int in = ::open(inputName, O_RDONLY | O_CLOEXEC);
  if (in < 0) fail("cannot open", inputName);
  struct stat st;
  std::size_t size = ::fstat(in, &st) == 0 && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
  const char* content = "";
  if (size > 0) {
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, in, 0);
    if (mapped == MAP_FAILED) fail("cannot map", inputName);
    content = static_cast<const char*>(mapped);
  }
  ::close(in);
  // Read as plotpic reads: every byte is looked at, here one per cache line.
  unsigned sum = 0;
  for (std::size_t i = 0; i < size; i += 64) sum += static_cast<unsigned char>(content[i]);

  int out = ::open(outputName, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) fail("cannot create", outputName);
  // The piece is filled from the input, so that the written pages are not
  // all one byte (nothing below the file system may treat zeros apart).
  std::string piece(std::size_t{1} << 18, static_cast<char>(' ' + sum % 64));
  for (std::size_t i = 0; i < piece.size() && size > 0; ++i) piece[i] = content[i % size];
  while (bytes > 0) {
    std::size_t n = bytes < piece.size() ? static_cast<std::size_t>(bytes) : piece.size();
    ssize_t put = ::write(out, piece.data(), n);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) fail("cannot write", outputName);
    bytes -= static_cast<unsigned long long>(put);
  }
  if (::close(out) != 0) fail("cannot close", outputName);
  return 0;
}
