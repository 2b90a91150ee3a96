#include "animation/AnimationClipEx.h"

#include <cmath>

#include "engine/assets/AssetLoaders.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"

namespace {

// Frame-to-key table of one curve: frames before the second key map to key 0, frames from the
// last key on to the last key. A keyless curve gets no table and counts as absent.
template <class Curve>
void BuildTable(Curve& curve, int32_t frameCount) {
  const std::size_t keys = curve.FrameIndex.size();
  auto& table = curve.RealFremeIndexCache;
  table.assign(keys == 0 ? 0 : static_cast<std::size_t>(frameCount), 0);
  if (keys == 0) return;
  int32_t k = 0;
  for (std::size_t j = 1; j < keys; ++j)
    for (; k < curve.FrameIndex[j]; ++k)
      if (k < frameCount) table[static_cast<std::size_t>(k)] = static_cast<uint16_t>(j - 1);
  for (k = curve.FrameIndex[keys - 1]; k < frameCount; ++k)
    table[static_cast<std::size_t>(k)] = static_cast<uint16_t>(keys - 1);
}

template <class Curve>
void ClearTables(std::vector<Curve>& curves) {
  for (Curve& c : curves) c.RealFremeIndexCache.clear();
}

}  // namespace

AnimationClipEx* AnimationClipEx::Create(CompressedClipAsset data, std::string name) {
  auto* clip = engine::Object::New<AnimationClipEx>(std::move(data));
  if (!name.empty()) clip->set_name(std::move(name));
  clip->OnEnable();
  return clip;
}

void AnimationClipEx::OnEnable() {
  InitFrameCount = 0;
  IsInit = false;
  ClearTables(PositionCurves);
  ClearTables(RotationCurves);
  ClearTables(ScaleCurves);
  std::string error;
  valid_ = Validate(error);
  if (!valid_) {
    PerFrameTime = 0;
    engine::LogError("AnimationClipEx \"" + name() + "\" refused: " + error);
    return;
  }
  // A one-frame or zero-length clip is a still pose: every time samples frame 0.
  PerFrameTime = FrameCount > 1 && Length > 0 ? Length / static_cast<float>(FrameCount - 1) : 0.0f;
  const std::size_t bones = BoneNames.size();
  if (PositionCurves.size() > bones || RotationCurves.size() > bones || ScaleCurves.size() > bones)
    engine::LogWarning("AnimationClipEx \"" + name() + "\" has more curves than bones; the extra curves never play");
}

void AnimationClipEx::InitDataUpdateFrame(int i) {
  if (!valid_ || i < 0) return;
  const auto index = static_cast<std::size_t>(i);
  if (index < PositionCurves.size()) BuildTable(PositionCurves[index], FrameCount);
  if (index < RotationCurves.size()) BuildTable(RotationCurves[index], FrameCount);
  if (index < ScaleCurves.size()) BuildTable(ScaleCurves[index], FrameCount);
}

bool AnimationClipEx::InitDataUpdate() {
  if (IsInit) return true;
  // A refused clip has nothing to build; it reports done so a loader queue moves on.
  if (!valid_) return IsInit = true;
  InitDataUpdateFrame(InitFrameCount);
  ++InitFrameCount;
  IsInit = static_cast<std::size_t>(InitFrameCount) >= BoneNames.size();
  return IsInit;
}

void AnimationClipEx::InitDataAll() {
  if (IsInit) return;
  IsInit = true;
  InitFrameCount = 0;
  if (!valid_) return;
  for (std::size_t i = 0; i < BoneNames.size(); ++i) {
    InitDataUpdateFrame(static_cast<int>(i));
    ++InitFrameCount;
  }
}

engine::Quaternion AnimationClipEx::UnCompressQuaternion(int32_t value1, int32_t value2) {
  // Halves are read unsigned: a word with its top bit set still gives a positive high half.
  const auto a = static_cast<uint32_t>(value1), b = static_cast<uint32_t>(value2);
  auto part = [](uint32_t half) { return static_cast<float>(half) / 32768.0f - 1.0f; };
  return {part(a & 0xFFFFu), part(a >> 16), part(b & 0xFFFFu), part(b >> 16)};
}

engine::Vector3 AnimationClipEx::UnCompressPosition(const PositionCurve& curve, std::size_t key) {
  const uint16_t* v = &curve.Value[key * 3];
  // 65536, not 65535: the largest code lands just below MinValue + MinMaxRange.
  return {curve.MinValue.x + static_cast<float>(v[0]) * curve.MinMaxRange.x / 65536.0f,
          curve.MinValue.y + static_cast<float>(v[1]) * curve.MinMaxRange.y / 65536.0f,
          curve.MinValue.z + static_cast<float>(v[2]) * curve.MinMaxRange.z / 65536.0f};
}

float AnimationClipEx::UnCompressScale(uint16_t code) { return static_cast<float>(code) / 65535.0f * 6.0f - 2.0f; }

engine::Vector3 AnimationClipEx::HermiteLerp(engine::Vector3 start, engine::Vector3 end, engine::Vector3 p1,
                                             engine::Vector3 p2, float t) {
  const float u = 1 - t;
  const float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
  return {a * start.x + b * p1.x + c * p2.x + d * end.x, a * start.y + b * p1.y + c * p2.y + d * end.y,
          a * start.z + b * p1.z + c * p2.z + d * end.z};
}

engine::Quaternion AnimationClipEx::HermiteLerp(engine::Quaternion start, engine::Quaternion end,
                                                engine::Quaternion p1, engine::Quaternion p2, float t) {
  using engine::Quaternion;
  return Quaternion::Slerp(Quaternion::Slerp(start, end, t), Quaternion::Slerp(p1, p2, t), 2 * t * (1 - t));
}

int AnimationClipEx::FrameAt(float time) const {
  if (PerFrameTime <= 0) return std::isnan(time) ? -1 : 0;
  const double h = static_cast<double>(time) / PerFrameTime + 0.0001;
  // Truncation toward zero, as the stored clips expect; anything beyond the frames is outside.
  if (!(h > -1.0) || h >= static_cast<double>(FrameCount)) return -1;
  return static_cast<int>(h);
}

engine::Object* LoadAnimationClipExAsset(const engine::AssetLoadContext& ctx, std::string& error) {
  std::optional<CompressedClipAsset> data = CompressedClipAsset::FromJson(ctx.bytes, error);
  if (!data) {
    error = "clip " + ctx.name + ": " + error;
    return nullptr;
  }
  if (!data->Validate(error)) {
    error = "clip " + ctx.name + ": " + error;
    return nullptr;
  }
  return AnimationClipEx::Create(std::move(*data), ctx.name);
}
