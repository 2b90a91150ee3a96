#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/math/Vector3.h"

// The stored form of one compressed skeletal clip: per bone, position, rotation and uniform-scale
// curves of 16-bit keys, plus the clip length and frame count. Field order is the stored order.

// Run-time part shared by the three curve kinds: for every frame, the key at or before it.
struct ClipCurveTable {
  std::vector<uint16_t> RealFremeIndexCache;  // FrameCount entries once built, empty before
};

struct PositionCurve : ClipCurveTable {
  std::vector<uint16_t> FrameIndex;  // frame of each key, strictly ascending
  std::vector<uint16_t> Value;       // x, y, z codes per key
  engine::Vector3 MinValue{0, 0, 0};
  engine::Vector3 MinMaxRange{1, 1, 1};
};

struct RotationCurve : ClipCurveTable {
  std::vector<uint16_t> FrameIndex;
  std::vector<int32_t> Value;  // per key: x low / y high, then z low / w high
};

struct ScaleCurve : ClipCurveTable {
  std::vector<uint16_t> FrameIndex;
  std::vector<uint16_t> Value;  // one code per key
};

struct CompressedClipAsset {
  std::vector<std::string> BoneNames;
  std::vector<PositionCurve> PositionCurves;
  std::vector<RotationCurve> RotationCurves;
  std::vector<ScaleCurve> ScaleCurves;
  std::vector<int16_t> PositionBoneIndex;  // per bone: curve index, negative for none
  std::vector<int16_t> RotationBoneIndex;
  std::vector<int16_t> ScaleBoneIndex;
  std::vector<bool> IsCrossFade;  // per bone: blend from the current pose while fading
  float Length = 0;
  int32_t FrameCount = 0;

  // Largest frame count a clip may have: frame numbers are 16-bit and the largest key index
  // must stay below the decoded-key cache's "nothing cached" mark.
  static constexpr int32_t kMaxFrameCount = 65535;

  // Reads the JSON form: an object with the fields above by name (curves as objects with their
  // own fields, vectors as [x, y, z]), bare or under "fields". Empty on error, with `error` set.
  static std::optional<CompressedClipAsset> FromJson(std::span<const uint8_t> bytes, std::string& error);
  static std::optional<CompressedClipAsset> FromJson(const std::string& text, std::string& error);

  // Checks the invariants the sampler relies on; the first broken one goes into `error`.
  // Curves without keys are allowed: they count as absent.
  bool Validate(std::string& error) const;
};
