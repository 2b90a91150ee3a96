/*
 * Checks which texts the TryParse functions accept and what they leave in the output argument. The
 * integer and floating-point tables start from a value of -1 and expect 0 after a failure, so a
 * parser that left its output untouched would be caught. The last test compares generated decimals
 * with strtod, including the sign of zero.
 */
#include "engine/text/NumberParse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <limits>

namespace engine {
namespace {

// The value field is what the output must hold after the call, so rows that fail list 0.
struct IntCase {
  const char* text;
  bool ok;
  long long value;
};

TEST(NumberParse, Int32BlanksSignsAndOverflow) {
  const IntCase cases[] = {
      {"42", true, 42},
      {" \t+7\r\n", true, 7},
      {"-2147483648", true, -2147483648LL},
      {"2147483647", true, 2147483647},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"00000000000000000000123", true, 123},
      {"-0", true, 0},
      {"", false, 0},
      {"   ", false, 0},
      {"-", false, 0},
      {"+-1", false, 0},
      {"1 2", false, 0},
      {"1.0", false, 0},
      {"0x10", false, 0},
      {"99999999999999999999999", false, 0},
      {"\xEF\xBC\x91", false, 0},  // a full-width digit is not a digit here
  };
  for (const auto& c : cases) {
    // Starts at -1, a result no row expects, to show that the output is written on failure too.
    std::int32_t v = -1;
    EXPECT_EQ(TryParseInt32(c.text, v), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(v, c.value) << '"' << c.text << '"';
  }
}

TEST(NumberParse, OtherIntegerWidthsKeepTheirRanges) {
  std::int64_t i64;
  // The magnitude 9223372036854775808 is valid only with a minus sign; without it the same digits
  // are one past the maximum and fail below.
  EXPECT_TRUE(TryParseInt64("-9223372036854775808", i64));
  EXPECT_EQ(i64, std::numeric_limits<std::int64_t>::min());
  EXPECT_TRUE(TryParseInt64(" 9223372036854775807 ", i64));
  EXPECT_EQ(i64, std::numeric_limits<std::int64_t>::max());
  EXPECT_FALSE(TryParseInt64("9223372036854775808", i64));

  std::uint64_t u64;
  EXPECT_TRUE(TryParseUInt64("18446744073709551615", u64));
  EXPECT_EQ(u64, std::numeric_limits<std::uint64_t>::max());
  EXPECT_FALSE(TryParseUInt64("18446744073709551616", u64));
  EXPECT_FALSE(TryParseUInt64("-1", u64));

  std::uint32_t u32;
  EXPECT_TRUE(TryParseUInt32("4294967295", u32));
  EXPECT_FALSE(TryParseUInt32("4294967296", u32));
  // Unsigned parsing accepts a minus sign as long as the value is in range, so "-0" passes while
  // "-1" fails.
  EXPECT_TRUE(TryParseUInt32("-0", u32));
  EXPECT_EQ(u32, 0u);

  std::int16_t i16;
  EXPECT_TRUE(TryParseInt16("-32768", i16));
  EXPECT_EQ(i16, -32768);
  EXPECT_FALSE(TryParseInt16("32768", i16));

  std::uint8_t b;
  EXPECT_TRUE(TryParseByte(" 255", b));
  EXPECT_EQ(b, 255);
  EXPECT_FALSE(TryParseByte("256", b));
  EXPECT_FALSE(TryParseByte("-1", b));
  EXPECT_EQ(b, 0);  // zeroed on failure
}

TEST(NumberParse, DoubleGrammar) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  // Digits are needed on at least one side of the point and after an exponent mark. A comma must
  // follow an integer digit and may not appear in the fraction. Blanks are allowed around the
  // number but not inside it.
  const Case cases[] = {
      {"1.5", true, 1.5},
      {" -2.5e3 ", true, -2500},
      {"+.5", true, 0.5},
      {"5.", true, 5},
      {"1E-2", true, 0.01},
      {"1e+2", true, 100},
      {"1,000.5", true, 1000.5},  // group separators among the integer digits
      {"0.1", true, 0.1},
      {"1e-400", true, 0},        // underflow gives zero
      {".", false, 0},
      {"", false, 0},
      {"+", false, 0},
      {"1e", false, 0},
      {"1e+", false, 0},
      {",5", false, 0},
      {"1.5,0", false, 0},
      {"1e400", false, 0},        // overflow fails
      {"0x1p3", false, 0},
      {"1 .5", false, 0},
      {"infinity", false, 0},
  };
  for (const auto& c : cases) {
    double v = -1;
    EXPECT_EQ(TryParseDouble(c.text, v), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(v, c.value) << '"' << c.text << '"';
  }
}

TEST(NumberParse, DoubleSpecialWords) {
  double v = 0;
  EXPECT_TRUE(TryParseDouble("Infinity", v));
  EXPECT_EQ(v, std::numeric_limits<double>::infinity());
  EXPECT_TRUE(TryParseDouble(" -Infinity ", v));
  EXPECT_EQ(v, -std::numeric_limits<double>::infinity());
  EXPECT_TRUE(TryParseDouble("NaN", v));
  // NaN compares unequal to itself, so an equality check could not work here.
  EXPECT_TRUE(std::isnan(v));
  EXPECT_TRUE(TryParseDouble("-1e-400", v));
  // Negative zero equals zero, so only the sign bit shows that underflow kept the minus.
  EXPECT_TRUE(std::signbit(v));
  EXPECT_FALSE(TryParseDouble("-NaN", v));
}

TEST(NumberParse, FloatNarrowsAndRefusesOverflow) {
  float f = 0;
  EXPECT_TRUE(TryParseFloat("0.1", f));
  EXPECT_EQ(f, 0.1f);
  EXPECT_TRUE(TryParseFloat("3.4028235e38", f));
  EXPECT_EQ(f, std::numeric_limits<float>::max());
  // Within the range of double but above the largest float, about 3.4028235e38. It is refused and
  // not turned into infinity, which only the word itself may produce.
  EXPECT_FALSE(TryParseFloat("3.5e38", f));
  EXPECT_FALSE(TryParseFloat("-3.5e38", f));
  EXPECT_TRUE(TryParseFloat("1e-50", f));
  EXPECT_EQ(f, 0.0f);
  EXPECT_TRUE(TryParseFloat("-Infinity", f));
  EXPECT_EQ(f, -std::numeric_limits<float>::infinity());
  EXPECT_FALSE(TryParseFloat("abc", f));
}

}  // namespace
}  // namespace engine

// Plain decimals take a short path; it must round exactly as the general parse (strtod) does,
// up to fifteen digits and beyond them.
TEST(NumberParse, PlainDecimalsRoundAsTheGeneralParse) {
  using engine::TryParseDouble;
  using engine::TryParseFloat;
  // A fixed seed gives the same 20,000 texts on each run, so a failure can be repeated.
  uint64_t seed = 7;
  // The unsigned arithmetic wraps modulo 2^64 by definition, and the generator relies on that.
  auto next = [&seed] { return seed = seed * 6364136223846793005ull + 1442695040888963407ull; };
  for (int i = 0; i < 20000; ++i) {
    // The top four bits give 0 to 15, so lengths run from 1 to 16 and cross the fifteen-digit
    // boundary.
    const int digits = 1 + static_cast<int>(next() >> 60);  // 1 to 16
    std::string text = (next() & 1) ? "-" : "";
    std::string number;
    for (int d = 0; d < digits; ++d) number += static_cast<char>('0' + (next() >> 33) % 10);
    const std::size_t point = (next() >> 40) % (number.size() + 1);
    // point can be anything from 0 to the length. The two ends leave a whole number, so no text
    // begins or ends with a point; with "1234", a point of 2 gives "12.34".
    if (point > 0 && point < number.size()) number.insert(point, ".");
    text += number;
    double v = 0, expected = std::strtod(text.c_str(), nullptr);
    ASSERT_TRUE(TryParseDouble(text, v)) << text;
    EXPECT_EQ(v, expected) << text;
    EXPECT_EQ(std::signbit(v), std::signbit(expected)) << text;
    float f = 0;
    ASSERT_TRUE(TryParseFloat(text, f)) << text;
    // The reference is the double result narrowed to float, so TryParseFloat has to agree with
    // rounding in those two steps, not with one direct rounding.
    EXPECT_EQ(f, static_cast<float>(expected)) << text;
  }
}
