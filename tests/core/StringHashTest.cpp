/*
 * Checks the 32-bit text hash used as a table key, and the reporting of texts that share one. The
 * hash multiplies by 31 and adds the next UTF-16 unit, so UTF-8 input is converted first.
 * StringHashKeys remembers the text behind a key, which is how it tells a repeat from a collision.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ConfigBase.h"
#include "core/StringHashKeys.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"

namespace {

TEST(StringHashTest, HashesUtf16CodeUnits) {
  struct Case {
    std::string text;
    int32_t hash;
  };
  // "ab" is 97 * 31 + 98 = 3105.
  const Case cases[] = {
      {"", 0},
      {"a", 97},
      {"ab", 3105},
      {"Hello World", -862545276},                          // wraps at 32 bits
      {"\xE4\xBD\xA0", 0x4F60},                             // one unit in the basic plane
      {"\xF0\x9F\x98\x80", 0xD83D * 31 + 0xDE00},           // U+1F600: its two surrogate units
      {"a\xF0\x9F\x98\x80", (97 * 31 + 0xD83D) * 31 + 0xDE00},
  };
  for (const Case& c : cases) EXPECT_EQ(ConfigBase::GetStringHash(c.text), c.hash) << c.text;
}

TEST(StringHashTest, DifferentTextsWithOneKeyAreLoggedWithBothTexts) {
  engine::Engine engine;
  std::vector<std::string> errors;
  engine.logMessageReceived += [&](const std::string& m, const std::string&, engine::LogType t) {
    if (t == engine::LogType::Error) errors.push_back(m);
  };
  StringHashKeys keys("Config/Language_En.txt");
  // 65 * 31 + 97 and 66 * 31 + 66 both make 2112, so "Aa" and "BB" collide.
  EXPECT_EQ(keys.Key("Aa"), 2112);
  EXPECT_EQ(keys.Key("Aa"), 2112);  // the same text again is no collision
  EXPECT_EQ(keys.collisions(), 0u);
  EXPECT_EQ(keys.Key("BB"), 2112);  // the key stays the hash
  EXPECT_EQ(keys.collisions(), 1u);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("\"Aa\""), std::string::npos);
  EXPECT_NE(errors[0].find("\"BB\""), std::string::npos);
  EXPECT_NE(errors[0].find("Config/Language_En.txt"), std::string::npos);
}

}  // namespace
