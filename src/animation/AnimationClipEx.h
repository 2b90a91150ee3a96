#pragma once

#include <cstdint>
#include <string>

#include "animation/CompressedClipAsset.h"
#include "engine/core/Object.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {
struct AssetLoadContext;
}

// A compressed clip as loaded: the stored fields plus the frame-to-key tables the sampler needs.
// The asset is shared by every role that plays it; its tables are built once.
class AnimationClipEx : public engine::Object, public CompressedClipAsset {
  MM_OBJECT(AnimationClipEx, engine::Object)
 public:
  AnimationClipEx() = default;
  explicit AnimationClipEx(CompressedClipAsset data) : CompressedClipAsset(std::move(data)) {}

  // A new clip asset from stored fields, already enabled.
  static AnimationClipEx* Create(CompressedClipAsset data, std::string name = {});

  float PerFrameTime = 0;  // seconds per frame; 0 for a one-frame or zero-length clip
  bool IsInit = false;

  // The enable hook of the data asset: checks the stored fields and resets the run-time ones.
  // A clip that breaks an invariant is refused (logged) and never samples anything.
  void OnEnable();
  void PreInitData() { OnEnable(); }
  bool IsValid() const { return valid_; }

  // Builds the lookup tables of curve index i of each kind.
  void InitDataUpdateFrame(int i);
  // One initialisation step (one curve index); true once every bone's index is built.
  bool InitDataUpdate();
  void InitDataAll();
  int InitFrameCountValue() const { return InitFrameCount; }

  // Key decoding.
  static engine::Quaternion UnCompressQuaternion(int32_t value1, int32_t value2);
  static engine::Vector3 UnCompressPosition(const PositionCurve& curve, std::size_t key);
  static float UnCompressScale(uint16_t code);

  static engine::Vector3 HermiteLerp(engine::Vector3 start, engine::Vector3 end, engine::Vector3 p1,
                                     engine::Vector3 p2, float t);
  static engine::Quaternion HermiteLerp(engine::Quaternion start, engine::Quaternion end, engine::Quaternion p1,
                                        engine::Quaternion p2, float t);

  // Where one channel stands at `time`: the key pair (k, n) around it and the factor between.
  struct KeySpan {
    uint16_t k = 0, n = 0;
    float t = 0;
  };
  // Frame position of `time`, or -1 when it lies outside the clip's frames.
  int FrameAt(float time) const;
  // False when the curve has no built table or `frame` lies outside it.
  template <class Curve>
  bool FindKeys(const Curve& curve, int frame, float time, KeySpan& out) const;

 private:
  int32_t InitFrameCount = 0;
  bool valid_ = false;
};

// Loader for the data-asset form (JSON bytes): the clip, enabled, or null with `error` set.
engine::Object* LoadAnimationClipExAsset(const engine::AssetLoadContext& ctx, std::string& error);

template <class Curve>
bool AnimationClipEx::FindKeys(const Curve& curve, int frame, float time, KeySpan& out) const {
  const auto& table = curve.RealFremeIndexCache;
  if (frame < 0 || static_cast<std::size_t>(frame) >= table.size()) return false;
  const std::size_t keys = curve.FrameIndex.size();
  const uint16_t k = table[static_cast<std::size_t>(frame)];
  const uint16_t n = static_cast<std::size_t>(k) + 1 < keys ? static_cast<uint16_t>(k + 1) : k;
  const float tk = static_cast<float>(curve.FrameIndex[k]) * PerFrameTime;
  float tn = static_cast<float>(curve.FrameIndex[n]) * PerFrameTime;
  if (tn < tk) tn += Length;
  out.k = k;
  out.n = n;
  out.t = tn >= tk + 0.00001f ? (time - tk) / (tn - tk) : 0.5f;
  return true;
}
