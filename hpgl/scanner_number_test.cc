// readNumber converts the plain form of a number as it finds the number's
// end; every text must read as the general conversion of the collected text
// reads it, bit for bit, and leave the scanner where collecting the text
// would. Compared here against a literal transcription of that collecting.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "hpgl/scanner.h"

namespace hpgl {
namespace {

// What readNumber does without its fast path.
struct Collected {
  double value = 0;  // convertNumberText of the text; 0 without a number
  int failure = 0;
  char current = 0;
  std::size_t offset = 0;
};

Collected collect(std::string_view input) {
  Collected r;
  std::size_t position = 0;
  char current = '\0';
  auto read = [&] {
    if (position >= input.size()) throw Failure{failure::kReadPastEnd};
    current = input[position++];
  };
  try {
    for (;;) {
      read();
      if (current == ';' || (current >= 'A' && current <= 'Z')) {
        r.current = current;
        r.offset = position;
        return r;
      }
      if (HpglScanner<float>::isNumberStart(current) || position >= input.size()) break;
    }
    const std::size_t start = position - 1;
    if (position >= input.size()) throw Failure{failure::kReadPastEnd};
    std::size_t p = position;
    while (p < input.size() - 1 && !HpglScanner<float>::endsNumber(input[p])) ++p;
    r.value = convertNumberText(input.substr(start, p - start));
    r.current = input[p];
    r.offset = p + 1;
  } catch (const Failure& f) {
    r.failure = f.number;
  }
  return r;
}

template <typename Number>
void expectSameRead(const std::string& input) {
  const Collected expected = collect(input);
  HpglScanner<Number> scanner(input, '\0');
  Number value = 0;
  int failure = 0;
  try {
    value = scanner.readNumber();
  } catch (const Failure& f) {
    failure = f.number;
  }
  ASSERT_EQ(failure, expected.failure) << '"' << input << '"';
  if (failure != 0) return;
  Number want;
  if constexpr (std::is_same_v<Number, float>) {
    want = toFloat(expected.value);
  } else {
    want = expected.value;
  }
  // Bits, so that -0 and 0 differ; every NaN is the same NaN here.
  ASSERT_TRUE(std::bit_cast<std::uint64_t>(static_cast<double>(value)) ==
                  std::bit_cast<std::uint64_t>(static_cast<double>(want)) ||
              (value != value && want != want))
      << '"' << input << "\" gives " << value << ", not " << want;
  ASSERT_EQ(scanner.current, expected.current) << '"' << input << '"';
  ASSERT_EQ(scanner.offset(), expected.offset) << '"' << input << '"';
}

void expectSameReads(const std::string& input) {
  expectSameRead<float>(input);
  expectSameRead<double>(input);
}

TEST(ScannerNumbers, FastPathReadsAsTheGeneralConversion) {
  const std::vector<std::string> texts = {
      "0", "-0", "+0", "7", "-7", "+7", ".", "-", "+", "-.", "+.", ".5", "-.5", "5.", "12.5", "0.1", "0.3",
      "00000000000000000000001", "000000000000000", "0000000000000000.5", "123456789012345",
      "1234567890123456", "999999999999999", "9999999999999999", "99999999999999.9", "9999999999999.99",
      "999999999999999.", ".000000000000001", ".0000000000000001", "16777217", "16777216.5", "3.4028235e38",
      "340282356779733661637539395458142568448", "1e999", "-1e999", "1e-999", "2.5E-1", "1D3", "1e",
      "1e+", "1.2.3", "1..2", "--1", "+-1", "1-2", "1+2", "10\n20", "1 0", "1\t0", "3x", "1e0000000000002",
      std::string(400, '9'), std::string(40, '0') + "1", "." + std::string(30, '0') + "1",
      "4294967296", "18446744073709551616", "9007199254740993", "0.1e1", "-0.0", "1\r2",
  };
  // Each text with each way a number can end: a separator, a terminator, a
  // command, a blank, and the end of the input (its last byte then belongs
  // to no number).
  const std::vector<std::string> ends = {",", ";", "PA", " ", "", "9", "Z"};
  for (const std::string& text : texts) {
    for (const std::string& end : ends) {
      SCOPED_TRACE(text + " | " + end);
      expectSameReads(text + end);
      expectSameReads("," + text + end);
      expectSameReads(" \n" + text + end);
    }
  }
}

TEST(ScannerNumbers, RandomTextsReadAsTheGeneralConversion) {
  // Texts of the characters that matter to numbers, many of them plain.
  std::mt19937 random(20261225);
  const std::string alphabet = "0123456789012345678901234567890123456789..--+eED ,;\n\tPx:/\xb5\xff";
  for (int i = 0; i < 100000; ++i) {
    std::string input;
    const int length = std::uniform_int_distribution<int>(1, 30)(random);
    for (int k = 0; k < length; ++k)
      input += alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
    expectSameReads(input);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace hpgl
