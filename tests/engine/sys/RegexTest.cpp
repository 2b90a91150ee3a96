/*
 * Checks the Regex wrapper: matching, groups, listing all matches, replacement with group
 * references, and its answer to bad patterns or text. Positions and lengths are byte offsets into
 * UTF-8 text, while the pattern itself works on whole characters. Failures are logged and leave a
 * result that callers can use, such as no match or unchanged text.
 */
#include "engine/sys/Regex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log/Log.h"

namespace engine {
namespace {

std::vector<std::string> Values(const std::vector<RegexMatch>& matches) {
  std::vector<std::string> out;
  for (const auto& m : matches) out.push_back(m.value);
  return out;
}

TEST(RegexTest, SystemPatternsMatch) {
  struct Case {
    const char* pattern;
    const char* text;
    bool matches;
  };
  const Case cases[] = {
      {"\\d+_Name", "talk to 1001_Name now", true},
      {"\\d+_Name", "talk to _Name now", false},
      {"CamTrans_(\\d+)", "x CamTrans_17 y", true},
      {"CamTrans_(\\d+)", "CamTrans_", false},
      {"TaskEvent_(\\d+)", "TaskEvent_305", true},
      {"@0[1-9]{1}", "hi @05 there", true},
      {"@0[1-9]{1}", "@00", false},
      {"@0[1-9]{1}", "@10", false},
      {"@[0-1]{1}[1-9]{1}", "@12", true},
      {"@[0-1]{1}[1-9]{1}", "@09", true},
      {"@[0-1]{1}[1-9]{1}", "@20", false},
      {"@[0-1]{1}[1-9]{1}", "@10", false},
  };
  // Each case goes through a compiled object and through the static form, which takes the text
  // first and the pattern second. Both must agree.
  for (const Case& c : cases) {
    Regex re(c.pattern);
    ASSERT_TRUE(re.ok()) << c.pattern;
    EXPECT_EQ(re.IsMatch(c.text), c.matches) << c.pattern << " on " << c.text;
    EXPECT_EQ(Regex::IsMatch(c.text, c.pattern), c.matches) << c.pattern << " on " << c.text;
  }
}

TEST(RegexTest, MatchGivesPositionAndGroups) {
  Regex re("CamTrans_(\\d+)");
  RegexMatch m = re.Match("go CamTrans_42 and CamTrans_7");
  ASSERT_TRUE(m.success);
  EXPECT_EQ(m.value, "CamTrans_42");
  EXPECT_EQ(m.index, 3u);
  EXPECT_EQ(m.length, 11u);
  ASSERT_EQ(m.groups.size(), 2u);
  EXPECT_EQ(m.groups[0].value, "CamTrans_42");
  EXPECT_TRUE(m.groups[1].success);
  EXPECT_EQ(m.groups[1].value, "42");
  // A group's index counts from the start of the text, not of the match: the match starts at 3 and
  // "CamTrans_" takes 9 bytes, which gives 12.
  EXPECT_EQ(m.groups[1].index, 12u);
  EXPECT_EQ(m.groups[1].length, 2u);

  RegexMatch none = re.Match("nothing here");
  EXPECT_FALSE(none.success);
  EXPECT_TRUE(none.groups.empty());
}

TEST(RegexTest, GroupThatTookNoPartIsUnset) {
  // The second alternative matched, so group 1 has no part in the result. It still keeps its place
  // in the list, and group 2 stays at index 2.
  RegexMatch m = Regex("(a)|(b)").Match("b");
  ASSERT_TRUE(m.success);
  ASSERT_EQ(m.groups.size(), 3u);
  EXPECT_FALSE(m.groups[1].success);
  EXPECT_EQ(m.groups[1].value, "");
  EXPECT_TRUE(m.groups[2].success);
  EXPECT_EQ(m.groups[2].value, "b");
}

TEST(RegexTest, MatchesListsEveryMatchInOrder) {
  Regex re("(\\d+)_Name");
  auto all = re.Matches("12_Name, 7_Name and 345_Name.");
  EXPECT_EQ(Values(all), (std::vector<std::string>{"12_Name", "7_Name", "345_Name"}));
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[2].groups[1].value, "345");
  // "12_Name, " takes 9 bytes and "7_Name and " takes 11, so the third match starts at 20.
  EXPECT_EQ(all[2].index, 20u);
  EXPECT_TRUE(re.Matches("none").empty());
}

TEST(RegexTest, EmptyMatchesAdvanceByOneCharacter) {
  // An empty match is found before "a", before "b" and at the end. Without a forced step forward
  // the search would stay at the first position for ever.
  EXPECT_EQ(Values(Regex("x*").Matches("ab")), (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(Values(Regex("a*").Matches("aab")), (std::vector<std::string>{"aa", "", ""}));
  // Two-byte characters are stepped over whole.
  auto utf = Regex("x*").Matches("жж");
  ASSERT_EQ(utf.size(), 3u);
  EXPECT_EQ(utf[1].index, 2u);
  EXPECT_EQ(utf[2].index, 4u);
}

TEST(RegexTest, UnicodeClassesAndByteOffsets) {
  RegexMatch m = Regex("\\w+").Match("  привет мир");
  ASSERT_TRUE(m.success);
  EXPECT_EQ(m.value, "привет");
  EXPECT_EQ(m.index, 2u);
  // Six Cyrillic letters of two bytes each make 12 bytes.
  EXPECT_EQ(m.length, 12u);
  // The dot takes one character, not one byte: these three characters are nine bytes long.
  EXPECT_TRUE(Regex("^.{3}$").IsMatch("任务乙"));
  EXPECT_TRUE(Regex("\\d+").IsMatch("٣"));  // Arabic-Indic digit is a digit under Unicode rules
}

TEST(RegexTest, ReplaceAllWithGroupReferences) {
  struct Case {
    const char* pattern;
    const char* text;
    const char* replacement;
    const char* expected;
  };
  // A reference to a group that does not exist stays in the output as written, as does a lone
  // dollar sign, and a doubled one gives a single dollar. Braces end the number early, so "${1}0"
  // is group 1 followed by a zero. In the last row the three empty matches in "ab" each insert a
  // dash around the letters that are kept.
  const Case cases[] = {
      {"(\\d+)_Name", "12_Name meets 7_Name", "<$1>", "<12> meets <7>"},
      {"\\d+", "a1b22c", "[$0]", "a[1]b[22]c"},
      {"(\\d)(\\d)", "12 34", "$2$1", "21 43"},
      {"(\\d+)", "n5", "${1}0", "n50"},
      {"(\\d+)", "n5", "$10", "n50"},  // no group 10: the longest valid number is 1
      {"(\\d+)", "n5", "$$1", "n$1"},
      {"(\\d+)", "n5", "$5 $x $", "n$5 $x $"},
      {"(\\d+)", "n5", "${9}", "n${9}"},
      {"_Name", "12_Name and 7_Name", "", "12 and 7"},
      {"q", "no match", "z", "no match"},
      {"x*", "ab", "-", "-a-b-"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Regex(c.pattern).Replace(c.text, c.replacement), c.expected)
        << c.pattern << " / " << c.replacement << " on " << c.text;
  }
}

TEST(RegexTest, BadPatternIsReportedAndNeverMatches) {
  ResetLogCounts();
  // The group is never closed, so compiling fails. The error is counted before the object is used,
  // so construction alone must report it.
  Regex re("CamTrans_(\\d+");
  EXPECT_FALSE(re.ok());
  EXPECT_FALSE(re.error().empty());
  EXPECT_EQ(GetLogCounts().errors, 1);
  EXPECT_FALSE(re.IsMatch("CamTrans_1"));
  EXPECT_FALSE(re.Match("CamTrans_1").success);
  EXPECT_TRUE(re.Matches("CamTrans_1").empty());
  EXPECT_EQ(re.Replace("CamTrans_1", "x"), "CamTrans_1");
  EXPECT_FALSE(Regex::IsMatch("anything", "["));
}

TEST(RegexTest, InvalidUtf8TextIsReportedNotMatched) {
  ResetLogCounts();
  // The byte 0xff can't occur in UTF-8. The text is refused as a whole, although its first letter
  // would match. The length 2 is given with the literal.
  EXPECT_FALSE(Regex("a").IsMatch(std::string("a\xff", 2)));
  EXPECT_EQ(GetLogCounts().errors, 1);
}

TEST(RegexTest, CopiesShareTheCompiledPattern) {
  Regex original("TaskEvent_(\\d+)");
  Regex copy = original;
  EXPECT_EQ(copy.Match("TaskEvent_9").groups[1].value, "9");
  // The count leaves out the whole match, so it is 1 here while the groups list of a match has two
  // entries.
  EXPECT_EQ(copy.groupCount(), 1);
}

}  // namespace
}  // namespace engine
