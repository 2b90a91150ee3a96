/*
 * Parses small local configs and checks that precompiled scripts are switched on by the JSON value
 * true alone, while the other values still give a usable config.
 */
#include <gtest/gtest.h>

#include "startup/GameConfig.h"

TEST(LocalConfigTest, PrecompiledScriptsAreAllowedOnlyByAnExplicitTrue) {
  const std::pair<const char*, bool> cases[] = {
      {R"({"webGameConfig": "http://h/c.json", "version": "1.0.0.1"})", false},
      {R"({"webGameConfig": "http://h/c.json", "version": "1.0.0.1", "precompiledScripts": true})", true},
      {R"({"webGameConfig": "http://h/c.json", "version": "1.0.0.1", "precompiledScripts": false})", false},
      {R"({"webGameConfig": "http://h/c.json", "version": "1.0.0.1", "precompiledScripts": "true"})", false},
      {R"({"webGameConfig": "http://h/c.json", "version": "1.0.0.1", "precompiledScripts": 1})", false},
  };
  for (const auto& [text, allowed] : cases) {
    std::string error;
    auto config = GameLocalConfig::Parse(text, error);
    // An absent key, "true" and 1 must read as false without failing the parse, so a null config
    // is a failure here.
    ASSERT_NE(config, nullptr) << text << ": " << error;
    EXPECT_EQ(config->precompiledScripts, allowed) << text;
  }
}
