// PE: numbers in both bases, every flag, ignored bytes, and the pen state
// the command leaves, checked against an encoder written from the format.
#include "hpgl/encoded_polyline.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/failure_number.h"
#include "tests/polyline_encoder.h"

namespace hpgl {
namespace {

using testing::encodeNumber;
using testing::failureNumberOf;

// Numbers and pairs from the test encoder take two paths. decodeLast feeds PolylineDecoder byte by
// byte and keeps the final step, which checks the number format alone. read puts the data behind a
// PE mnemonic, runs the whole reader over a scanner and a pen, and returns the callbacks' events
// together with the pen as the reader left it.
std::string encode(std::int64_t value, bool base32 = false) { return encodeNumber(value, base32); }
std::string pair(std::int64_t x, std::int64_t y, bool base32 = false) { return testing::encodePair(x, y, base32); }

struct IntPoint {
  std::int32_t x, y;
};

struct Reading {
  PenState<IntPoint> pen;
  std::string events;
};

// Reads "PE" + data as vectrim does (values rounded to integers) from a pen
// standing at (100, 200), with the pen state given.
Reading read(const std::string& data, bool penUp = false) {
  std::string input = "PE" + data;
  HpglScanner<float> scanner(input, '\0');
  // Takes P and E off the input, so that the reader starts at the first data byte.
  scanner.nextMnemonic();
  Reading run;
  run.pen.position = {100, 200};
  run.pen.penUp = penUp;
  run.pen.movePending = false;
  auto hook = [&](const char* kind) {
    return [&run, kind](std::int32_t x, std::int32_t y) {
      run.pen.position = {x, y};
      run.events += std::string(kind) + "(" + std::to_string(x) + "," + std::to_string(y) + ") ";
    };
  };
  readEncodedPolyline(
      scanner, run.pen, [](int, double value) { return roundToInt32(value); }, hook("move"), hook("draw"),
      [&](std::int64_t pen) { run.events += "pen(" + std::to_string(pen) + ") "; });
  // The reader must stop on the terminator and leave it in `current`, where the next mnemonic
  // search starts.
  EXPECT_EQ(scanner.current, ';');
  return run;
}

// Feeds the bytes; the result of the last one.
PolylineDecoder::Step decodeLast(const std::string& bytes) {
  PolylineDecoder decoder;
  PolylineDecoder::Step last;
  for (char c : bytes) last = decoder.feed(static_cast<unsigned char>(c));
  return last;
}

TEST(PolylineDecoder, NumbersInBothBases) {
  for (bool base32 : {false, true}) {
    // Encoding doubles the magnitude and adds 1 for a negative number: 15 and 16 become 30 and 32,
    // on either side of the limit of one base 32 digit, and 31 and 32 become 62 and 64, the same
    // for base 64. The largest value, negated for y, becomes 2^63 - 1, which just fits a signed
    // 64-bit integer.
    for (std::int64_t value : {0LL, 1LL, -1LL, 2LL, -2LL, 15LL, 16LL, 31LL, 32LL, -32LL, 1000LL, -4096LL, 123456789LL,
                               -(1LL << 40), (1LL << 62) - 1}) {
      PolylineDecoder::Step last = decodeLast((base32 ? "7" : "") + pair(value, -value, base32));
      ASSERT_EQ(last.kind, PolylineDecoder::Kind::kPair) << value << (base32 ? " base 32" : "");
      EXPECT_EQ(last.x, static_cast<double>(value)) << value;
      EXPECT_EQ(last.y, static_cast<double>(-value)) << value;
    }
  }
  // The decoded integer v stands for v div 2, negative when v is odd.
  EXPECT_EQ(PolylineDecoder::signedValue(5), -2);
  EXPECT_EQ(PolylineDecoder::signedValue(4), 2);
  EXPECT_EQ(PolylineDecoder::signedValue(1), 0);
}

TEST(PolylineDecoder, HugeNumbersSaturate) {
  // 40 digits of 63 and a final one of 63: far beyond 64 bits, and odd.
  PolylineDecoder::Step last = decodeLast(std::string(40, '\x7e') + "\xfe" + encode(7));
  ASSERT_EQ(last.kind, PolylineDecoder::Kind::kPair);
  // The lowest bit still gives the sign after saturation, and the 7 that follows shows that
  // nothing of the huge number carries over into y.
  EXPECT_EQ(last.x, -static_cast<double>(INT64_MAX));
  EXPECT_EQ(last.y, 7);
}

TEST(EncodedPolyline, FlagsAndPairs) {
  // In the case that divides by 2^2, each x of 1 adds 0.25, so the exact positions 100.25, 100.5,
  // 100.75 and 101 round, halves to even, to 100, 100, 101 and 101; rounding each offset alone
  // would leave the pen at 100. In the case of ignored bytes, 1000 is encoded as 2000, which takes
  // two base 64 digits, so bytes can stand between them.
  const struct {
    const char* title;
    std::string data;
    const char* events;
    bool penUpAfter;
  } cases[] = {
      {"PE; changes nothing", ";", "", false},
      {"pairs are relative and draw", pair(10, 0) + pair(0, -20) + ";", "draw(110,200) draw(110,180) ", false},
      {"< makes the next pair a move", "<" + pair(5, 5) + pair(5, 5) + ";", "move(105,205) draw(110,210) ", false},
      {"the pen stays up after a last move", pair(1, 1) + "<" + pair(2, 2) + ";", "draw(101,201) move(103,203) ",
       true},
      {"= makes the next pair absolute", "=" + pair(7, 8) + pair(1, 1) + ";", "draw(7,8) draw(8,9) ", false},
      {"<= both, in either order", "=<" + pair(7, 8) + "<=" + pair(9, 9) + ";", "move(7,8) move(9,9) ", true},
      {": selects a pen", ":" + encode(2) + pair(1, 0) + ";", "pen(2) draw(101,200) ", false},
      {"> divides by 2^n; relative pairs add up exactly",
       ">" + encode(2) + pair(1, 0) + pair(1, 0) + pair(1, 0) + pair(1, 0) + ";",
       "draw(100,200) draw(100,200) draw(101,200) draw(101,200) ", false},
      {"> with a negative n multiplies", ">" + encode(-3) + pair(1, 0) + ";", "draw(108,200) ", false},
      {"7 switches to base 32", "7" + pair(40, -40, true) + ":" + encode(3, true) + ";", "draw(140,160) pen(3) ",
       false},
      {"flags with the eighth bit", "\xbc\xbd" + pair(1, 2) + "\xba" + encode(4) + ";", "move(1,2) pen(4) ", true},
      {"blanks, controls, DEL and 128-160, 255 are ignored",
       "\r\n <\x7f" + encode(1000).substr(0, 1) + "\x80\xa0\xff\t" + encode(1000).substr(1) + encode(0) + ";",
       "move(1100,200) ", true},
      // The letters are digits of a number that never ends.
      {"a number unfinished at ; is dropped", pair(1, 1) + "PUSP0;", "draw(101,201) ", false},
      {"a flag drops the half-read pair", encode(50) + "<" + pair(1, 1) + ";", "move(101,201) ", true},
  };
  for (const auto& c : cases) {
    Reading run = read(c.data);
    EXPECT_EQ(run.events, c.events) << c.title;
    EXPECT_EQ(run.pen.penUp, c.penUpAfter) << c.title;
    // PU and PD keep relativeMode as they find it, so the relative pairs of PE must not set it, or
    // later coordinates would be taken as offsets.
    EXPECT_FALSE(run.pen.relativeMode) << c.title;
  }
  // Without pairs the pen state is what it was.
  EXPECT_TRUE(read(";", true).pen.penUp);
  EXPECT_TRUE(read(":" + encode(1) + ";", true).pen.penUp);
}

TEST(EncodedPolyline, EndOfInputInsideTheDataIsFailure62) {
  // No terminator follows the complete pair, so the reader asks for a byte that is not there.
  std::string input = "PE" + pair(1, 1);
  HpglScanner<float> scanner(input, '\0');
  scanner.nextMnemonic();
  PenState<IntPoint> pen;
  EXPECT_EQ(failureNumberOf([&] {
              readEncodedPolyline(
                  scanner, pen, [](int, double v) { return roundToInt32(v); }, [](auto, auto) {}, [](auto, auto) {},
                  [](std::int64_t) {});
            }),
            failure::kReadPastEnd);
}

}  // namespace
}  // namespace hpgl
