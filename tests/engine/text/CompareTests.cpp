#include "engine/text/Compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace engine {
namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

TEST(Compare, CultureOrderDiffersFromOrdinal) {
  struct Case {
    const char* a;
    const char* b;
    int ordinal, culture;
  };
  const Case cases[] = {
      {"a", "B", 1, -1},
      {"a", "A", 1, -1},  // lower case first at equal letters
      {"B", "b", -1, 1},
      {"apple", "Banana", 1, -1},
      {"item10", "item2", -1, -1},
      {"abc", "abc", 0, 0},
      {"", "a", -1, -1},
      {"\xC3\xA9", "f", 1, -1},  // é sorts with e
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Sign(CompareOrdinal(c.a, c.b)), c.ordinal) << c.a << " / " << c.b;
    EXPECT_EQ(Sign(CompareCulture(c.a, c.b)), c.culture) << c.a << " / " << c.b;
  }
}

TEST(Compare, CultureSortOfNames) {
  std::vector<std::string> names = {"b", "B", "A", "a", "c10", "C1"};
  std::sort(names.begin(), names.end(), [](const auto& x, const auto& y) { return CompareCulture(x, y) < 0; });
  EXPECT_EQ(names, (std::vector<std::string>{"a", "A", "b", "B", "C1", "c10"}));
}

TEST(Compare, OrdinalFollowsUtf16Units) {
  // U+1F600 is D83D DE00 in UTF-16, below U+FF01, though its UTF-8 bytes are higher.
  EXPECT_LT(CompareOrdinal("\xF0\x9F\x98\x80", "\xEF\xBC\x81"), 0);
  EXPECT_GT(CompareOrdinal("x\xEF\xBC\x81", "x\xF0\x9F\x98\x80"), 0);
  EXPECT_LT(CompareOrdinal("ab", "abc"), 0);
  EXPECT_GT(CompareOrdinal("abd", "abc"), 0);
  EXPECT_LT(CompareOrdinal("\xD0\xB0", "\xD1\x8F"), 0);  // а < я
}

TEST(Compare, IgnoringCase) {
  EXPECT_EQ(CompareOrdinalIgnoreCase("HeLLo", "hello"), 0);
  EXPECT_TRUE(EqualsIgnoreCase("\xD0\x9F\xD0\xA0\xD0\x98", "\xD0\xBF\xD1\x80\xD0\xB8"));  // ПРИ / при
  EXPECT_FALSE(EqualsIgnoreCase("abc", "abd"));
  EXPECT_FALSE(EqualsIgnoreCase("abc", "ab"));
  // Both sides upper-cased: '_' (0x5F) sorts after 'A'-'Z', so after "a" too.
  EXPECT_GT(CompareOrdinalIgnoreCase("_", "a"), 0);
  EXPECT_LT(CompareOrdinal("_", "a"), 0);
}

}  // namespace
}  // namespace engine
