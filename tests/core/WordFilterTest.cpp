/*
 * Checks the masking of banned words in chat text and the refusal of names. Word lists are loaded
 * first, from a vector or from text with one word per line. ReplaceBadWord then combines a pass
 * for runs of Chinese text with one for space-separated pieces, and sets `found` afresh on each
 * call. A masked word gets one star per UTF-16 unit. CheckName uses a separate list of fragments.
 */
#include <gtest/gtest.h>

#include "core/wordFilter.h"
#include "engine/core/Engine.h"

namespace {

// "坏蛋" (bad egg), "坏" (bad), "你" (you), "好" (good), "他" (he).
const std::string kBadEgg = "\xE5\x9D\x8F\xE8\x9B\x8B";
const std::string kBad = "\xE5\x9D\x8F";
const std::string kYou = "\xE4\xBD\xA0";
const std::string kGood = "\xE5\xA5\xBD";
const std::string kHe = "\xE4\xBB\x96";

class WordFilterTest : public ::testing::Test {
 protected:
  engine::Engine engine;  // the load reports its count through the log
  wordFilter filter;
};

TEST_F(WordFilterTest, TheShortestBannedWordWins) {
  // The scan stops at "ab", so the "c" of "abc" stays. The recorded lengths are still 2 and 3.
  filter.BadWordParse({"ab", "abc"});
  bool found = false;
  EXPECT_EQ(filter.ReplaceCNBadWord("abcd", found), "**cd");
  EXPECT_TRUE(found);
  EXPECT_EQ(filter.maxWordLength, 3);
  EXPECT_EQ(filter.minWordLength, 2);
}

TEST_F(WordFilterTest, EveryOccurrenceInARunIsMasked) {
  filter.LoadWorldFilterText(kBadEgg + "\r\nfoo\nbar\r");
  bool found = false;
  EXPECT_EQ(filter.ReplaceBadWord(kYou + kBadEgg + kHe + kBadEgg, found), kYou + "**" + kHe + "**");
  EXPECT_TRUE(found);
  // Two runs, only the first with a banned word.
  EXPECT_EQ(filter.ReplaceBadWord(kBadEgg + " x " + kYou + kGood, found), "** x " + kYou + kGood);
  EXPECT_TRUE(found);
  EXPECT_EQ(filter.ReplaceBadWord("hello world", found), "hello world");
  EXPECT_FALSE(found);
  EXPECT_EQ(filter.ReplaceBadWord("a text ending in z", found), "a text ending in z");
}

TEST_F(WordFilterTest, OneUnitWordsNeedTheShortestLengthToBeOne) {
  // The shortest word is one unit long, so single units are tested too.
  filter.BadWordParse({kBad, kBadEgg});
  bool found = false;
  EXPECT_EQ(filter.ReplaceBadWord(kGood + kBad + kGood + kBad, found), kGood + "*" + kGood + "*");
  EXPECT_TRUE(found);

  wordFilter withEmpty;
  // The empty word lowers the shortest length to 0. One-unit words are looked up only when that
  // length is exactly 1, so this one is no longer masked.
  withEmpty.BadWordParse({kBad, ""});
  EXPECT_EQ(withEmpty.minWordLength, 0);
  EXPECT_EQ(withEmpty.ReplaceBadWord(kGood + kBad, found), kGood + kBad);
  EXPECT_FALSE(found);
}

TEST_F(WordFilterTest, TheEnglishPassMatchesWholeSpaceSeparatedPieces) {
  filter.BadWordParse({"bad", "worse"});
  bool found = false;
  // Case is ignored, as "Worse" shows. "BAD," stays because its comma belongs to the piece. Both
  // spaces in the double gap survive.
  EXPECT_EQ(filter.ReplaceBadWord("this is BAD, bad  Worse", found), "this is BAD, ***  *****");
  EXPECT_TRUE(found);
  EXPECT_EQ(filter.ReplaceENBadWord("badly bad.", found), "badly bad.");
  EXPECT_FALSE(found);
}

TEST_F(WordFilterTest, SurrogatesAreRefused) {
  filter.BadWordParse({"bad"});
  bool found = true;
  const std::string emoji = "bad \xF0\x9F\x98\x80";
  try {
    // A surrogate anywhere refuses the whole text, even though it also holds a banned word; the
    // error carries the full text.
    filter.ReplaceBadWord(emoji, found);
    ADD_FAILURE() << "no error";
  } catch (const WordFilterError& e) {
    EXPECT_EQ(std::string(e.what()), "Error " + emoji);
  }
}

TEST_F(WordFilterTest, AWordWithTheLastCodeUnitLoads) {
  // This is the highest UTF-16 unit, 65535, at the very end of the range a lookup by unit must
  // cover.
  const std::string last = "\xEF\xBF\xBF";  // U+FFFF
  filter.BadWordParse({last + "x"});
  bool found = false;
  EXPECT_EQ(filter.ReplaceCNBadWord("a" + last + "x", found), "a**");
  EXPECT_TRUE(found);
  wordFilter single;
  single.BadWordParse({last});
  EXPECT_EQ(single.ReplaceCNBadWord("b" + last, found), "b*");
}

TEST_F(WordFilterTest, NameFragments) {
  // With no fragments loaded, this name passes.
  EXPECT_TRUE(filter.CheckName("anyone"));
  filter.LoadNameFilterText("gm\r\nAdmin");
  EXPECT_FALSE(filter.CheckName("the_gm_1"));
  EXPECT_TRUE(filter.CheckName("admin")) << "letter case counts";
  EXPECT_FALSE(filter.CheckName("Admin"));

  wordFilter withEmptyLine;
  // The blank line becomes an empty fragment, which is contained in every name, so "anyone" is
  // refused.
  withEmptyLine.LoadNameFilterText("gm\r\n\r\nx");
  EXPECT_FALSE(withEmptyLine.CheckName("anyone"));
}

}  // namespace
