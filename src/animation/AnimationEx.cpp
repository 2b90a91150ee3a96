/*
 * Drives a skeleton's bones from named clip states. Starting or stopping a state leads to
 * `RefreshAllStateEnable`, which ranks the enabled states and records one owning state name per
 * bone; `LateUpdate` then advances the states' times and lets each write the bones it owns. Fades
 * have no stored source pose: each frame moves a bone part of the way from its current local pose
 * to the sample. Lookups by name are cached as indices, and `InitBoneId`, `ownerVersion_` and
 * `boneMaskVersion_` tell when a cache is stale, so code that changes the bone map, the owners or
 * the mask must raise the matching counter.
 */
#include "animation/AnimationEx.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"

namespace {
constexpr float kOwnerFadeLength = 0.1f;  // a new owner fades in from the current pose
constexpr float kEndMixLength = 0.1f;     // an ended mix hands its bones back over this time
// `BoneControllState` returns a reference, so its empty answer needs an object that outlives the
// call.
const std::string kNoState;

// ClampForever counts as looping because, like Loop, it does not end by itself in `UpdateState`.
bool Loops(engine::WrapMode m) { return m == engine::WrapMode::Loop || m == engine::WrapMode::ClampForever; }
}  // namespace

AnimationEx::AnimationEx() {
  AllTransDic.reserve(128);
  AllTrans.reserve(128);
  AllTransName.reserve(128);
  AllStatesDic.reserve(64);
  boneIndex_.reserve(128);
  boneOwner_.reserve(128);
  boneEndCrossFade_.reserve(128);
  tempListState.reserve(64);
  tempListBone.reserve(128);
}

void AnimationEx::Awake() { SaveBoneDic(); }

void AnimationEx::OnDestroy() {
  AllStates.clear();
  AllStatesDic.clear();
}

// Keeps `AllTrans`, `AllTransName` and `boneIndex_` parallel: a repeated name reuses its index, so
// a name has one slot and one owner.
void AnimationEx::AddBone(engine::Transform* t) {
  auto [it, inserted] = boneIndex_.try_emplace(t->name(), static_cast<int32_t>(AllTrans.size()));
  if (inserted) {
    AllTrans.emplace_back(t);
    AllTransName.push_back(t->name());
  } else {
    AllTrans[static_cast<std::size_t>(it->second)] = t;  // a later bone of the same name wins
  }
  AllTransDic[t->name()] = t;
}

void AnimationEx::SaveBoneDic() {
  // A new id makes each state's clip mapping and the mask cache rebuild before their next use,
  // since bone indices may now mean other bones.
  ++InitBoneId;
  AllTransDic.clear();
  AllTrans.clear();
  AllTransName.clear();
  boneIndex_.clear();
  engine::Transform* self = transform();
  if (!self) return;
  AddBone(self);
  // Pre-order over the whole hierarchy, inactive objects included.
  std::vector<engine::Transform*> stack{self};
  while (!stack.empty()) {
    engine::Transform* t = stack.back();
    stack.pop_back();
    AddBone(t);
    const auto& children = t->children();
    // Children are pushed in reverse so that the first child is popped first; this order decides
    // which of two bones with the same name comes later.
    for (auto c = children.rbegin(); c != children.rend(); ++c) stack.push_back(*c);
  }
  // Owners start out empty, so no state writes a bone until the next `RefreshAllStateEnable`.
  boneOwner_.assign(AllTrans.size(), std::string());
  ++ownerVersion_;
  boneEndCrossFade_.assign(AllTrans.size(), -1.0f);
}

void AnimationEx::InitBoneMask(const std::string& text) {
  BoneMask.clear();
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    // Empty lines are skipped, which also covers the gap between the two characters of a CRLF line
    // end.
    if (end > start) BoneMask[text.substr(start, end - start)] = true;
    start = end + 1;
  }
  // The mask is static, so this one step makes every player rebuild its `boneMasked_` when it next
  // writes with the mask on.
  ++boneMaskVersion_;
}

// A name already in use keeps its first clip; the new one is ignored without a message.
void AnimationEx::AddClip(AnimationClipEx* clip, const std::string& name) {
  if (name.empty() || !clip || AllStatesDic.count(name)) return;
  if (!clip->IsValid()) {
    engine::LogError("AnimationEx: clip \"" + clip->name() + "\" was refused at load; \"" + name + "\" not added");
    return;
  }
  auto state = std::make_shared<AnimationStateEx>(name, clip, this);
  AllStatesDic.emplace(name, state);
  AllStates.push_back(std::move(state));
}

void AnimationEx::RemoveClip(const std::string& name) {
  auto it = AllStatesDic.find(name);
  if (it == AllStatesDic.end()) return;
  // This copy keeps the state alive after both containers drop it, because its flags are still
  // read below.
  std::shared_ptr<AnimationStateEx> state = it->second;
  AllStatesDic.erase(it);
  std::erase(AllStates, state);
  if (state->Enable || state->NeedUpdate) RefreshAllStateEnable();
}

std::shared_ptr<AnimationStateEx> AnimationEx::Item(const std::string& name) const {
  if (name.empty()) return nullptr;
  auto it = AllStatesDic.find(name);
  return it == AllStatesDic.end() ? nullptr : it->second;
}

void AnimationEx::Play(const std::string& name) {
  AnimationStateEx* s = (*this)[name];
  // A looping clip that plays is never restarted.
  if (!s || !s->Clip || (s->Enable && s->wrapMode == engine::WrapMode::Loop)) return;
  // The rising id ranks this state ahead of those played earlier on the same layer.
  s->PlayId = ++PlayId;
  s->weight = 1;
  s->Enable = true;
  s->FadeLength = 0;
  s->PlayStartTime = engine::Time::time();
  RefreshAllStateEnable();
}

// Sets no weight, as `UpdateState` computes it while `FadeLength` is above 0. The given length
// holds only for a state that already has `NeedUpdate` set; otherwise the refresh may replace it
// with 0.1 s.
void AnimationEx::CrossFade(const std::string& name, float fadelength) {
  AnimationStateEx* s = (*this)[name];
  if (!s || !s->Clip || (s->Enable && s->wrapMode == engine::WrapMode::Loop)) return;
  s->PlayId = ++PlayId;
  s->Enable = true;
  s->PlayStartTime = engine::Time::time();
  s->FadeLength = fadelength;
  RefreshAllStateEnable();
}

void AnimationEx::Stop() {
  for (auto& s : AllStates) s->Enable = false;
  RefreshAllStateEnable();
}

void AnimationEx::Stop(const std::string& name) {
  AnimationStateEx* s = (*this)[name];
  if (!s) return;
  // Read before `Enable` is cleared. A state that was not writing owns nothing to hand on, so
  // stopping it needs no refresh.
  const bool wasWriting = s->Enable && s->NeedUpdate;
  s->Enable = false;
  if (wasWriting) RefreshAllStateEnable();
}

bool AnimationEx::IsPlaying(const std::string& name) const {
  const AnimationStateEx* s = (*this)[name];
  return s && s->Enable && s->NeedUpdate;
}

const std::string& AnimationEx::BoneControllState(const std::string& bone) const {
  auto it = boneIndex_.find(bone);
  return it == boneIndex_.end() ? kNoState : boneOwner_[static_cast<std::size_t>(it->second)];
}

// Leaves `weight` untouched when it returns false.
bool AnimationEx::BoneEndCrossFade(const std::string& bone, float& weight) const {
  auto it = boneIndex_.find(bone);
  if (it == boneIndex_.end() || boneEndCrossFade_[static_cast<std::size_t>(it->second)] < 0) return false;
  weight = boneEndCrossFade_[static_cast<std::size_t>(it->second)];
  return true;
}

void AnimationEx::RefreshAllStateEnable() {
  const float now = engine::Time::time();
  ++ownerVersion_;
  ++refreshCount_;
  tempListState.clear();
  for (auto& s : AllStates)
    if (s->Enable) tempListState.push_back(s.get());
  // Higher layer first, then the one played last; equal pairs keep their order.
  auto before = [](const AnimationStateEx* a, const AnimationStateEx* b) {
    return a->layer > b->layer || (a->layer == b->layer && a->PlayId > b->PlayId);
  };
  for (std::size_t pass = 0; pass + 1 < tempListState.size(); ++pass)
    for (std::size_t i = 0; i + 1 < tempListState.size() - pass; ++i)
      if (before(tempListState[i + 1], tempListState[i])) std::swap(tempListState[i], tempListState[i + 1]);

  // Holds the bones not yet claimed; mixes take theirs out, and the first full-body state gets the
  // rest.
  tempListBone.clear();
  for (std::size_t i = 0; i < AllTrans.size(); ++i) tempListBone.push_back(static_cast<int32_t>(i));

  // States are visited from highest to lowest rank. Example: a full-body Once clip played over a
  // Loop clip on the same layer takes the bones, but the Loop clip stays enabled with `NeedUpdate`
  // false and its time runs on. When the Once clip ends, the refresh gives the Loop clip the bones
  // back with a 0.1 s fade. Had the upper clip been looping, the lower one would have been
  // disabled.
  bool fullMet = false;
  int32_t fullLayer = 0;
  bool fullLoops = false;
  for (AnimationStateEx* s : tempListState) {
    const bool loops = Loops(s->wrapMode);
    // A looping full-body state ends states on its layer and non-looping ones below it.
    if (fullMet && fullLoops && (!loops || s->layer >= fullLayer)) s->Enable = false;
    if (!fullMet) {
      // `NeedUpdate` still holds the result of the previous refresh here, so false marks a new
      // owner. Its fade restarts now, and `IsFirstFrame` keeps its time from advancing on the
      // first update.
      if (!s->NeedUpdate) {
        s->PlayStartTime = now;
        s->FadeLength = kOwnerFadeLength;
        s->IsFirstFrame = true;
      }
      if (s->IsMixBone) {
        auto it = AllTransDic.find(s->MixBoneName);
        engine::Transform* mixBone = it == AllTransDic.end() ? nullptr : it->second.get();
        // Runs backwards so that erasing an entry does not shift those still to be visited. An
        // unknown mix bone claims nothing.
        for (std::size_t j = tempListBone.size(); mixBone && j-- > 0;) {
          const auto bone = static_cast<std::size_t>(tempListBone[j]);
          engine::Transform* t = AllTrans[bone].get();
          if (!t || !t->IsChildOf(mixBone)) continue;
          boneOwner_[bone] = s->StateName;
          tempListBone.erase(tempListBone.begin() + static_cast<std::ptrdiff_t>(j));
        }
      } else {
        for (int32_t bone : tempListBone) boneOwner_[static_cast<std::size_t>(bone)] = s->StateName;
      }
    }
    // Must come before `fullMet` is set below, or the first full-body state would shut itself out
    // from writing.
    s->NeedUpdate = !fullMet;
    if (!s->IsMixBone && s->Enable) {
      fullMet = true;
      fullLayer = s->layer;
      fullLoops = loops;
    }
  }
}

void AnimationEx::LateUpdate() {
  const float now = engine::Time::time();
  const float dt = engine::Time::deltaTime();
  // With `UpdateFrame` 2 the counter runs 1, 2, 0 and bones are written at 2, one frame in three.
  // State times advance on the skipped frames too.
  if (UpdateFrame > 1) CurUpdateFrame = CurUpdateFrame + 1 > UpdateFrame ? 0 : CurUpdateFrame + 1;
  bool writeBones = UpdateFrame < 2 || CurUpdateFrame >= UpdateFrame;
  if (writeBones && cullingType == CullingType::BasedOnRenderers)
    writeBones = IsRenderUpdate && (!renderersVisible || renderersVisible());

  // Hand-back weights are set for all states first, because `WriteBones` reads them for whichever
  // state now owns the bone.
  for (std::size_t i = 0; i < AllStates.size(); ++i) EndMixStep(*AllStates[i], now, dt);
  // A state's update may refresh; the count is read again each step.
  for (std::size_t i = 0; i < AllStates.size(); ++i) UpdateState(*AllStates[i], now, dt, writeBones);
}

void AnimationEx::EndMixStep(AnimationStateEx& s, float now, float dt) {
  if (!s.IsEndCrossFade) return;
  // Past this check the divisor below is larger than `dt`, so the fraction stays under 1 and
  // cannot divide by zero.
  if (now - s.EndTime >= kEndMixLength) {
    s.IsEndCrossFade = false;
    std::fill(boneEndCrossFade_.begin(), boneEndCrossFade_.end(), -1.0f);
    return;
  }
  // Moves the remaining fraction each frame, so the hand-back completes at EndTime + 0.1.
  const float w = dt / (s.EndTime + kEndMixLength - (now - dt));
  for (const std::string& name : s.MixTrans)
    if (auto it = boneIndex_.find(name); it != boneIndex_.end())
      boneEndCrossFade_[static_cast<std::size_t>(it->second)] = w;
}

void AnimationEx::UpdateState(AnimationStateEx& s, float now, float dt, bool writeBones) {
  if (!s.Enable) return;
  const AnimationClipEx* clip = s.Clip.get();
  if (!clip) return;
  if (!s.IsFirstFrame) s.time += dt * s.speed;
  s.IsFirstFrame = false;

  bool ended = false;
  const float length = clip->Length;
  // Only times past the end are handled. For a Loop clip of length 2, time 4.5 becomes 4.5 - 2 * 2
  // = 0.5.
  if (s.time > length) {
    switch (s.wrapMode) {
      case engine::WrapMode::ClampForever:
        s.time = length;
        break;
      case engine::WrapMode::Loop: {
        // A zero-length clip keeps time 0 instead of dividing by its length.
        float wrapped = length > 0 ? s.time - std::floor(s.time / length) * length : 0.0f;
        if (!(wrapped >= 0)) wrapped = 0;
        s.time = wrapped > length ? length : wrapped;
        break;
      }
      case engine::WrapMode::Once:
        s.time = length;
        s.Enable = false;
        // The refresh waits until after the write step, so the owners do not change in the middle
        // of this state's update.
        ended = true;
        break;
      default:
        break;
    }
  }

  if (s.NeedUpdate && writeBones) {
    if (s.FadeLength > 0) {
      // Example with a 0.1 s fade and 0.02 s frames: 0.02 s after the start the weight is 0.02 /
      // 0.1 = 0.2, one frame later 0.02 / 0.08 = 0.25. The weight grows because it is a share of
      // the distance still left.
      if (now - s.PlayStartTime >= s.FadeLength) {
        s.weight = 1;
        s.FadeLength = 0;
      } else {
        // The remaining fraction each frame: the blend completes at PlayStartTime + FadeLength.
        s.weight = dt / (s.PlayStartTime + s.FadeLength - (now - dt));
      }
    }
    WriteBones(s, IsBoneMask && IsBoneMaskActive);
  }
  if (ended) RefreshAllStateEnable();
}

// Maps each player bone index to the clip's own bone index, with -1 for bones the clip lacks.
void AnimationEx::MapStateBones(AnimationStateEx& s) {
  s.boneMapId_ = InitBoneId;
  s.playerToClip_.assign(AllTransName.size(), -1);
  for (std::size_t i = 0; i < AllTransName.size(); ++i)
    if (auto it = s.BoneIndexDIc.find(AllTransName[i]); it != s.BoneIndexDIc.end()) s.playerToClip_[i] = it->second;
}

void AnimationEx::RefreshMaskCache() {
  maskVersion_ = boneMaskVersion_;
  maskBoneId_ = InitBoneId;
  boneMasked_.assign(AllTransName.size(), 0);
  // Only the presence of a name counts, not the bool stored with it.
  for (std::size_t i = 0; i < AllTransName.size(); ++i) boneMasked_[i] = BoneMask.count(AllTransName[i]) ? 1 : 0;
}

void AnimationEx::WriteBones(AnimationStateEx& s, bool masked) {
  // Has to run before the owned bones are listed, since that list reads `playerToClip_`.
  if (s.boneMapId_ != InitBoneId) MapStateBones(s);
  if (masked && (maskVersion_ != boneMaskVersion_ || maskBoneId_ != InitBoneId)) RefreshMaskCache();
  const AnimationClipEx* clip = s.Clip.get();
  if (!clip) return;
  if (s.ownedVersion_ != ownerVersion_ || s.ownedMapId_ != s.boneMapId_) {
    // Ownership changed since this state last wrote: list its bones again, once.
    s.ownedBones_.clear();
    for (std::size_t i = 0; i < AllTrans.size(); ++i)
      if (boneOwner_[i] == s.StateName && s.playerToClip_[i] >= 0)
        s.ownedBones_.emplace_back(static_cast<uint32_t>(i), s.playerToClip_[i]);
    s.ownedVersion_ = ownerVersion_;
    s.ownedMapId_ = s.boneMapId_;
  }
  BoneSample sample;
  for (const auto& [i, g] : s.ownedBones_) {
    if (masked && boneMasked_[i]) continue;
    engine::Transform* bone = AllTrans[i].get();
    if (!bone) continue;  // destroyed after the bone map was built
    if (!s.SampleFrom(*clip, g, s.time, sample)) continue;
    // A bone being handed back by an ended mix uses that weight in place of the state's own, so it
    // blends even when the state is at full weight.
    const float w = boneEndCrossFade_[i] >= 0 ? boneEndCrossFade_[i] : s.weight;
    UpdateBone(*bone, sample, w);
  }
}

// A channel missing from the sample keeps the bone's current value. Scale is a single number
// applied to all three axes.
void AnimationEx::UpdateBone(engine::Transform& bone, const BoneSample& sample, float weight) {
  using engine::Vector3;
  // Only bones the clip flags blend; the others switch to the new pose at once.
  const bool blend = weight < 1 && sample.isCrossFade;
  if (sample.hasPosition)
    bone.set_localPosition(blend ? Vector3::Lerp(bone.localPosition(), sample.position, weight) : sample.position);
  if (sample.hasRotation)
    bone.set_localRotation(blend ? engine::Quaternion::Slerp(bone.localRotation(), sample.rotation, weight)
                                 : sample.rotation);
  if (sample.hasScale) {
    const Vector3 s(sample.scale, sample.scale, sample.scale);
    bone.set_localScale(blend ? Vector3::Lerp(bone.localScale(), s, weight) : s);
  }
}
