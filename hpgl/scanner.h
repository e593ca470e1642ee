// The HPGL scanner shared by both programs: it finds two-letter mnemonics,
// reads numeric parameters, tokens and label texts, and tells whether
// another parameter follows. It only scans: the pen and the point lists are
// in pen_state.h, point_list.h and encoded_polyline.h, commands belong to the
// interpreters.
//
// The input is held in memory and read one byte at a time (the digits of a
// number eight at a time). The scanner takes in nothing beyond the
// character that ended a parameter, which stays in `current`.
// Only the mnemonic search asks whether the input is exhausted before it
// reads; every other read of a byte that is not there raises failure 62.
//
// Number is the width of `readNumber` (float for vectrim, double for
// plotpic).
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "common/failure.h"
#include "common/rounding.h"
#include "hpgl/number_conversion.h"

namespace hpgl {

// A mnemonic as a 16-bit code, so that interpreters can switch on it:
// mnemonic("PA") == ('P' << 8 | 'A').
constexpr std::uint16_t mnemonic(char first, char second) {
  return static_cast<std::uint16_t>((static_cast<unsigned char>(first) << 8) |
                                    static_cast<unsigned char>(second));
}
constexpr std::uint16_t mnemonic(const char (&pair)[3]) { return mnemonic(pair[0], pair[1]); }

inline constexpr char kDefaultLabelTerminator = '\x03';

template <typename Number>
class HpglScanner {
 public:
  using NumberType = Number;

  // `input` must outlive the scanner. `initialCurrent` is the character
  // `current` holds before the first read (not a capital letter).
  HpglScanner(std::string_view input, char initialCurrent) : current(initialCurrent), input_(input) {}

  // --- State -----------------------------------------------------------------
  char current;
  char labelTerminator = kDefaultLabelTerminator;

  // True once the last byte has been read.
  bool exhausted() const { return position_ >= input_.size(); }
  // Number of bytes read so far.
  std::size_t offset() const { return position_; }

  // Reads one byte into `current`; raises failure 62 when none is left.
  char readCharacter() {
    current = readRaw();
    return current;
  }

  // Reads one byte without storing it into `current` (DT's terminator).
  char readRaw() {
    if (exhausted()) raiseFailure(failure::kReadPastEnd);
    return input_[position_++];
  }

  // For a command that read nothing into `current` (it still holds the
  // mnemonic's second letter): the next search starts after the command, so
  // that the letter never begins a mnemonic ('DFPU' is DF, PU, never FP).
  void searchAfterCommand() { current = ' '; }

  // The next mnemonic, or nothing at the end of input. A capital letter that
  // is the very last byte never begins a mnemonic.
  std::optional<std::uint16_t> nextMnemonic() {
    if (exhausted()) return std::nullopt;
    if (!isCapital(current)) {
      // Skip to the next capital letter in one sweep.
      while (position_ < input_.size() && !isCapital(input_[position_])) ++position_;
      if (position_ >= input_.size()) {
        current = input_.back();
        return std::nullopt;
      }
      current = input_[position_++];
    }
    char first = current;
    if (exhausted()) return std::nullopt;
    current = input_[position_++];
    return mnemonic(first, current);
  }

  // One numeric parameter; 0 when the parameter is missing.
  Number readNumber() {
    // The usual case first, small enough to be inlined where numbers are
    // read: up to seven digits right at the read position, perhaps after a
    // minus sign, and a character that ends the number, all before the
    // last byte.
    if (input_.size() - position_ > 9) {
      std::uint64_t values = digitValues(input_.data() + position_);
      // After a minus sign the digits are those of the other seven bytes;
      // the top byte, shifted in, counts as no digit.
      const bool negative = (values & 0xFF) == ('-' ^ '0');
      if (negative) values = values >> 8 | std::uint64_t{1} << 63;
      const int count = leadingDigits(values);
      const std::size_t first = position_ + (negative ? 1 : 0);
      if (count > 0 && count < 8 && endsNumber(input_[first + static_cast<std::size_t>(count)])) {
        position_ = first + static_cast<std::size_t>(count);
        current = input_[position_++];
        const auto magnitude = static_cast<double>(static_cast<std::int64_t>(digitsValue(values, count)));
        return static_cast<Number>(negative ? -magnitude : magnitude);
      }
    }
    return readAnyNumber();
  }

  // readNumber rounded to the nearest 32-bit integer, halves to even;
  // saturating beyond the range, NaN reads as 0.
  std::int32_t readInteger() { return roundToInt32(static_cast<double>(readNumber())); }

  // True exactly when `current` is "," or " ".
  bool hasMoreParameters() const { return current == ',' || current == ' '; }

  // The raw text of one parameter, up to and including the character that
  // ended it: a capital letter "A" to "Y", "," or ";", or the end of input.
  std::string readToken() {
    std::string token;
    for (;;) {
      readCharacter();
      token += current;
      if (exhausted() || (current >= 'A' && current <= 'Y') || current == ',' || current == ';') break;
    }
    return token;
  }

  // The raw label text up to and including the terminator.
  std::string readLabelText() {
    std::string text;
    do {
      readCharacter();
      text += current;
    } while (current != labelTerminator);
    return text;
  }

  void setLabelTerminator(char terminator) { labelTerminator = terminator; }
  void resetLabelTerminator() { labelTerminator = kDefaultLabelTerminator; }

  static bool isCapital(char c) { return c >= 'A' && c <= 'Z'; }
  static bool isDigit(char c) { return c >= '0' && c <= '9'; }
  // 0 to 9 for a digit, 10 or more for any other character.
  static unsigned digitValue(char c) { return static_cast<unsigned char>(c) - unsigned{'0'}; }

  static bool isNumberStart(char c) { return isDigit(c) || c == '.' || c == '+' || c == '-'; }
  static bool endsNumber(char c) { return isCapital(c) || c == ',' || c == ';' || c == ' '; }

 private:
  // readNumber for every other text.
  [[gnu::noinline]] Number readAnyNumber() {
    for (;;) {
      readCharacter();
      if (current == ';' || isCapital(current)) return 0;
      if (isNumberStart(current) || exhausted()) break;
    }
    // The collected text is contiguous in the input: from the number start
    // up to the character before the one that ends it. The text ends at a
    // capital letter, ",", ";" or " ", or when the read of the last byte
    // exhausts the input (that byte is then not part of it).
    const std::size_t start = position_ - 1;
    if (exhausted()) raiseFailure(failure::kReadPastEnd);
    const std::size_t last = input_.size() - 1;
    // The plain form that plot files use, [sign]digits[.digits], is
    // converted while its end is found; any other text goes through the
    // general conversion.
    const char* const text = input_.data();
    std::size_t p = start;
    const bool negative = text[p] == '-';
    if (negative || text[p] == '+') ++p;
    std::uint64_t digits = 0;
    const std::size_t integerStart = p;
    readDigits(p, last, digits);
    std::size_t digitCount = p - integerStart;
    std::size_t fractionDigits = 0;
    if (p < last && text[p] == '.') {
      const std::size_t fractionStart = ++p;
      readDigits(p, last, digits);
      fractionDigits = p - fractionStart;
      digitCount += fractionDigits;
    }
    // Beyond kPlainNumberDigits digits the sum above has wrapped around
    // and is not used.
    if ((p == last || endsNumber(text[p])) && digitCount <= kPlainNumberDigits) {
      current = text[p];
      position_ = p + 1;
      // Below 10^15 the value is no float out of range.
      return static_cast<Number>(digitCount == 0 ? 0.0
                                                 : plainNumberValue(digits, static_cast<int>(fractionDigits), negative));
    }
    while (p < last && !endsNumber(text[p])) ++p;
    const double value = convertNumberText(input_.substr(start, p - start));
    current = text[p];
    position_ = p + 1;
    if constexpr (std::is_same_v<Number, float>) {
      return toFloat(value);
    } else {
      return value;
    }
  }

  // Reads the digits from p on, before `last`, into `value` (value * 10 +
  // digit for each); p ends on the first character that is no digit, or
  // on `last`. Eight bytes are looked at together where there are eight:
  // a number's length then costs no branch.
  void readDigits(std::size_t& p, std::size_t last, std::uint64_t& value) const {
    const char* const text = input_.data();
    if (last - p >= 8) {
      const std::uint64_t values = digitValues(text + p);
      const int count = leadingDigits(values);
      if (count < 8) {
        if (count > 0) {
          value = value * kPowersOfTen[count] + digitsValue(values, count);
          p += static_cast<std::size_t>(count);
        }
        return;
      }
    }
    for (unsigned digit; p < last && (digit = digitValue(text[p])) < 10; ++p) value = value * 10 + digit;
  }

  // The eight bytes at `at` as one word, the first in the lowest byte,
  // each as its digit value: a byte above 9 for any character that is no
  // digit.
  static std::uint64_t digitValues(const char* at) {
    std::uint64_t chunk;
    std::memcpy(&chunk, at, 8);
    if constexpr (std::endian::native == std::endian::big) {
      std::uint64_t reversed = 0;
      for (int i = 0; i < 8; ++i) reversed |= (chunk >> (8 * i) & 0xFF) << (56 - 8 * i);
      chunk = reversed;
    }
    return chunk ^ 0x3030303030303030u;
  }

  // How many of the digit values, from the lowest byte on, are digits
  // before the first that is none (8 when all are).
  static int leadingDigits(std::uint64_t values) {
    const std::uint64_t nonDigits = (values & 0xF0F0F0F0F0F0F0F0u) |
                                    (((values & 0x0F0F0F0F0F0F0F0Fu) + 0x0606060606060606u) & 0x1010101010101010u);
    return std::countr_zero(nonDigits) / 8;
  }

  // The number of the first `count` (1 to 7) digit values: moved to the
  // high bytes, zeros before them, then combined in pairs, in groups of
  // four and all eight with a few multiplications.
  static std::uint64_t digitsValue(std::uint64_t values, int count) {
    std::uint64_t v = values << (64 - 8 * count);
    v = v * 10 + (v >> 8);
    return ((v & 0x000000FF000000FFu) * (100 + (1000000ull << 32)) +
            ((v >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32))) >>
           32;
  }

  static constexpr std::uint64_t kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

  std::string_view input_;
  std::size_t position_ = 0;
};

}  // namespace hpgl
