// Unit tests of the \emline line text and its coordinate digits.
#include "plotpic/emline_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "plotpic/picture_numbers.h"

namespace hpgl::plotpic {
namespace {

std::string fast(double value, double scale) {
  char buffer[kMaxCoordinateText];
  return std::string(buffer, putCoordinateText(buffer, value, scale));
}

TEST(EmlineText, CoordinatesEqualCoordinateText) {
  const double edges[] = {0,        -0.0,       0.004,     0.005,    0.015,      0.125,     0.375,
                          -0.125,   -0.004,     -0.006,    0.57,     99.995,     1e-300,    167772.15,
                          167772.16, 167772.155, -167772.16, 99999.99, 1e10,       -1e10,     1e300,
                          INFINITY, -INFINITY,  NAN,       2.5e-3,   1234.565,   1.5 / 100, 2.5 / 100};
  for (double v : edges) {
    for (double scale : {1.0, 0.0135, 1e-3, 100.0}) {
      EXPECT_EQ(fast(v, scale), coordinateText(v, scale)) << v << " x " << scale;
    }
  }
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> anywhere(-20000, 20000);
  std::uniform_int_distribution<int> hundredths(-2000000, 2000000);
  for (int i = 0; i < 200000; ++i) {
    double v = anywhere(random);
    ASSERT_EQ(fast(v, 0.0135), coordinateText(v, 0.0135)) << v;
    double half = (hundredths(random) + 0.5) / 100;  // ties in hundredths
    ASSERT_EQ(fast(half, 1), coordinateText(half, 1)) << half;
  }
}

TEST(EmlineText, WholeLine) {
  char buffer[kMaxEmlineText];
  EmlineWriter writer(100, 20, 0.0135);
  std::string line(buffer, writer.put(buffer, {110, 220, 1110, 60}, 4294967295u));
  EXPECT_EQ(line, "\\emline{0.14}{2.70}{4294967295}{13.64}{0.54}{4294967296}%\r\n");
  // A polyline goes on from the end text; other starts are written anew.
  // (Beyond 2^24 hundredths the float-held value shows.)
  line.assign(buffer, writer.put(buffer, {1110, 60, -1e9, 20}, 7));
  EXPECT_EQ(line, "\\emline{13.64}{0.54}{7}{-13500001.28}{0.00}{8}%\r\n");
  line.assign(buffer, writer.put(buffer, {1110, 60, 100, 20}, 9));
  EXPECT_EQ(line, "\\emline{13.64}{0.54}{9}{0.00}{0.00}{10}%\r\n");
  char integer[20];
  EXPECT_EQ(std::string(integer, putInteger(integer, 0)), "0");
  EXPECT_EQ(std::string(integer, putInteger(integer, 18446744073709551615u)), "18446744073709551615");
}

// The point numbers are counted on in their text from line to line: every
// carry, the growth by a digit, and a number out of turn must read as the
// integer.
TEST(EmlineText, PointNumbersCountOn) {
  char buffer[kMaxEmlineText];
  EmlineWriter writer(0, 0, 1);
  auto numbers = [&](std::uint64_t first) {
    std::string line(buffer, writer.put(buffer, {0, 0, 1, 1}, first));
    std::string expected = "{" + std::to_string(first) + "}{1.00}{1.00}{" + std::to_string(first + 1) + "}%";
    return line.find(expected) != std::string::npos;
  };
  for (std::uint64_t first = 1; first < 2100; first += 2) ASSERT_TRUE(numbers(first)) << first;
  for (std::uint64_t first : {99999999ull, 100000001ull, 5ull, 18446744073709551613ull, 7ull}) {
    EXPECT_TRUE(numbers(first)) << first;
  }
}

}  // namespace
}  // namespace hpgl::plotpic
