// Console lines: see console.h.
#include "common/console.h"

#include "common/number_text.h"
#include "common/platform.h"

namespace hpgl {

void Console::text(std::string_view s) {
  // A holding console has a null out_, so it must return before the stdio calls.
  if (held_ != nullptr) {
    held_->append(s);
    return;
  }
  std::fwrite(s.data(), 1, s.size(), out_);
  std::fflush(out_);
}

void Console::line(std::string_view s) {
  if (held_ != nullptr) {
    held_->append(s);
    held_->push_back('\n');
    return;
  }
  std::fwrite(s.data(), 1, s.size(), out_);
  std::fputc('\n', out_);
  std::fflush(out_);
}

void Console::lineBreak() { line(""); }

void Console::dot() {
  if (held_ != nullptr) {
    held_->push_back('.');
    return;
  }
  std::fputc('.', out_);
  double now = monotonicSeconds();
  // Dots in between stay in the stdio buffer until a later dot, text or line flushes them.
  if (now - lastFlush_ >= 0.05) {
    std::fflush(out_);
    lastFlush_ = now;
  }
}

// A value of zero or more brings its own leading blank: 12 gives " 12 ", -3 gives "-3 ".
void Console::number(std::int64_t value) { text(numberText(value) + " "); }
void Console::number(float value) { text(numberText(value) + " "); }
void Console::number(double value) { text(numberText(value) + " "); }

}  // namespace hpgl
