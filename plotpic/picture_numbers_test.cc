// Unit tests of plotpic's two number formats, coordinateText and sizeText.
#include "plotpic/picture_numbers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace hpgl::plotpic {
namespace {

// Pins the exact text of both number formats against tables and single values: halves and the
// place of the point first, then infinities, NaN and sizes at which a float runs out of digits.
TEST(CoordinateText, TwoDecimalsHalvesToEven) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0, "0.00"},      {0.004, "0.00"},     {0.125, "0.12"},   {0.375, "0.38"},  {1.5, "1.50"},
      {0.57, "0.57"},   {0.05, "0.05"},      {123.45, "123.45"}, {1, "1.00"},     {135, "135.00"},
      {-1.5, "-1.50"},  {-0.05, "-0.05"},    {99999.99, "99999.99"},
  };
  // With a scale of 1 the rounding sees value x 100: 0.125 gives 12.5 and goes to the even 12,
  // 0.375 gives 37.5 and goes to 38.
  for (const auto& c : cases) EXPECT_EQ(coordinateText(c.value, 1.0), c.text) << c.value;
  EXPECT_EQ(coordinateText(10000, 0.0135), "135.00");
  EXPECT_EQ(coordinateText(7200, 0.0135), "97.20");
}

TEST(CoordinateText, NonFiniteAndHuge) {
  EXPECT_EQ(coordinateText(INFINITY, 1), "INF");
  EXPECT_EQ(coordinateText(-INFINITY, 1), "-INF");
  EXPECT_EQ(coordinateText(NAN, 1), "NAN");
  // Still finite as a double after the factor 100, but too large for a float.
  EXPECT_EQ(coordinateText(1e300, 1), "INF");
  // Beyond 2^24 hundredths the float keeps only its own digits.
  EXPECT_EQ(coordinateText(1e10, 1), "9999999959.04");
}

TEST(SizeText, WholeHundredfolds) {
  const struct {
    float value;
    const char* text;
  } cases[] = {{0.1f, ".10"}, {1.0f, "1.00"}, {2.5f, "2.50"}, {0.5f, ".50"}, {10.0f, "10.00"},
               {0.8f, ".80"}, {-1.0f, "-1.00"}, {1e6f, "1000000.00"}};
  for (const auto& c : cases) EXPECT_EQ(sizeText(c.value), c.text) << c.value;
}

TEST(SizeText, ValuesOutsideTheTwoDecimalRule) {
  // The hundredfold is 5, a single digit, so the plain form is used; 0.125 below gives 12.5, which
  // is not whole.
  EXPECT_EQ(sizeText(0.05f), ".05");
  EXPECT_EQ(sizeText(0.125f), ".125");
  EXPECT_EQ(sizeText(1.125f), "1.125");
  EXPECT_EQ(sizeText(0.0f), ".00");
  EXPECT_EQ(sizeText(-0.05f), "-.05");
  EXPECT_EQ(sizeText(INFINITY), "INF");
  EXPECT_EQ(sizeText(NAN), "NAN");
}

}  // namespace
}  // namespace hpgl::plotpic
