/*
 * Turns the text of the local and the web configuration into records and exposes both to scripts.
 * Both parsers share ParseObject, which rejects anything but a JSON object, and StringAt, which
 * treats a wrong type like a missing key. The local record is refused when a required key is
 * missing, while the web record accepts gaps and leaves those fields empty. The table from
 * TextKeys drives the web parser and its script properties alike, so a text field added there is
 * both read and visible to scripts.
 */
#include "startup/GameConfig.h"

#include "engine/core/Reflect.h"
#include "startup/StartupModule.h"

#include <limits>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;

// The object the text holds, or discarded JSON with `error` set.
Json ParseObject(std::string_view text, std::string& error) {
  // Files saved by some editors begin with a byte-order mark.
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // The last argument turns exceptions off, so bad text comes back as a discarded value that can
  // be tested.
  Json json = Json::parse(text.begin(), text.end(), nullptr, false);
  if (json.is_discarded()) {
    error = "not valid JSON";
  } else if (!json.is_object()) {
    error = "not a JSON object";
    // Valid JSON of another kind, such as [1, 2], is made discarded too, so callers need a single
    // test.
    json = Json(Json::value_t::discarded);
  }
  return json;
}

// {"version": 3} gives no value here, just as a missing "version" does, while an empty string
// counts as present.
std::optional<std::string> StringAt(const Json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

std::shared_ptr<GameLocalConfig> GameLocalConfig::Parse(std::string_view text, std::string& error) {
  Json json = ParseObject(text, error);
  if (json.is_discarded()) return nullptr;
  auto config = std::make_shared<GameLocalConfig>();
  // Each pair joins a key to the member it fills. The first bad key ends the parse, so with both
  // missing the error names "webGameConfig".
  for (auto [key, field] : {std::pair{"webGameConfig", &GameLocalConfig::webGameConfig},
                            std::pair{"version", &GameLocalConfig::version}}) {
    std::optional<std::string> value = StringAt(json, key);
    if (!value) {
      error = std::string("\"") + key + "\" is missing or not a string";
      return nullptr;
    }
    (*config).*field = std::move(*value);
  }
  // This key is optional: when it is absent or not a boolean, as in "true" with quotes, the field
  // stays false and the parse goes on.
  if (auto it = json.find("precompiledScripts"); it != json.end() && it->is_boolean())
    config->precompiledScripts = it->get<bool>();
  return config;
}

// The name serves as the JSON key and as the script property, so changing it changes both. The
// table is built on the first call and kept, which keeps references to it valid.
const std::vector<GameConfig::TextKey>& GameConfig::TextKeys() {
  static const std::vector<TextKey> keys = {
      {"ResourceUrl", &GameConfig::ResourceUrl},
      {"FixListUrl", &GameConfig::FixListUrl},
      {"ServerInfosUrl", &GameConfig::ServerInfosUrl},
      {"guestIosServerInfosUrl", &GameConfig::guestIosServerInfosUrl},
      {"kzServerInfosUrl", &GameConfig::kzServerInfosUrl},
      {"yopaServerInfosUrl", &GameConfig::yopaServerInfosUrl},
      {"QuorvexGameSurveyUrl", &GameConfig::QuorvexGameSurveyUrl},
      {"QuorvexBoundPhoneUrl", &GameConfig::QuorvexBoundPhoneUrl},
      {"QuorvexForumUrl", &GameConfig::QuorvexForumUrl},
      {"QuorvexGameIconNetUrl", &GameConfig::QuorvexGameIconNetUrl},
      {"QuorvexBackRewardUrl", &GameConfig::QuorvexBackRewardUrl},
      {"QuorvexVaskelState", &GameConfig::QuorvexVaskelState},
      {"GetServerFrinedsInfoUrl", &GameConfig::GetServerFrinedsInfoUrl},
      {"LogUrl", &GameConfig::LogUrl},
      {"ios_newversion_url", &GameConfig::ios_newversion_url},
      {"android_newversion_url", &GameConfig::android_newversion_url},
      {"WhiteList", &GameConfig::WhiteList},
      {"LowQulity", &GameConfig::LowQulity},
      {"LowQulityClientUrl", &GameConfig::LowQulityClientUrl},
      {"AndroidLowQulityDevice", &GameConfig::AndroidLowQulityDevice},
      {"AuditingVersion", &GameConfig::AuditingVersion},
      {"auditingKzServerInfosUrl", &GameConfig::auditingKzServerInfosUrl},
      {"auditingYopaServerInfosUrl", &GameConfig::auditingYopaServerInfosUrl},
      {"auditingGuestServerInfosUrl", &GameConfig::auditingGuestServerInfosUrl},
      {"TempRoleCanStepOver", &GameConfig::TempRoleCanStepOver},
      {"FBFriendsInfoURL", &GameConfig::FBFriendsInfoURL},
      {"noticeUrl", &GameConfig::noticeUrl},
      {"MiniClientUrl", &GameConfig::MiniClientUrl},
      {"MiniClientPackageList", &GameConfig::MiniClientPackageList},
      {"MiniClientSize", &GameConfig::MiniClientSize},
  };
  return keys;
}

std::shared_ptr<GameConfig> GameConfig::Parse(std::string_view text, std::string& error) {
  Json json = ParseObject(text, error);
  if (json.is_discarded()) return nullptr;
  auto config = std::make_shared<GameConfig>();
  // A fractional, textual or out-of-range id leaves GameId empty without failing the parse.
  if (auto it = json.find("GameId"); it != json.end() && it->is_number_integer()) {
    constexpr int64_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    // Unsigned values are compared as unsigned first. Read as int64_t, 18446744073709551615 would
    // become -1 and pass the range test; compared this way it is above 2147483647 and is refused.
    if (it->is_number_unsigned() ? it->get<uint64_t>() <= static_cast<uint64_t>(hi)
                                 : it->get<int64_t>() >= lo && it->get<int64_t>() <= hi)
      config->GameId = static_cast<int32_t>(it->get<int64_t>());
  }
  for (const TextKey& key : TextKeys()) (*config).*key.field = StringAt(json, key.name);
  return config;
}

// GameLocalConfig and GameConfig as scripts read them.
void ReflectGameConfig() {
  using engine::LuaRead;
  using engine::LuaWrite;
  // `precompiledScripts` is not registered here, so this binding gives scripts no way to read or
  // change it.
  engine::Reflect<GameLocalConfig>()
      .Constructor<>()
      .Field("webGameConfig", &GameLocalConfig::webGameConfig, LuaRead | LuaWrite)
      .Field("version", &GameLocalConfig::version, LuaRead | LuaWrite);
  engine::Reflect<GameConfig> server;
  server.Constructor<>().Prop(
      "GameId", [](GameConfig& c) { return c.GameId ? engine::Variant(*c.GameId) : engine::Variant(); },
      [](GameConfig& c, engine::Variant v) {
        // Assigning nil from a script empties the field, the same state a missing key leaves.
        if (v.IsNil()) c.GameId.reset();
        else c.GameId = v.ToInt32();
      });
  // Missing keys read as nil.
  for (const GameConfig::TextKey& key : GameConfig::TextKeys()) {
    // The member pointer is copied so that both lambdas own it after the loop has moved on.
    auto field = key.field;
    server.Prop(
        key.name, [field](GameConfig& c) { return c.*field ? engine::Variant(*(c.*field)) : engine::Variant(); },
        [field](GameConfig& c, engine::Variant v) {
          if (v.IsNil()) (c.*field).reset();
          else c.*field = v.ToString();
        });
  }
}
