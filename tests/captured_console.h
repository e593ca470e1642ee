// A console whose output is collected in memory, for the unit tests of both
// programs.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/console.h"

namespace hpgl {

class CapturedConsole {
 public:
  CapturedConsole() : stream_(open_memstream(&data_, &size_)), console(stream_) {}
  ~CapturedConsole() {
    std::fclose(stream_);
    std::free(data_);
  }
  CapturedConsole(const CapturedConsole&) = delete;
  CapturedConsole& operator=(const CapturedConsole&) = delete;

  std::string text() {
    std::fflush(stream_);
    return std::string(data_, size_);
  }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::FILE* stream_;

 public:
  Console console;
};

}  // namespace hpgl
