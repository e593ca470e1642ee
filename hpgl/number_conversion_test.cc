// Unit tests of the conversion of a number's text: the texts HPGL allows,
// values beyond the range, and the exact fast path against strtod.
#include "hpgl/number_conversion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace hpgl {
namespace {

// Literal texts go through convertNumberText and are compared for exact equality, so a result that
// is off in its last place fails. Between them the tests reach the fast path, the general path
// through strtod and the limits of the range.
TEST(NumberConversion, Texts) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"12.5", 12.5},    {"-.5", -0.5},     {"+3", 3},          {"1.5e2", 150},    {"7-2", 7},
      {".", 0},          {"10\n20", 1020},  {"1 0\t2", 102},    {"1e3", 1000},     {"1D3", 1000},
      {"2.5E-1", 0.25},  {"1e", 1},         {"1e+", 1},         {"abc", 0},        {"", 0},
      {"-", 0},          {"1.2.3", 1.2},    {"0.1", 0.1},       {"1e0000000000002", 100},
      {"10\r20", 10},    {"3x", 3},         {"123456789012345678901234567890", 1.2345678901234568e29},
  };
  for (const auto& c : cases) EXPECT_EQ(convertNumberText(c.text), c.value) << '"' << c.text << '"';
}

TEST(NumberConversion, BeyondTheRangeGivesInfinityOrZero) {
  EXPECT_EQ(convertNumberText("1e999"), INFINITY);
  EXPECT_EQ(convertNumberText("-1e999"), -INFINITY);
  EXPECT_EQ(convertNumberText("1e-999"), 0.0);
  // The exponent text is cut to eleven digits, which is still far out of range.
  EXPECT_EQ(convertNumberText("1e99999999999999999999"), INFINITY);
  EXPECT_EQ(convertNumberText(std::string(400, '9')), INFINITY);
}

TEST(NumberConversion, FastPathIsCorrectlyRounded) {
  EXPECT_EQ(convertNumberText("0.3"), 0.3);
  EXPECT_EQ(convertNumberText("123.456"), 123.456);
  EXPECT_EQ(convertNumberText("999999999999999"), 999999999999999.0);
  // Sixteen digits are too many for the fast path; strtod gets 2^53 + 1, halfway between two
  // doubles, and rounds to the even one.
  EXPECT_EQ(convertNumberText("9007199254740993"), 9007199254740992.0);
  EXPECT_EQ(convertNumberText(".0000000000000000000001"), 1e-22);
}

}  // namespace
}  // namespace hpgl
