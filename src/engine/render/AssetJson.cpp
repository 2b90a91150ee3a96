/*
 * Turns members of parsed JSON into engine values and reports wrong shapes instead of guessing. A
 * caller first runs ParseObject, which signals failure by its return value, then reads members
 * through Float, Int, Bool and String, which share Member and throw Error. The vector and colour
 * readers check the element count with NeedArray before indexing, and Number checks the elements
 * themselves.
 */
#include "engine/render/AssetJson.h"

#include <cstdint>

namespace engine::asset_json {

namespace {
// An explicit null counts as absent, so it gives the fallback as well. The pointer refers into
// `obj` and lives no longer than it.
const Json* Member(const Json& obj, const char* key) {
  auto it = obj.find(key);
  return it == obj.end() || it->is_null() ? nullptr : &*it;
}

float Number(const Json& v, std::string_view what) {
  if (!v.is_number()) throw Error(std::string(what) + ": expected a number");
  double d = v.get<double>();
  // Checked before the cast, as a double beyond the float range has no defined conversion: 1e39
  // throws here.
  if (d > 3.4028235e38 || d < -3.4028235e38) throw Error(std::string(what) + ": number out of range");
  return static_cast<float>(d);
}

// Checks the shape and count only. Indexing a const array past its end is undefined, so this must
// run before any v[i].
void NeedArray(const Json& v, std::string_view what, std::size_t least, std::size_t most) {
  if (!v.is_array() || v.size() < least || v.size() > most)
    throw Error(std::string(what) + ": expected an array of " + std::to_string(least) +
                (least == most ? "" : " to " + std::to_string(most)) + " numbers");
}
}  // namespace

bool ParseObject(std::span<const uint8_t> bytes, Json& out, std::string& error) {
  try {
    // On a syntax error `out` keeps its old value; with a top level that is not an object it
    // already holds the parsed value.
    out = Json::parse(bytes.begin(), bytes.end());
  } catch (const Json::exception& e) {  // a syntax error, or a number past the double range
    error = std::string("malformed JSON: ") + e.what();
    return false;
  }
  if (!out.is_object()) {
    error = "malformed JSON: the top level is not an object";
    return false;
  }
  return true;
}

float Float(const Json& obj, const char* key, float fallback) {
  const Json* v = Member(obj, key);
  return v ? Number(*v, key) : fallback;
}

int Int(const Json& obj, const char* key, int fallback) {
  const Json* v = Member(obj, key);
  if (!v) return fallback;
  // The parser stores 2.0 as a float, so it throws here, while Float accepts both 2 and 2.0.
  if (!v->is_number_integer()) throw Error(std::string(key) + ": expected an integer");
  auto n = v->get<int64_t>();
  if (n < INT32_MIN || n > INT32_MAX) throw Error(std::string(key) + ": integer out of range");
  return static_cast<int>(n);
}

bool Bool(const Json& obj, const char* key, bool fallback) {
  const Json* v = Member(obj, key);
  if (!v) return fallback;
  if (!v->is_boolean()) throw Error(std::string(key) + ": expected true or false");
  return v->get<bool>();
}

std::string String(const Json& obj, const char* key, std::string fallback) {
  const Json* v = Member(obj, key);
  if (!v) return fallback;
  if (!v->is_string()) throw Error(std::string(key) + ": expected a string");
  return v->get<std::string>();
}

Vector2 ToVector2(const Json& v, std::string_view what) {
  NeedArray(v, what, 2, 2);
  return {Number(v[0], what), Number(v[1], what)};
}

Vector3 ToVector3(const Json& v, std::string_view what) {
  NeedArray(v, what, 3, 3);
  return {Number(v[0], what), Number(v[1], what), Number(v[2], what)};
}

Vector4 ToVector4(const Json& v, std::string_view what) {
  NeedArray(v, what, 4, 4);
  return {Number(v[0], what), Number(v[1], what), Number(v[2], what), Number(v[3], what)};
}

Color ToColor(const Json& v, std::string_view what) {
  NeedArray(v, what, 3, 4);
  return {Number(v[0], what), Number(v[1], what), Number(v[2], what), v.size() == 4 ? Number(v[3], what) : 1.0f};
}

std::string AssetStem(std::string_view assetName) {
  // The folder part is cut first so that a dot in it does not count: "fx.v2/smoke" gives "smoke".
  // Only the last extension goes, "a.tar.gz" giving "a.tar", and a name such as ".cfg", whose only
  // dot leads, stays whole.
  std::size_t slash = assetName.find_last_of('/');
  std::string_view file = slash == std::string_view::npos ? assetName : assetName.substr(slash + 1);
  std::size_t dot = file.find_last_of('.');
  return std::string(dot == std::string_view::npos || dot == 0 ? file : file.substr(0, dot));
}

}  // namespace engine::asset_json
