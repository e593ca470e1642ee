// PE's code written from the format, for tests that read encoded
// polylines: a signed value becomes 2|v| + 1 when negative, 2v otherwise,
// written least significant digit first; base 64 digits are 63..126 with a
// final digit 191..254, base 32 digits 63..94 with a final digit 95..126.
#pragma once

#include <cstdint>
#include <string>

namespace hpgl::testing {

inline std::string encodeNumber(std::int64_t value, bool base32 = false) {
  std::uint64_t v = value < 0 ? 2 * static_cast<std::uint64_t>(-value) + 1 : 2 * static_cast<std::uint64_t>(value);
  std::uint64_t base = base32 ? 32 : 64;
  std::string text;
  while (v >= base) {
    text += static_cast<char>(63 + v % base);
    v /= base;
  }
  text += static_cast<char>((base32 ? 95 : 191) + v);
  return text;
}

inline std::string encodePair(std::int64_t x, std::int64_t y, bool base32 = false) {
  return encodeNumber(x, base32) + encodeNumber(y, base32);
}

}  // namespace hpgl::testing
