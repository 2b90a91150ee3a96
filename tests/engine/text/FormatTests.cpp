/*
 * Checks the text that Format builds from numbered items, covering argument kinds, alignment,
 * format specifiers and brace escapes. The failure cases read the log counters as well as the
 * result, because a bad format string is returned as text with an error logged and nothing is
 * thrown.
 */
#include "engine/text/Format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "engine/log/Log.h"

namespace engine {
namespace {

TEST(Format, ArgumentsOfEachKind) {
  EXPECT_EQ(Format("{0} {1}", 1, "a"), "1 a");
  EXPECT_EQ(Format("{1}{0}{1}", std::string("x"), 'y'), "yxy");
  EXPECT_EQ(Format("{0}|{1}", true, false), "True|False");
  EXPECT_EQ(Format("{0}|{1}", 0.1f, 0.1), "0.1|0.1");
  // A float is shown with seven significant digits, so 123456789 rounds to 1.234568E+08.
  EXPECT_EQ(Format("{0}", 123456789.0f), "1.234568E+08");
  EXPECT_EQ(Format("{0}|{1}", std::numeric_limits<std::uint64_t>::max(), std::numeric_limits<std::int64_t>::min()),
            "18446744073709551615|-9223372036854775808");
  EXPECT_EQ(Format("no items"), "no items");
  EXPECT_EQ(Format("{0}", std::string_view("view")), "view");
}

TEST(Format, AlignmentFormatsAndEscapes) {
  struct Case {
    const char* format;
    const char* text;
  };
  // The width is a minimum: 5 pads "ab" with three spaces, a negative width puts them on the
  // right, and 1 cuts nothing off.
  const Case cases[] = {
      {"[{0,5}]", "[   ab]"},
      {"[{0,-5}]", "[ab   ]"},
      {"[{0,1}]", "[ab]"},
      {"[{0 , 4}]", "[  ab]"},
      {"{{{0}}}", "{ab}"},
      {"{{0}}", "{0}"},
      {"}}{{", "}{"},
  };
  for (const auto& c : cases) EXPECT_EQ(Format(c.format, "ab"), c.text) << c.format;
  EXPECT_EQ(Format("{0:D2}:{1:D2}", 5, 7), "05:07");
  // The specifier is applied before the alignment: F1 gives "3.1", and three spaces then fill the
  // width of 6.
  EXPECT_EQ(Format("[{0,6:F1}]", 3.14159), "[   3.1]");
  EXPECT_EQ(Format("[{0,-6:F2}]", 2.675), "[2.68  ]");
  EXPECT_EQ(Format("{0:N0}", 1234567), "1,234,567");
  EXPECT_EQ(Format("{0:x}", 255), "ff");
  EXPECT_EQ(Format("{0}Config_fix[{1}] = {{", "c", 3), "cConfig_fix[3] = {");
  EXPECT_EQ(Format("{0:yes}", true), "True");  // booleans ignore the format
}

TEST(Format, AlignmentCountsUtf16Units) {
  EXPECT_EQ(Format("[{0,3}]", "\xC3\xA9"), "[  \xC3\xA9]");                // one unit
  EXPECT_EQ(Format("[{0,3}]", "\xF0\x9F\x98\x80"), "[ \xF0\x9F\x98\x80]");  // a pair: two units
}

TEST(Format, MalformedFormatComesBackUnchangedWithAnError) {
  const char* bad[] = {"{0", "a}b", "{a}", "{}", "{0,}", "{0,x}", "{0:F2", "{0:a{b}", "{1000000}", "{0;1}"};
  for (const char* f : bad) {
    ResetLogCounts();
    EXPECT_EQ(Format(f, 1, 2), f);
    EXPECT_EQ(GetLogCounts().errors, 1) << f;
  }
}

TEST(Format, MissingArgumentLeavesItsItemInPlace) {
  ResetLogCounts();
  // Two items lack an argument, yet the call logs a single error. Both stay exactly as written,
  // alignment and specifier included.
  EXPECT_EQ(Format("{0} {2} {1,3:D2}", "x"), "x {2} {1,3:D2}");
  EXPECT_EQ(GetLogCounts().errors, 1);
  ResetLogCounts();
  EXPECT_EQ(FormatWith("{0}", {}), "{0}");
  EXPECT_EQ(GetLogCounts().errors, 1);
}

}  // namespace
}  // namespace engine
