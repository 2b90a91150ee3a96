#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace engine::asset_json {

using Json = nlohmann::json;

// A value of the wrong shape; the message names the key.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses bytes that must hold one JSON object; false with a readable error otherwise.
bool ParseObject(std::span<const uint8_t> bytes, Json& out, std::string& error);

// Members of an object, or the fallback when absent; a present member of the wrong type throws.
float Float(const Json& obj, const char* key, float fallback);
int Int(const Json& obj, const char* key, int fallback);
bool Bool(const Json& obj, const char* key, bool fallback);
std::string String(const Json& obj, const char* key, std::string fallback = {});

// Arrays of 2, 3 or 4 numbers; colours take 3 (opaque) or 4.
Vector2 ToVector2(const Json& v, std::string_view what);
Vector3 ToVector3(const Json& v, std::string_view what);
Vector4 ToVector4(const Json& v, std::string_view what);
Color ToColor(const Json& v, std::string_view what);

// "assets/ui/icon.png" gives "icon": the name an asset object takes.
std::string AssetStem(std::string_view assetName);

}  // namespace engine::asset_json
