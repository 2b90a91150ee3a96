/*
 * Checks string helpers that work on UTF-8 text: case mapping, trimming, splitting, searching,
 * replacing and joining. Non-ASCII characters are written as byte escapes, so expected results can
 * be compared byte for byte. Several helpers give empty arguments a meaning of their own, and the
 * last test feeds in ill-formed bytes.
 */
#include "engine/text/StringUtil.h"

#include <gtest/gtest.h>

#include "engine/log/Log.h"

namespace engine {
namespace {

using Pieces = std::vector<std::string>;

TEST(StringUtil, CaseMappingCoversCyrillicAndKeepsOthers) {
  EXPECT_EQ(ToLowerInvariant("\xD0\x9F\xD0\xA0\xD0\x98\xD0\x92\xD0\x95\xD0\xA2 World"),
            "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 world");  // ПРИВЕТ -> привет
  EXPECT_EQ(ToUpperInvariant("\xD0\xBF\xD1\x80\xD0\xB8 abc"), "\xD0\x9F\xD0\xA0\xD0\x98 ABC");
  EXPECT_EQ(ToLowerInvariant("ABC-xyz_09"), "abc-xyz_09");
  // Simple mapping: sharp s has no single upper-case letter and stays.
  EXPECT_EQ(ToUpperInvariant("stra\xC3\x9F" "e"), "STRA\xC3\x9F" "E");
  // Chinese text has no case.
  EXPECT_EQ(ToLowerInvariant("\xE4\xBD\xA0\xE5\xA5\xBD"), "\xE4\xBD\xA0\xE5\xA5\xBD");
}

TEST(StringUtil, TrimUsesTheRuntimeWhiteSpace) {
  // U+3000, U+00A0, U+0085 and U+2009 are white space; U+200B (zero width space) is not.
  EXPECT_EQ(Trim("\xE3\x80\x80 \ta b\xC2\xA0\xC2\x85\xE2\x80\x89\r\n"), "a b");
  // The literal is in two parts because a hexadecimal escape takes as many hex digits as follow,
  // and the letter a would be read as one.
  EXPECT_EQ(Trim("\xE2\x80\x8B" "a"), "\xE2\x80\x8B" "a");
  EXPECT_EQ(TrimStart("  a  "), "a  ");
  EXPECT_EQ(TrimEnd("  a  "), "  a");
  EXPECT_EQ(Trim(" \t "), "");
  EXPECT_EQ(Trim(""), "");
}

TEST(StringUtil, TrimWithChosenCharacters) {
  // The second argument is a set of characters, not a prefix: x and y are removed in any order
  // from both ends, and the x between a and b stays.
  EXPECT_EQ(Trim("xyaxbyx", "xy"), "axb");
  EXPECT_EQ(TrimStart("xxa x", "x"), "a x");
  EXPECT_EQ(TrimEnd("xxa x", "x"), "xxa ");
  EXPECT_EQ(Trim("\xEF\xBC\x8C" "a\xEF\xBC\x8C", "\xEF\xBC\x8C"), "a");  // full-width comma
  EXPECT_EQ(Trim(" a ", ""), "a");                                      // no characters: white space
}

TEST(StringUtil, SplitKeepsOrDropsEmptyPieces) {
  struct Case {
    std::string text;
    char separator;
    Pieces keep, drop;
  };
  // When empty pieces are kept, n separators give n + 1 pieces, so "" gives one empty piece and
  // "," gives two. Dropping them can leave no pieces at all.
  const Case cases[] = {
      {"a,,b", ',', {"a", "", "b"}, {"a", "b"}},
      {",a,", ',', {"", "a", ""}, {"a"}},
      {"", ',', {""}, {}},
      {",", ',', {"", ""}, {}},
      {"abc", ',', {"abc"}, {"abc"}},
      {"1|2|3", '|', {"1", "2", "3"}, {"1", "2", "3"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Split(c.text, c.separator), c.keep) << c.text;
    EXPECT_EQ(Split(c.text, c.separator, false), c.drop) << c.text;
  }
}

TEST(StringUtil, SplitByStringsAndSets) {
  // Four separators make five pieces, with empty ones for the adjacent pair and for the end of the
  // text.
  EXPECT_EQ(Split("a<>b<><>c<>", "<>"), (Pieces{"a", "b", "", "c", ""}));
  EXPECT_EQ(Split("a<>b<><>c<>", "<>", false), (Pieces{"a", "b", "c"}));
  EXPECT_EQ(Split("a\r\nb\r\n", "\r\n"), (Pieces{"a", "b", ""}));
  EXPECT_EQ(SplitAny("a;b,c;;d", ";,"), (Pieces{"a", "b", "c", "", "d"}));
  // An empty separator set means white space, which includes the ideographic space U+3000.
  EXPECT_EQ(SplitAny("a b\tc\xE3\x80\x80" "d", ""), (Pieces{"a", "b", "c", "d"}));
  EXPECT_EQ(Split("x\xEF\xBC\x8Cy", U'\uFF0C'), (Pieces{"x", "y"}));
  // At one position the first listed separator that matches wins.
  EXPECT_EQ(SplitAnyString("a--b-c", {"--", "-"}), (Pieces{"a", "b", "c"}));
  // With "-" listed first, "--" is split as two separators and leaves an empty piece between them.
  EXPECT_EQ(SplitAnyString("a--b-c", {"-", "--"}), (Pieces{"a", "", "b", "c"}));
  EXPECT_EQ(SplitAnyString("a--b", {"-", "--"}, false), (Pieces{"a", "b"}));
}

TEST(StringUtil, OrdinalSearches) {
  EXPECT_TRUE(StartsWith("Assets/ui", "Assets/"));
  EXPECT_FALSE(StartsWith("assets/ui", "Assets/"));
  EXPECT_TRUE(EndsWith("a.prefab", ".prefab"));
  EXPECT_TRUE(Contains("abc", ""));
  EXPECT_EQ(IndexOf("abcabc", "bc"), 1);
  // The search starts at index 2, but the result still counts from the beginning of the text.
  EXPECT_EQ(IndexOf("abcabc", "bc", 2), 4);
  EXPECT_EQ(IndexOf("abc", "x"), -1);
  // An empty needle is found right where the search starts, while a start beyond the end of the
  // text finds nothing.
  EXPECT_EQ(IndexOf("abc", "", 1), 1);
  EXPECT_EQ(IndexOf("abc", "a", 9), -1);
  EXPECT_EQ(IndexOf("a#b#", '#'), 1);
  EXPECT_EQ(LastIndexOf("a#b#", '#'), 3);
  EXPECT_EQ(LastIndexOf("abcabc", "abc"), 3);
  EXPECT_EQ(LastIndexOf("abc", "z"), -1);
}

TEST(StringUtil, ReplaceAndJoin) {
  // Inserted text is not searched again; otherwise the new percent signs would themselves be
  // replaced without end.
  EXPECT_EQ(Replace("a%b%%", "%", "%%"), "a%%b%%%%");
  // Matches are taken from the left without overlapping: the first two letters become b, and the
  // single a left over cannot match.
  EXPECT_EQ(Replace("aaa", "aa", "b"), "ba");
  EXPECT_EQ(Replace("a.b.c", '.', '/'), "a/b/c");
  ResetLogCounts();
  // An empty search text is refused with an error, and the input comes back unchanged.
  EXPECT_EQ(Replace("abc", "", "x"), "abc");
  EXPECT_EQ(GetLogCounts().errors, 1);
  EXPECT_EQ(Join(",", Pieces{"a", "", "b"}), "a,,b");
  EXPECT_EQ(Join(", ", Pieces{}), "");
}

TEST(StringUtil, IllFormedTextNeverBreaksTheHelpers) {
  // A byte that cannot occur in UTF-8, then " a ", then a three-byte sequence cut short.
  // Ill-formed bytes are not white space, so Trim stops at both ends and the inner spaces stay.
  const std::string bad = "\xFF" " a \xE2\x82";
  EXPECT_EQ(Trim(bad), bad);
  EXPECT_EQ(Split(bad, ' ').size(), 3u);
  // Case mapping does not keep ill-formed bytes as Trim does: the bad byte comes out as U+FFFD.
  EXPECT_EQ(ToLowerInvariant("A\xFF"), "a\xEF\xBF\xBD");
}

}  // namespace
}  // namespace engine
