// Unit tests of the number texts: integers, 32-bit and 64-bit reals in plain
// and exponent form, half-up rounding of the exact expansion, INF and NAN.
#include "common/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <bit>
#include <limits>
#include <random>
#include <string>
#include <utility>

namespace hpgl {
namespace {

TEST(NumberText, Integers) {
  EXPECT_EQ(numberText(std::int64_t{0}), " 0");
  EXPECT_EQ(numberText(std::int64_t{603}), " 603");
  EXPECT_EQ(numberText(std::int64_t{-12}), "-12");
  EXPECT_EQ(numberText(std::int64_t{-32768}), "-32768");
  EXPECT_EQ(numberText(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
  EXPECT_EQ(trimmedNumberText(std::int64_t{-12}), "-12");
  EXPECT_EQ(trimmedNumberText(std::int64_t{7}), "7");
}

struct FloatCase {
  float value;
  const char* text;
};

TEST(NumberText, SinglePrecisionForms) {
  const FloatCase cases[] = {
      {0.0f, " 0"},           {-0.0f, " 0"},          {603.0f, " 603"},
      {12.5f, " 12.5"},       {10000.0f, " 10000"},   {0.5f, " .5"},
      {-0.25f, "-.25"},       {0.05f, " .05"},        {1e-7f, " .0000001"},
      {1.5e-7f, " 1.5E-07"},  {1e7f, " 1E+07"},       {12345678.0f, " 1.234568E+07"},
      {9999999.0f, " 9999999"}, {-250.0f, "-250"},     {1e-8f, " 1E-08"},
      {0.1f, " .1"},           {1.0f / 3.0f, " .3333333"}, {57.29578f, " 57.29578"},
      {3.4e38f, " 3.4E+38"},   {1e-45f, " 1.401298E-45"},
  };
  for (const FloatCase& c : cases) EXPECT_EQ(numberText(c.value), c.text) << c.value;
}

TEST(NumberText, HalfUpRoundingOfExactExpansion) {
  // 12345665 is exact in a float: the tie at the eighth digit goes up.
  EXPECT_EQ(numberText(12345665.0f), " 1.234567E+07");
  EXPECT_EQ(numberText(12345675.0f), " 1.234568E+07");
  // 0.125 is exact: with 2 digits of a double at precision 15 nothing rounds.
  EXPECT_EQ(numberText(0.125), " .125");
  // 2^-24 exactly = 5.9604644775390625e-08.
  EXPECT_EQ(numberText(0x1p-24f), " 5.960464E-08");
  // Rounding that carries into a new digit.
  EXPECT_EQ(numberText(9999999.5), " 9999999.5");
  EXPECT_EQ(numberText(999999999999999.5), " 1D+15");
  EXPECT_EQ(numberText(99999992.0f), " 9.999999E+07");
  // Exact tie in a double at the sixteenth digit: 1.0000000000000005 is not
  // exact, but 2^53 + 2 = 9007199254740994 rounds its 16th digit 4 down.
  EXPECT_EQ(numberText(9007199254740994.0), " 9.00719925474099D+15");
  EXPECT_EQ(numberText(9007199254740996.0), " 9.007199254741D+15");
}

TEST(NumberText, DoublePrecisionForms) {
  EXPECT_EQ(numberText(2.5e20), " 2.5D+20");
  EXPECT_EQ(numberText(1e15), " 1D+15");
  EXPECT_EQ(numberText(999999999999999.0), " 999999999999999");
  EXPECT_EQ(numberText(0.1), " .1");
  EXPECT_EQ(numberText(-1e-15), "-.000000000000001");
  EXPECT_EQ(numberText(1e-16), " 1D-16");
  EXPECT_EQ(numberText(1.0 / 3.0), " .333333333333333");
  EXPECT_EQ(numberText(1e300), " 1D+300");
}

TEST(NumberText, NonFinite) {
  EXPECT_EQ(numberText(std::numeric_limits<float>::infinity()), " INF");
  EXPECT_EQ(numberText(-std::numeric_limits<double>::infinity()), "-INF");
  EXPECT_EQ(numberText(std::nanf("")), " NAN");
  EXPECT_EQ(trimmedNumberText(std::numeric_limits<float>::infinity()), "INF");
}

TEST(NumberText, TrimmedFastPathMatchesGeneralRule) {
  for (float v : {0.0f, 1.0f, -1.0f, 325.0f, -250.0f, 9999999.0f, -9999999.0f, 1e7f, 2.5f, -0.5f, 16777216.0f}) {
    std::string fast;
    appendTrimmedNumberText(fast, v);
    EXPECT_EQ(fast, trimmedNumberText(v)) << v;
  }
}

TEST(NumberText, PlainFormHasNoExponent) {
  const std::pair<float, const char*> cases[] = {
      {0.0f, "0"},          {-250.0f, "-250"},        {9999999.0f, "9999999"},
      {1e7f, "10000000"},   {-16777216.0f, "-16777216"}, {2147483648.0f, "2147483648"},
      {1.2f, "1.2"},        {15.7427f, "15.7427"},    {-0.5f, "-.5"},
      {0.0005f, ".0005"},   {1e-9f, ".000000001"},    {123456.789f, "123456.8"},
      {9999999.5f, "10000000"}, {-1234.5678f, "-1234.568"},
  };
  for (auto [value, text] : cases) {
    std::string out = "x";
    appendPlainNumberText(out, value);
    EXPECT_EQ(out, std::string("x") + text) << value;
  }
  // Whole values below ten million are written by a shorter way: it must
  // give the trimmed number text, minus zero included.
  std::string plain, trimmed;
  for (float value : {-0.0f, 0.0f, 1.0f, -1.0f, 10.0f, -9999999.0f}) {
    plain.clear();
    trimmed.clear();
    appendPlainNumberText(plain, value);
    appendTrimmedNumberText(trimmed, value);
    EXPECT_EQ(plain, trimmed) << value;
  }
  for (float value : {1e7f, 16777216.0f, 2147483648.0f, -4294967296.0f, 1e19f, 1.8e19f, 3e38f}) {
    char printed[64];
    std::snprintf(printed, sizeof printed, "%.0f", static_cast<double>(value));
    plain.clear();
    appendPlainNumberText(plain, value);
    EXPECT_EQ(plain, printed) << value;
  }
  for (int v = -9999999; v <= 9999999; v += 7) {
    plain.clear();
    trimmed.clear();
    appendPlainNumberText(plain, static_cast<float>(v));
    appendTrimmedNumberText(trimmed, static_cast<float>(v));
    ASSERT_EQ(plain, trimmed) << v;
  }
}


// roundedDecimalDigits rounds most values with integer arithmetic; it must
// give what the rounding of printf's exact expansion gives.
TEST(NumberText, IntegerRoundingMatchesTheExactExpansion) {
  auto expectSame = [](double magnitude, int precision) {
    DecimalDigits fast = roundedDecimalDigits(magnitude, precision);
    DecimalDigits printed = printedRoundedDigits(magnitude, precision);
    ASSERT_EQ(fast.digits, printed.digits) << magnitude << " at " << precision;
    ASSERT_EQ(fast.exponent, printed.exponent) << magnitude << " at " << precision;
  };
  const double tricky[] = {
      1234567.5,          12345665.0,   12345675.0,    9999999.5,          99999995.0,
      0.5,                0.05,         1e-7,          1.5e-7,             0x1p-24,
      0x1p-149,           0x1p-126,     3.4028234663852886e38, 1e22,       1e23,
      9007199254740994.0, 999999999999999.5, 0.1,      1.0 / 3.0,          0.30000001192092896,
      8388607.5,          4194303.75,   1e-30,         1e30,               123456.789,
      5e-324,             1.7976931348623157e308,      1.0,                10.0,
      1e15,               1e16,         999999.95,     0.00999999977648258, 9.5,
  };
  for (double value : tricky) {
    for (int precision : {1, 7, 15, 17}) expectSame(value, precision);
    expectSame(static_cast<double>(static_cast<float>(value)), 7);
  }
  std::mt19937_64 random(13);
  for (int i = 0; i < 20000; ++i) {
    // Floats of every exponent, and doubles of a plotter's range.
    float f;
    do {
      f = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    } while (!std::isfinite(f) || f == 0);
    expectSame(std::fabs(static_cast<double>(f)), 7);
    double d = std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 120) - 100);
    if (d > 0) {
      expectSame(d, 7);
      expectSame(d, 15);
    }
    if (HasFatalFailure()) return;
  }
}

// appendPlainNumberText's ways for whole and small values against its plain
// definition: the digits of whole values, the rounded digits in fixed
// notation of the others.
TEST(NumberText, PlainFormMatchesItsDefinition) {
  auto reference = [](float value) {
    const double magnitude = std::fabs(static_cast<double>(value));
    std::string text = value < 0 ? "-" : "";
    if (magnitude == std::floor(magnitude)) {
      char printed[64];
      std::snprintf(printed, sizeof printed, "%.0f", magnitude);
      return text + printed;
    }
    appendFixedDigits(text, printedRoundedDigits(magnitude, 7));
    return text;
  };
  auto expectSame = [&](float value) {
    std::string plain;
    appendPlainNumberText(plain, value);
    ASSERT_EQ(plain, reference(value)) << value;
    char buffer[kPlainNumberTextMax];
    ASSERT_EQ(std::string(buffer, putPlainNumberText(buffer, value)), plain);
  };
  for (float value : {0.0f, -0.0f, 0x1p23f, -0x1p23f, 8388607.5f, 0x1p64f, -0x1p64f, 0x1.fffffep63f,
                      0x1p-149f, -0x1p-149f, 3.4028235e38f, 1e10f, 99.99f, 0.001f, 9.999999e-8f,
                      1234567.5f, -1234567.5f}) {
    expectSame(value);
  }
  std::mt19937 random(7);
  for (int i = 0; i < 20000; ++i) {
    float f = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    if (std::isfinite(f)) expectSame(f);
    // Plot coordinates: whole values, halves and hundredths.
    const auto n = static_cast<std::int32_t>(random() % 200000) - 100000;
    expectSame(static_cast<float>(n));
    expectSame(static_cast<float>(n) / 2);
    expectSame(static_cast<float>(n) / 100);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace hpgl
