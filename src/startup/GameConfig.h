#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ClassInfo.h"

// The local configuration: the whole content of "GameConfig.txt" in the package's read-only
// data folder. Other keys (the analytics app ids among them) are ignored.
class GameLocalConfig {
  MM_SHARED(GameLocalConfig)
 public:
  std::string webGameConfig;  // URL of the web configuration
  std::string version;        // app version of this package
  // "precompiledScripts": true lets the package's own script folders hold precompiled chunks
  // (downloaded patch folders never may).
  bool precompiledScripts = false;

  // The record, or null with `error` set: the text is no JSON object, or one of the two keys
  // is missing or not a string (the start-up cannot go on without either).
  static std::shared_ptr<GameLocalConfig> Parse(std::string_view text, std::string& error);
};

// The web configuration fetched from `webGameConfig`. A key that is missing (or not of its
// type) leaves its field empty, which reads as nil in Lua and compares unequal to "1".
class GameConfig {
  MM_SHARED(GameConfig)
 public:
  using Text = std::optional<std::string>;

  std::optional<int32_t> GameId;
  Text ResourceUrl;
  Text FixListUrl;
  Text ServerInfosUrl;
  Text guestIosServerInfosUrl;
  Text kzServerInfosUrl;
  Text yopaServerInfosUrl;
  Text QuorvexGameSurveyUrl;
  Text QuorvexBoundPhoneUrl;
  Text QuorvexForumUrl;
  Text QuorvexGameIconNetUrl;
  Text QuorvexBackRewardUrl;
  Text QuorvexVaskelState;
  Text GetServerFrinedsInfoUrl;
  Text LogUrl;
  Text ios_newversion_url;
  Text android_newversion_url;
  Text WhiteList;
  Text LowQulity;
  Text LowQulityClientUrl;
  Text AndroidLowQulityDevice;
  Text AuditingVersion;
  Text auditingKzServerInfosUrl;
  Text auditingYopaServerInfosUrl;
  Text auditingGuestServerInfosUrl;
  Text TempRoleCanStepOver;
  Text FBFriendsInfoURL;
  Text noticeUrl;
  Text MiniClientUrl;
  Text MiniClientPackageList;
  Text MiniClientSize;

  // The record, or null with `error` set when the text is no JSON object.
  static std::shared_ptr<GameConfig> Parse(std::string_view text, std::string& error);

  // Each text field by its JSON key, in declaration order (the parser and the Lua binding
  // share it).
  struct TextKey {
    const char* name;
    Text GameConfig::*field;
  };
  static const std::vector<TextKey>& TextKeys();
};
