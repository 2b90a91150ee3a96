/*
 * Pins the exact text that numbers turn into, mostly through tables of value, format and expected
 * string. General text uses a limited number of significant digits, round-trip text adds digits
 * only where the value would otherwise be lost, and the lettered formats choose fixed, grouped,
 * hexadecimal, scientific or percent layouts. Formats that are not supported fall back to general
 * text and log an error.
 */
#include "engine/text/NumberFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "engine/log/Log.h"

namespace engine {
namespace {

TEST(NumberFormat, FloatGeneralText) {
  struct Case {
    float value;
    const char* text;
  };
  // Seven significant digits are kept. Plain notation runs from 0.0001 up to seven integer digits:
  // 1234567 stays plain, while 1E+07 and 1E-05 switch to an exponent. Negative zero loses its
  // sign.
  const Case cases[] = {
      {1E-05f, "1E-05"},
      {0.0001f, "0.0001"},
      {0.1f, "0.1"},
      {123.4567f, "123.4567"},
      {123456789.0f, "1.234568E+08"},
      {1E+07f, "1E+07"},
      {1234567.0f, "1234567"},
      {-1.5f, "-1.5"},
      {-0.0f, "0"},
      {0.0f, "0"},
      {1.0f / 3.0f, "0.3333333"},
      {2.5E-06f, "2.5E-06"},
      {-3.4028235e38f, "-3.402823E+38"},
      {std::numeric_limits<float>::infinity(), "Infinity"},
      {-std::numeric_limits<float>::infinity(), "-Infinity"},
      {std::numeric_limits<float>::quiet_NaN(), "NaN"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatGeneral(c.value), c.text) << c.text;
}

TEST(NumberFormat, DoubleGeneralText) {
  struct Case {
    double value;
    const char* text;
  };
  // Fifteen significant digits hide the binary error of 0.1 + 0.2, but not that of 0.1f widened to
  // double, which differs from 0.1 by the ninth significant digit. The exponent appears from
  // 1E+15, one digit beyond 123456789012345.
  const Case cases[] = {
      {0.1, "0.1"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3.0, "0.333333333333333"},
      {1E+15, "1E+15"},
      {123456789012345.0, "123456789012345"},
      {1E-05, "1E-05"},
      {0.0001, "0.0001"},
      {-2.5, "-2.5"},
      {static_cast<double>(0.1f), "0.100000001490116"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatGeneral(c.value), c.text) << c.text;
}

TEST(NumberFormat, RoundTripUsesMoreDigitsOnlyWhenNeeded) {
  EXPECT_EQ(FormatRoundTrip(0.1), "0.1");
  EXPECT_EQ(FormatRoundTrip(0.1 + 0.2), "0.30000000000000004");
  EXPECT_EQ(FormatRoundTrip(1E+15), "1E+15");
  EXPECT_EQ(FormatRoundTrip(0.1f), "0.1");
  // Seven digits, 3.141593, would read back as a different float, so nine are written. The general
  // form two lines below keeps the seven.
  EXPECT_EQ(FormatRoundTrip(3.14159265f), "3.14159274");
  EXPECT_EQ(FormatNumber(3.14159265f, ""), "3.141593");
  EXPECT_EQ(FormatNumber(0.1 + 0.2, "R"), "0.30000000000000004");
  EXPECT_EQ(FormatRoundTrip(std::numeric_limits<double>::max()), "1.7976931348623157E+308");
  EXPECT_EQ(FormatGeneral(std::numeric_limits<double>::max()), "1.79769313486232E+308");
  // Fifteen digits already read back as this value, so no more are added, although it is the
  // smallest double.
  EXPECT_EQ(FormatRoundTrip(std::numeric_limits<double>::denorm_min()), "4.94065645841247E-324");
  EXPECT_EQ(FormatRoundTrip(-std::numeric_limits<double>::infinity()), "-Infinity");
}

TEST(NumberFormat, FixedRoundsHalfAwayFromZero) {
  struct Case {
    double value;
    const char* format;
    const char* text;
  };
  // In binary 2.675 is slightly below its decimal value, so rounding the stored value directly
  // would give 2.67. Rounding to 15 digits first restores 2.675, and the half then goes away from
  // zero to 2.68.
  const Case cases[] = {
      {2.675, "F2", "2.68"},   // 15 significant digits first, then half away from zero
      {1.005, "F2", "1.01"},
      {0.125, "F2", "0.13"},
      {-0.125, "F2", "-0.13"},
      {-0.001, "F2", "0.00"},  // rounds to zero: no sign
      {0.5, "F0", "1"},
      {2.5, "F0", "3"},
      {-2.5, "F0", "-3"},
      {9.96, "F1", "10.0"},
      {3.0, "F3", "3.000"},
      {1234.5, "F", "1234.50"},
      {1E+20, "F1", "100000000000000000000.0"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatNumber(c.value, c.format), c.text) << c.text;
  // Floats are first rounded to seven digits instead of 15: 0.35f is stored as about 0.34999999,
  // becomes 0.35 and then rounds to 0.4.
  EXPECT_EQ(FormatNumber(1.005f, "F2"), "1.01");
  EXPECT_EQ(FormatNumber(0.35f, "F1"), "0.4");
}

TEST(NumberFormat, IntegerFormats) {
  struct Case {
    std::int64_t value;
    const char* format;
    const char* text;
  };
  // For D and X the number is a minimum digit count, so 123 with D2 stays whole. G writes at least
  // two exponent digits and E at least three. The smallest int64 is listed because its magnitude
  // does not fit in the signed type.
  const Case cases[] = {
      {5, "D2", "05"},     {-5, "D2", "-05"},        {123, "D2", "123"},   {7, "D", "7"},
      {255, "X", "FF"},    {255, "x4", "00ff"},      {-1234, "N0", "-1,234"},
      {1234567, "N2", "1,234,567.00"},               {12345, "G2", "1.2E+04"},
      {42, "", "42"},      {42, "F1", "42.0"},       {12345, "E2", "1.23E+004"},
      {std::numeric_limits<std::int64_t>::min(), "", "-9223372036854775808"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatNumber(c.value, c.format), c.text) << c.text;
  // The braces fix the argument type, which decides the width of a negative hexadecimal value: 8
  // digits for 32 bits and 16 for 64.
  EXPECT_EQ(FormatNumber(std::int32_t{-1}, "X"), "FFFFFFFF");
  EXPECT_EQ(FormatNumber(std::int64_t{-1}, "X"), "FFFFFFFFFFFFFFFF");
  EXPECT_EQ(FormatNumber(std::numeric_limits<std::uint64_t>::max(), "D"), "18446744073709551615");
  EXPECT_EQ(IntToString(-12), "-12");
  EXPECT_EQ(UIntToString(12), "12");
}

TEST(NumberFormat, GroupedScientificAndPercent) {
  EXPECT_EQ(FormatNumber(1234567.891, "N2"), "1,234,567.89");
  // Rounding carries through all the digits to 1000.00, so grouping has to follow rounding for the
  // comma to appear.
  EXPECT_EQ(FormatNumber(-999.995, "N2"), "-1,000.00");
  EXPECT_EQ(FormatNumber(0.5, "N0"), "1");
  EXPECT_EQ(FormatNumber(1234.5678, "E"), "1.234568E+003");
  EXPECT_EQ(FormatNumber(0.00012, "e2"), "1.20e-004");
  EXPECT_EQ(FormatNumber(0.0, "E2"), "0.00E+000");
  // P scales by 100 and defaults to two decimals: 0.125 becomes 12.50.
  EXPECT_EQ(FormatNumber(0.125, "P"), "12.50 %");
  EXPECT_EQ(FormatNumber(-0.5, "P0"), "-50 %");
  EXPECT_EQ(FormatNumber(123456789.0, "G3"), "1.23E+08");
  // The case of the specifier carries over to the exponent letter.
  EXPECT_EQ(FormatNumber(0.000012345, "g3"), "1.23e-05");
}

TEST(NumberFormat, UnsupportedFormatsAreReportedAndGiveGeneralText) {
  ResetLogCounts();
  EXPECT_EQ(FormatNumber(1.5, "D2"), "1.5");   // integers only
  EXPECT_EQ(FormatNumber(1.5f, "X"), "1.5");
  EXPECT_EQ(FormatNumber(1.25, "0.00"), "1.25");  // custom patterns are not supported
  EXPECT_EQ(FormatNumber(7, "Q"), "7");
  EXPECT_EQ(FormatNumber(7, "R"), "7");
  // One error for each of the five calls above. R is refused here because the argument is an
  // integer.
  EXPECT_EQ(GetLogCounts().errors, 5);
  ResetLogCounts();
  // NaN ignores the precision, and as F2 is a supported format nothing is logged.
  EXPECT_EQ(FormatNumber(std::numeric_limits<double>::quiet_NaN(), "F2"), "NaN");
  EXPECT_EQ(GetLogCounts().errors, 0);
}

}  // namespace
}  // namespace engine
