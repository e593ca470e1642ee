// Unit tests of the HPGL scanner: the mnemonic search, point lists, label
// terminators, reads past the end, number widths and rounding, tokens.
#include "hpgl/scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hpgl {
namespace {

using VectrimScanner = HpglScanner<float>;
using PlotpicScanner = HpglScanner<double>;

// Runs every mnemonic of the input: PA/PR/PU/PD read their numbers, DT
// reads its terminator, LB its label; the result lists what was seen.
template <typename Scanner>
std::string trace(const std::string& input, bool* failed = nullptr) {
  Scanner s(input, '\0');
  std::string out;
  try {
    while (auto m = s.nextMnemonic()) {
      out += static_cast<char>(*m >> 8);
      out += static_cast<char>(*m & 0xff);
      out += ' ';
      if (*m == mnemonic("PA") || *m == mnemonic("PR") || *m == mnemonic("PU") || *m == mnemonic("PD")) {
        do {
          if constexpr (std::is_same_v<typename Scanner::NumberType, float>) {
            out += std::to_string(s.readInteger()) + " ";
          } else {
            out += std::to_string(s.readNumber()) + " ";
          }
        } while (s.hasMoreParameters());
      } else if (*m == mnemonic("DT")) {
        // As the interpreters do: the "T" begins no mnemonic.
        s.setLabelTerminator(s.readRaw());
        s.searchAfterCommand();
      } else if (*m == mnemonic("LB")) {
        out += "[" + s.readLabelText() + "] ";
      }
    }
  } catch (const Failure& f) {
    if (failed) *failed = true;
    out += "failure " + std::to_string(f.number);
  }
  return out;
}

TEST(Scanner, ParametersAndMnemonics) {
  const struct {
    const char* input;
    const char* expected;
  } cases[] = {
      {"PA10,20;", "PA 10 20 "},
      {"PA 10 20;", "PA 10 20 "},
      {"PA10,,20;", "PA 10 20 "},
      {"PA;PA10;", "PA 0 PA 10 "},
      {"PA10 ;", "PA 10 0 "},
      {"PD10,20PU30,40;", "PD 10 20 PU 30 40 "},
      {"PA1.5,2.5;", "PA 2 2 "},
      {"PA-0.5,0.5;", "PA 0 0 "},
      {"pa10,20;", ""},
      {"XPA10,10;", "XP PA 10 10 "},
      {"PA1e3,1E3;", "PA 1000 1 E3 "},
      {"PA10,20;Z", "PA 10 20 "},
      {"PA10,123", "PA 10 12 "},
  };
  for (const auto& c : cases) EXPECT_EQ(trace<VectrimScanner>(c.input), c.expected) << c.input;
}

TEST(Scanner, LabelTerminator) {
  EXPECT_EQ(trace<VectrimScanner>("DT#;LBabc#"), "DT LB [abc#] ");
  // Without the search starting after DT, "TL" would swallow the label.
  EXPECT_EQ(trace<VectrimScanner>("DT;LBx;"), "DT LB [x;] ");
  EXPECT_EQ(trace<VectrimScanner>(std::string("LBABC\x03PA1,2;")), "LB [ABC\x03] PA 1 2 ");
}

TEST(Scanner, ReadPastEndIsFailure62) {
  for (const char* input : {"PA", "PA10,", "PA10, ", "PA10,5", "LBabc", "DT", "SP"}) {
    bool failed = false;
    std::string out = trace<VectrimScanner>(input, &failed);
    if (std::string(input) == "SP") {
      // SP is not traced here; the pair alone reads nothing.
      EXPECT_FALSE(failed);
      continue;
    }
    EXPECT_TRUE(failed) << input;
    EXPECT_NE(out.find("failure 62"), std::string::npos) << input << ": " << out;
  }
}

TEST(Scanner, SixtyFourBitNumbers) {
  PlotpicScanner s("PA0.1,16777217.5;", ' ');
  ASSERT_EQ(s.nextMnemonic(), mnemonic("PA"));
  EXPECT_EQ(s.readNumber(), 0.1);
  EXPECT_TRUE(s.hasMoreParameters());
  EXPECT_EQ(s.readNumber(), 16777217.5);
  EXPECT_FALSE(s.hasMoreParameters());

  VectrimScanner v("PA16777217,0.1;", '\0');
  ASSERT_EQ(v.nextMnemonic(), mnemonic("PA"));
  EXPECT_EQ(v.readInteger(), 16777216);  // through a 32-bit float
  EXPECT_EQ(v.readNumber(), 0.1f);
}

TEST(Scanner, IntegerReadRoundsHalfToEvenAndSaturates) {
  const struct {
    const char* text;
    std::int32_t value;
  } cases[] = {{"2.5", 2}, {"3.5", 4}, {"-2.5", -2}, {"1.4999", 1}, {"1e999", INT32_MAX},
               {"-1e999", INT32_MIN}, {"3e9", INT32_MAX}, {"-3e9", INT32_MIN}};
  for (const auto& c : cases) {
    std::string input = std::string(",") + c.text + ";";
    VectrimScanner s(input, '\0');
    EXPECT_EQ(s.readInteger(), c.value) << c.text;
  }
}

TEST(Scanner, Tokens) {
  VectrimScanner s("DI1,0;SL.5;SIZ9,3A", '\0');
  s.nextMnemonic();
  EXPECT_EQ(s.readToken(), "1,");
  EXPECT_EQ(s.readToken(), "0;");
  s.nextMnemonic();
  EXPECT_EQ(s.readToken(), ".5;");
  s.nextMnemonic();
  EXPECT_EQ(s.readToken(), "Z9,");
  EXPECT_EQ(s.readToken(), "3A");
}

TEST(Scanner, LastCapitalEndsReading) {
  VectrimScanner s("PA;Q", '\0');
  ASSERT_EQ(s.nextMnemonic(), mnemonic("PA"));
  EXPECT_EQ(s.nextMnemonic(), mnemonic("A;"));
  EXPECT_EQ(s.nextMnemonic(), std::nullopt);
}

}  // namespace
}  // namespace hpgl
