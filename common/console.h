// Console lines: texts with or without a line end, numbers between texts as
// their number text plus one blank, progress dots. Output is flushed so that
// dots appear while the work runs.
#pragma once

#include <concepts>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace hpgl {

class Console {
 public:
  explicit Console(std::FILE* out = stdout) : out_(out) {}
  // A console whose text is held in `held` instead of being written, for
  // work done ahead on another thread whose text is shown later, in order.
  explicit Console(std::string* held) : out_(nullptr), held_(held) {}

  // Writes text; the next text continues the same line.
  void text(std::string_view s);
  // Writes text and ends the line.
  void line(std::string_view s);
  // Ends the current line; gives an empty line when nothing is pending.
  void lineBreak();
  // A number between texts: its number text followed by one blank.
  void number(std::int64_t value);
  template <std::integral T>
  void number(T value) {
    number(static_cast<std::int64_t>(value));
  }
  void number(float value);
  void number(double value);
  // A progress dot. Dots come by the ten thousand on big drawings, so they
  // are flushed at most every 50 ms; every other text flushes at once.
  void dot();

 private:
  std::FILE* out_;
  std::string* held_ = nullptr;
  double lastFlush_ = 0;
};

}  // namespace hpgl
