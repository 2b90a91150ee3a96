/*
 * Loads a compressed clip from JSON and checks it, in two separate stages. FromJson checks the
 * type and number range of one field at a time and leaves absent fields at their defaults;
 * Validate then checks how the fields fit together, such as values per key and entries per bone.
 * FromJson does not call Validate, so a clip that loads may still be unusable until the caller has
 * validated it. Both stop at the first problem and describe it in the error text.
 */
#include "animation/CompressedClipAsset.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// The array stored under `field`: null when absent (or null), false with `error` when not an array.
bool FindArray(const json& obj, const char* field, const json*& arr, std::string& error) {
  arr = nullptr;
  auto it = obj.find(field);
  if (it == obj.end() || it->is_null()) return true;
  if (!it->is_array()) {
    error = std::string(field) + " is not an array";
    return false;
  }
  arr = &*it;
  return true;
}

// Reads an array of integers in [lo, hi]; false with `error` naming the field otherwise.
template <class T>
bool ReadInts(const json& obj, const char* field, int64_t lo, int64_t hi, std::vector<T>& out, std::string& error) {
  out.clear();
  const json* arr = nullptr;
  if (!FindArray(obj, field, arr, error)) return false;
  if (!arr) return true;
  auto it = arr;
  out.reserve(it->size());
  for (const json& v : *it) {
    if (!v.is_number_integer()) {
      error = std::string(field) + " holds a value that is not an integer";
      return false;
    }
    // A number above INT64_MAX would turn negative in get<int64_t>(): 18446744073709551615 would
    // read as -1 and pass as a bone index. Clamped to INT64_MAX it stays too large and fails the
    // range check below.
    const int64_t n = v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)
                          ? INT64_MAX
                          : v.get<int64_t>();
    if (n < lo || n > hi) {
      error = std::string(field) + " holds " + v.dump() + ", outside " + std::to_string(lo) + " to " +
              std::to_string(hi);
      return false;
    }
    // The cast loses nothing as long as the caller's lo and hi both fit in T; a new call has to
    // keep to that.
    out.push_back(static_cast<T>(n));
  }
  return true;
}

// Checks all three components before writing, so a failed read leaves the vector as it was.
bool ReadVector(const json& obj, const char* field, engine::Vector3& out, std::string& error) {
  auto it = obj.find(field);
  if (it == obj.end() || it->is_null()) return true;  // keeps the default
  if (!it->is_array() || it->size() != 3 || !(*it)[0].is_number() || !(*it)[1].is_number() ||
      !(*it)[2].is_number()) {
    error = std::string(field) + " is not an array of three numbers";
    return false;
  }
  out = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
  return true;
}

// Reads one list of curves of any kind. The key frames, which the kinds share, are read here, and
// fill reads what differs between them; fill returns false with the error set to reject the curve.
template <class Curve, class Fill>
bool ReadCurves(const json& obj, const char* field, std::vector<Curve>& out, std::string& error, Fill fill) {
  out.clear();
  const json* arr = nullptr;
  if (!FindArray(obj, field, arr, error)) return false;
  if (!arr) return true;
  auto it = arr;
  out.reserve(it->size());
  for (const json& c : *it) {
    if (!c.is_object()) {
      error = std::string(field) + " holds an entry that is not an object";
      return false;
    }
    Curve curve;
    if (!ReadInts(c, "FrameIndex", 0, UINT16_MAX, curve.FrameIndex, error) || !fill(c, curve, error)) {
      // The curve is not in the list yet, so the list's size is its index. The third bad curve
      // gives, for example, "PositionCurves[2]: Value holds 70000, outside 0 to 65535".
      error = std::string(field) + "[" + std::to_string(out.size()) + "]: " + error;
      return false;
    }
    out.push_back(std::move(curve));
  }
  return true;
}

// Fills the clip field by field and returns at the first error. The clip may then be partly
// filled, which is why FromJson drops it on failure.
bool ReadFromJson(const json& root, CompressedClipAsset& clip, std::string& error) {
  if (!root.is_object()) {
    error = "the clip is not a JSON object";
    return false;
  }
  // When "fields" is missing or is not an object, the root itself is taken as the clip.
  const json& f = root.contains("fields") && root["fields"].is_object() ? root["fields"] : root;

  if (auto it = f.find("BoneNames"); it != f.end() && !it->is_null()) {
    if (!it->is_array()) {
      error = "BoneNames is not an array";
      return false;
    }
    for (const json& n : *it) {
      if (!n.is_string()) {
        error = "BoneNames holds a value that is not a string";
        return false;
      }
      clip.BoneNames.push_back(n.get<std::string>());
    }
  }
  // The && chain stops at the first reader that fails, so a later one cannot overwrite its error.
  bool ok =
      ReadCurves(f, "PositionCurves", clip.PositionCurves, error,
                 [](const json& c, PositionCurve& curve, std::string& err) {
                   // MinValue and MinMaxRange may be absent and then keep the 0 and 1 defaults of
                   // PositionCurve.
                   return ReadInts(c, "Value", 0, UINT16_MAX, curve.Value, err) &&
                          ReadVector(c, "MinValue", curve.MinValue, err) &&
                          ReadVector(c, "MinMaxRange", curve.MinMaxRange, err);
                 }) &&
      ReadCurves(f, "RotationCurves", clip.RotationCurves, error,
                 [](const json& c, RotationCurve& curve, std::string& err) {
                   // Stored signed; tools that write the words unsigned are read the same way.
                   std::vector<int64_t> words;
                   // The range covers both the signed and the unsigned form of a 32-bit word, so
                   // the words need a 64-bit type until they are converted.
                   if (!ReadInts(c, "Value", INT32_MIN, UINT32_MAX, words, err)) return false;
                   curve.Value.reserve(words.size());
                   // Going through uint32_t keeps the bit pattern: 4294967295 and -1 both end up
                   // as -1, with the same two 16-bit halves.
                   for (int64_t w : words) curve.Value.push_back(static_cast<int32_t>(static_cast<uint32_t>(w)));
                   return true;
                 }) &&
      ReadCurves(f, "ScaleCurves", clip.ScaleCurves, error,
                 [](const json& c, ScaleCurve& curve, std::string& err) {
                   return ReadInts(c, "Value", 0, UINT16_MAX, curve.Value, err);
                 }) &&
      ReadInts(f, "PositionBoneIndex", INT16_MIN, INT16_MAX, clip.PositionBoneIndex, error) &&
      ReadInts(f, "RotationBoneIndex", INT16_MIN, INT16_MAX, clip.RotationBoneIndex, error) &&
      ReadInts(f, "ScaleBoneIndex", INT16_MIN, INT16_MAX, clip.ScaleBoneIndex, error);
  if (!ok) return false;

  if (auto it = f.find("IsCrossFade"); it != f.end() && !it->is_null()) {
    if (!it->is_array()) {
      error = "IsCrossFade is not an array";
      return false;
    }
    for (const json& b : *it) {
      // Integers are accepted as flags too: 0 is false and other values are true.
      if (!b.is_boolean() && !b.is_number_integer()) {
        error = "IsCrossFade holds a value that is not a bool";
        return false;
      }
      clip.IsCrossFade.push_back(b.is_boolean() ? b.get<bool>() : b.get<int64_t>() != 0);
    }
  }
  if (auto it = f.find("Length"); it != f.end()) {
    // Unlike the arrays, a null Length or FrameCount is an error; to get the default the field has
    // to be left out.
    if (!it->is_number()) {
      error = "Length is not a number";
      return false;
    }
    clip.Length = it->get<float>();
  }
  if (auto it = f.find("FrameCount"); it != f.end()) {
    if (!it->is_number_integer() || it->get<int64_t>() < INT32_MIN || it->get<int64_t>() > INT32_MAX) {
      error = "FrameCount is not a 32-bit integer";
      return false;
    }
    clip.FrameCount = static_cast<int32_t>(it->get<int64_t>());
  }
  return true;
}

// Checks each curve that has keys: the number of values must match the keys, and the key frames
// must lie inside the clip and rise strictly.
template <class Curve>
bool ValidateCurves(const std::vector<Curve>& curves, const char* kind, std::size_t valuesPerKey, int32_t frameCount,
                    std::string& error) {
  for (std::size_t c = 0; c < curves.size(); ++c) {
    const Curve& curve = curves[c];
    const std::size_t keys = curve.FrameIndex.size();
    if (keys == 0) continue;  // absent
    const std::string where = std::string(kind) + " curve " + std::to_string(c);
    // Two position keys need 2 * 3 = 6 values, two rotation keys 2 * 2 = 4. Without this match,
    // reading the last key's values could run past the end of the array.
    if (curve.Value.size() != keys * valuesPerKey) {
      error = where + " has " + std::to_string(curve.Value.size()) + " values for " + std::to_string(keys) +
              " keys (" + std::to_string(valuesPerKey) + " per key)";
      return false;
    }
    for (std::size_t j = 0; j < keys; ++j) {
      // Frames count from 0, so a 30-frame clip may have keys at 0 to 29.
      if (curve.FrameIndex[j] >= frameCount) {
        error = where + " has a key at frame " + std::to_string(curve.FrameIndex[j]) + " of a " +
                std::to_string(frameCount) + "-frame clip";
        return false;
      }
      // Equal frames fail as well as falling ones: 4, 10, 10 is refused at key 2.
      if (j > 0 && curve.FrameIndex[j] <= curve.FrameIndex[j - 1]) {
        error = where + " has key frames out of order at key " + std::to_string(j);
        return false;
      }
    }
  }
  return true;
}

bool ValidatePerBone(std::size_t size, std::size_t bones, const char* field, std::string& error) {
  if (size == 0 || size == bones) return true;  // empty: no entries for any bone
  error = std::string(field) + " has " + std::to_string(size) + " entries for " + std::to_string(bones) + " bones";
  return false;
}

}  // namespace

std::optional<CompressedClipAsset> CompressedClipAsset::FromJson(std::span<const uint8_t> bytes, std::string& error) {
  // The last argument turns off parse exceptions; malformed input comes back as a discarded value,
  // tested next.
  json root = json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (root.is_discarded()) {
    error = "the clip is not valid JSON";
    return std::nullopt;
  }
  CompressedClipAsset clip;
  if (!ReadFromJson(root, clip, error)) return std::nullopt;
  return clip;
}

// Views the text as bytes without copying it. The view is needed just for the call, because the
// clip holds its own strings and arrays.
std::optional<CompressedClipAsset> CompressedClipAsset::FromJson(const std::string& text, std::string& error) {
  return FromJson(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()), error);
}

// The frame count is checked first because the curve checks at the end compare key frames against
// it.
bool CompressedClipAsset::Validate(std::string& error) const {
  // At the limit of 65535 the last frame is 65534. Strictly rising frames then allow at most 65535
  // keys, so the largest key index is also 65534, one below the 65535 that marks an empty cache.
  if (FrameCount < 1 || FrameCount > kMaxFrameCount) {
    error = "frame count " + std::to_string(FrameCount) + " is outside 1 to " + std::to_string(kMaxFrameCount);
    return false;
  }
  // isfinite is needed besides the sign test, since NaN < 0 is false and would let NaN through.
  if (!std::isfinite(Length) || Length < 0) {
    error = "length " + std::to_string(Length) + " is not a finite length";
    return false;
  }
  const std::size_t bones = BoneNames.size();
  // The numbers passed to ValidateCurves are array entries per key: three codes for a position,
  // two packed words for a rotation, one code for a scale.
  return ValidatePerBone(PositionBoneIndex.size(), bones, "PositionBoneIndex", error) &&
         ValidatePerBone(RotationBoneIndex.size(), bones, "RotationBoneIndex", error) &&
         ValidatePerBone(ScaleBoneIndex.size(), bones, "ScaleBoneIndex", error) &&
         ValidatePerBone(IsCrossFade.size(), bones, "IsCrossFade", error) &&
         ValidateCurves(PositionCurves, "position", 3, FrameCount, error) &&
         ValidateCurves(RotationCurves, "rotation", 2, FrameCount, error) &&
         ValidateCurves(ScaleCurves, "scale", 1, FrameCount, error);
}
