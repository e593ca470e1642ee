// What the fuzz targets share: the check that ends a run as a defect, and a
// console stream that drops everything.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include <sys/types.h>

namespace hpgl::fuzzing {

inline void check(bool condition) {
  if (!condition) std::abort();
}

// A console stream that drops everything without a system call per flush.
inline std::FILE* discardingStream() {
  static std::FILE* stream = [] {
    cookie_io_functions_t functions{};
    functions.write = [](void*, const char*, std::size_t size) -> ssize_t { return static_cast<ssize_t>(size); };
    return fopencookie(nullptr, "w", functions);
  }();
  return stream;
}

}  // namespace hpgl::fuzzing
