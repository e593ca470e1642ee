// Unit tests of the number texts: integers, 32-bit and 64-bit reals in plain
// and exponent form, half-up rounding of the exact expansion, INF and NAN.
#include "common/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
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

}  // namespace
}  // namespace hpgl
