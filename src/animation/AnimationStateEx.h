#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "animation/AnimationClipEx.h"
#include "engine/core/ClassInfo.h"
#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/math/WrapMode.h"

class AnimationEx;

// One bone of a clip sampled at one time: which channels the clip animates, their values and
// whether the bone blends from its current pose while its state fades in.
struct BoneSample {
  bool hasPosition = false, hasRotation = false, hasScale = false;
  engine::Vector3 position;
  engine::Quaternion rotation;
  float scale = 1;
  bool isCrossFade = false;
};

// A named clip on one player, with its play settings and its decoded-key caches.
class AnimationStateEx {
  MM_SHARED(AnimationStateEx)
 public:
  AnimationStateEx(std::string name, AnimationClipEx* clip, AnimationEx* player);

  engine::Ref<AnimationEx> Animation;
  engine::Ref<AnimationClipEx> Clip;
  std::string StateName;
  engine::WrapMode wrapMode = engine::WrapMode::Once;
  int32_t layer = 0;
  float speed = 1;
  float time = 0;
  float weight = 1;
  float length = 0;
  float FadeLength = 0;
  uint32_t PlayId = 0;
  float PlayStartTime = 0;
  bool Enable = false;
  bool NeedUpdate = true;
  bool IsMixBone = false;
  std::string MixBoneName;

  // Mixes this state at the named bone of the player: it then owns that bone and those under it.
  void AddMixingTransform(const std::string& name);
  // Ends the mix: stops the state and hands its bones back over 0.1 s.
  void RemoveMixingTransform();
  void PlayInit();

  // Samples one bone of the clip at `time` (already wrapped); false when the clip does not
  // animate it at that time.
  bool Sample(const std::string& boneName, float time, BoneSample& out);
  // The same by the clip's bone index.
  bool SampleBone(int clipBone, float time, BoneSample& out);

  const std::vector<std::string>& MixTransNames() const { return MixTrans; }
  bool IsEndingMix() const { return IsEndCrossFade; }

 private:
  friend class AnimationEx;

  bool SampleFrom(const AnimationClipEx& clip, int clipBone, float time, BoneSample& out);

  template <class V>
  struct KeyCache {
    uint16_t lastFrameLast = 65535, lastFrameNext = 65535;
    V lastFrameLastValue{}, lastFrameNextValue{};
  };

  bool IsEndCrossFade = false;
  float EndTime = 0;
  std::vector<std::string> MixTrans;
  int32_t lastBoneId = -1;
  std::unordered_map<std::string, int32_t> BoneIndexDIc;
  std::vector<KeyCache<engine::Vector3>> PositionCacheDic;
  std::vector<KeyCache<engine::Quaternion>> RotationCacheDic;
  std::vector<KeyCache<float>> ScaleCacheDic;
  bool IsFirstFrame = true;

  // Player bone index -> clip bone index (-1: not in the clip), for the bone map `boneMapId_`.
  std::vector<int32_t> playerToClip_;
  int32_t boneMapId_ = -1;
  // The bones this state writes, as (player bone, clip bone), for the player's ownership
  // version `ownedVersion_` and the bone map `ownedMapId_`: a frame walks only these.
  std::vector<std::pair<uint32_t, int32_t>> ownedBones_;
  uint64_t ownedVersion_ = 0;
  int32_t ownedMapId_ = -1;
};
