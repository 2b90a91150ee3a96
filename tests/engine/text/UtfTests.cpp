#include "engine/text/Utf.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace engine {
namespace {

TEST(Utf, SurrogatePairCountsAsTwoUnits) {
  const std::string text = "a\xF0\x9F\x98\x80" "b";  // a, U+1F600, b
  EXPECT_EQ(Utf16Length(text), 4u);
  const std::u16string units = Utf8ToUtf16(text);
  ASSERT_EQ(units.size(), 4u);
  EXPECT_EQ(units[1], 0xD83D);
  EXPECT_EQ(units[2], 0xDE00);
  EXPECT_EQ(Utf16ToUtf8(units), text);
}

TEST(Utf, UnitIterationGivesTheTableHash) {
  // h = 31 * h + unit over UTF-16 units, wrapping at 32 bits.
  std::uint32_t h = 0;
  ForEachUtf16Unit("a\xF0\x9F\x98\x80", [&](char16_t u) { h = 31 * h + u; });
  EXPECT_EQ(h, 97u * 31 * 31 + 0xD83Du * 31 + 0xDE00u);

  std::uint32_t cyrillic = 0;
  ForEachUtf16Unit("\xD0\xAF", [&](char16_t u) { cyrillic = 31 * cyrillic + u; });  // U+042F
  EXPECT_EQ(cyrillic, 0x042Fu);
}

TEST(Utf, IllFormedInputBecomesReplacementCharacters) {
  struct Case {
    std::string input;
    std::u16string expected;
  };
  const Case cases[] = {
      {"\xFF", u"\uFFFD"},
      {"a\xE2\x82", u"a\uFFFD"},                   // truncated sequence: one replacement
      {"\xE2\x82" "b", u"\uFFFD" "b"},             // the byte that breaks it starts anew
      {"\xC0\xAF", u"\uFFFD\uFFFD"},               // overlong
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},     // an encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\x80\x80", u"\uFFFD\uFFFD"},               // stray continuation bytes
      {"\xE2\x82\xAC", u"\u20AC"},                 // well formed
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8ToUtf16(c.input), c.expected) << "input bytes: " << c.input.size();
    EXPECT_EQ(Utf16Length(c.input), c.expected.size());
  }
}

TEST(Utf, LoneSurrogatesBecomeReplacementOnTheWayBack) {
  const std::u16string lone = {u'x', char16_t(0xD800), u'y', char16_t(0xDC00)};
  EXPECT_EQ(Utf16ToUtf8(lone), "x\xEF\xBF\xBDy\xEF\xBF\xBD");
}

}  // namespace
}  // namespace engine
