/*
 * Holds the playback state of one clip on one player and samples the clip's bones at a given time.
 * Sampling goes from a bone name to the clip's bone index, then to the position, rotation and
 * scale curves of that bone, and blends the two keys around the time. Each bone keeps its last
 * decoded key pair per channel, so sampling changes the state even though the clip stays
 * untouched. Mixing limits are kept here as a list of bone names taken from the player.
 */
#include "animation/AnimationStateEx.h"

#include "animation/AnimationEx.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"

namespace {

// The curve index of a channel for clip bone g, or -1 when the channel is absent.
int CurveOf(const std::vector<int16_t>& boneIndex, int g, std::size_t curveCount) {
  // Absent covers three cases: the table is too short for this bone, it holds a negative index, or
  // the index lies past the last curve.
  if (static_cast<std::size_t>(g) >= boneIndex.size()) return -1;
  const int ci = boneIndex[static_cast<std::size_t>(g)];
  return ci >= 0 && static_cast<std::size_t>(ci) < curveCount ? ci : -1;
}

// Decodes only when the key pair changes; moving forward by one key reuses the next value.
template <class Cache, class Decode>
void UpdateCache(Cache& c, uint16_t k, uint16_t n, Decode decode) {
  if (c.lastFrameLast == k && c.lastFrameNext == n) return;
  // Going from keys (3, 4) to (4, 5) moves the value of key 4 over and decodes only key 5. The
  // move must come before the new value overwrites it. A jump or a step back decodes both keys.
  if (c.lastFrameNext == k) {
    c.lastFrameLastValue = c.lastFrameNextValue;
    c.lastFrameNextValue = decode(n);
  } else {
    c.lastFrameLastValue = decode(k);
    c.lastFrameNextValue = decode(n);
  }
  c.lastFrameLast = k;
  c.lastFrameNext = n;
}

}  // namespace

AnimationStateEx::AnimationStateEx(std::string name, AnimationClipEx* clip, AnimationEx* player)
    : Animation(player), Clip(clip), StateName(std::move(name)) {
  // Without a clip the caches stay empty, and the size check in SampleFrom then refuses every bone
  // index.
  if (!clip) return;
  length = clip->Length;
  const std::size_t bones = clip->BoneNames.size();
  BoneIndexDIc.reserve(bones);
  // The position in BoneNames is the bone index used by the curve tables and the caches. If a name
  // occurs twice, the later index wins.
  for (std::size_t i = 0; i < bones; ++i) BoneIndexDIc[clip->BoneNames[i]] = static_cast<int32_t>(i);
  PositionCacheDic.resize(bones);
  RotationCacheDic.resize(bones);
  ScaleCacheDic.resize(bones);
}

void AnimationStateEx::AddMixingTransform(const std::string& name) {
  AnimationEx* player = Animation.get();
  if (!player) return;
  auto it = player->AllTransDic.find(name);
  // A name the player does not know changes nothing, since the flag and the name are set only
  // after this check.
  if (it == player->AllTransDic.end()) return;
  IsMixBone = true;
  MixBoneName = name;
  if (lastBoneId == player->InitBoneId) return;
  lastBoneId = player->InitBoneId;
  MixTrans.clear();
  engine::Transform* mixBone = it->second.get();
  if (!mixBone) return;
  // AllTrans and AllTransName run in parallel, so index i must mean the same bone in both. Bones
  // that no longer exist are skipped.
  for (std::size_t i = 0; i < player->AllTrans.size(); ++i) {
    engine::Transform* bone = player->AllTrans[i].get();
    if (bone && bone->IsChildOf(mixBone)) MixTrans.push_back(player->AllTransName[i]);
  }
}

// Also ends the playback: the fade is marked as finished at the current time, and the player, if
// it still exists, is told to stop this state by name.
void AnimationStateEx::RemoveMixingTransform() {
  IsMixBone = false;
  MixBoneName.clear();
  IsEndCrossFade = true;
  EndTime = engine::Time::time();
  if (AnimationEx* player = Animation.get()) player->Stop(StateName);
}

// Puts the fade back to 0.1, so a length set for an earlier play does not carry over.
void AnimationStateEx::PlayInit() {
  PlayStartTime = engine::Time::time();
  FadeLength = 0.1f;
  IsFirstFrame = true;
}

bool AnimationStateEx::Sample(const std::string& boneName, float atTime, BoneSample& out) {
  auto it = BoneIndexDIc.find(boneName);
  if (it == BoneIndexDIc.end()) {
    out = {};
    return false;
  }
  return SampleBone(it->second, atTime, out);
}

// Takes the bone index directly and so saves the name lookup that Sample makes.
bool AnimationStateEx::SampleBone(int g, float atTime, BoneSample& out) {
  const AnimationClipEx* clip = Clip.get();
  if (!clip) {
    out = {};
    return false;
  }
  return SampleFrom(*clip, g, atTime, out);
}

// The caches remember key numbers but not the clip they came from, so clipRef must be the clip
// this state was built with. Another clip with the same key pair would get the old values back.
bool AnimationStateEx::SampleFrom(const AnimationClipEx& clipRef, int g, float atTime, BoneSample& out) {
  // Clearing first means a channel without a curve or keys keeps its default value and a false
  // flag.
  out = {};
  const AnimationClipEx* clip = &clipRef;
  if (!clip->IsValid() || g < 0 || static_cast<std::size_t>(g) >= PositionCacheDic.size()) return false;
  const auto gi = static_cast<std::size_t>(g);
  const int frame = clip->FrameAt(atTime);
  AnimationClipEx::KeySpan span;

  if (int ci = CurveOf(clip->PositionBoneIndex, g, clip->PositionCurves.size()); ci >= 0) {
    const PositionCurve& curve = clip->PositionCurves[static_cast<std::size_t>(ci)];
    if (clip->FindKeys(curve, frame, atTime, span)) {
      auto& c = PositionCacheDic[gi];
      UpdateCache(c, span.k, span.n, [&](uint16_t key) { return AnimationClipEx::UnCompressPosition(curve, key); });
      out.position = engine::Vector3::Lerp(c.lastFrameLastValue, c.lastFrameNextValue, span.t);
      out.hasPosition = true;
    }
  }
  if (int ci = CurveOf(clip->RotationBoneIndex, g, clip->RotationCurves.size()); ci >= 0) {
    const RotationCurve& curve = clip->RotationCurves[static_cast<std::size_t>(ci)];
    if (clip->FindKeys(curve, frame, atTime, span)) {
      auto& c = RotationCacheDic[gi];
      UpdateCache(c, span.k, span.n, [&](uint16_t key) {
        // A rotation key takes up two stored values, so key 3 reads entries 6 and 7.
        return AnimationClipEx::UnCompressQuaternion(curve.Value[key * 2u], curve.Value[key * 2u + 1]);
      });
      out.rotation = engine::Quaternion::Slerp(c.lastFrameLastValue, c.lastFrameNextValue, span.t);
      out.hasRotation = true;
    }
  }
  if (int ci = CurveOf(clip->ScaleBoneIndex, g, clip->ScaleCurves.size()); ci >= 0) {
    const ScaleCurve& curve = clip->ScaleCurves[static_cast<std::size_t>(ci)];
    if (clip->FindKeys(curve, frame, atTime, span)) {
      auto& c = ScaleCacheDic[gi];
      UpdateCache(c, span.k, span.n, [&](uint16_t key) { return AnimationClipEx::UnCompressScale(curve.Value[key]); });
      out.scale = engine::Mathf::Lerp(c.lastFrameLastValue, c.lastFrameNextValue, span.t);
      out.hasScale = true;
    }
  }
  // Set even when no channel was found, but it does not count towards the result. A bone past the
  // end of the table is not cross-faded.
  out.isCrossFade = gi < clip->IsCrossFade.size() && clip->IsCrossFade[gi];
  return out.hasPosition || out.hasRotation || out.hasScale;
}
