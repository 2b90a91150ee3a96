// The play, bone and sound operations of the model base.
#include <algorithm>
#include <cmath>

#include "animation/AnimationClipEx.h"
#include "animation/AnimationEx.h"
#include "animation/AnimationStateEx.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/text/StringUtil.h"
#include "engine/core/Time.h"
#include "roles/BaseObject.h"
#include "roles/BaseObjectTab.h"
#include "roles/RoleModelConfig.h"
#include "roles/ModelObject.h"
#include "roles/RolesPending.h"
#include "roles/RolesPorts.h"

using engine::Transform;
using LoadRequestType = IRoleResources::LoadRequestType;

namespace {

// Runs a model's clips, bone lookups and sounds, fetching clips that did not come with the model
// on first use. A play request goes through PlanClip, which drops it, plays it, loads the clip or
// keeps the request until the model is in; LoadAnim carries that out and its callback ends in
// PlayAnimWithoutLoad. Much of the work is passed on to the parts in AllAnimationMeshRender once
// IsLoading is Finish. Asynchronous replies hold a Ref to the model and the LoadCount of the
// request, and a resource that arrives for a vanished or since reloaded model is not used.
bool Contains(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace

// --- Bones -----------------------------------------------------------------------------------

AnimationEx* BaseObject::AnimationPlayer() const {
  // While a cloned skeleton exists, its player stands in for the model's own, so queries and play
  // calls act on the clone. Either can be null, which is why callers test the result.
  return CloneBoneTransform ? CloneAnimationPlayer.get() : CurAnimationPlayer.get();
}

// A missing or dead entry falls back to the bone root, then to the model root, so a non-null
// result does not prove that the named bone exists.
Transform* BaseObject::FindBone(const std::string& name) const {
  if (auto it = boneDic.find(name); it != boneDic.end() && it->second) return it->second.get();
  return BoneRootTransform ? BoneRootTransform.get() : RootTransform.get();
}

// With a cloned skeleton the hierarchy is searched directly, since boneDic is built from
// RootTransform. On that path an unknown name gives null, not the root fallback of FindBone.
Transform* BaseObject::FindBoneWithLoading(const std::string& name) const {
  if (CloneBoneTransform) return FindTrans(name, CloneBoneTransform.get());
  return FindBone(name);
}

// Depth-first with the parent before its children, so the first match in that order wins when
// names repeat. Inactive objects are searched too, unlike in RegisterBones.
Transform* BaseObject::FindTrans(const std::string& name, Transform* trans) {
  if (!trans) return nullptr;
  if (trans->gameObject()->name() == name) return trans;
  for (Transform* child : trans->children())
    if (Transform* found = FindTrans(name, child)) return found;
  return nullptr;
}

// Rebuilds the map from scratch; names from an earlier skeleton do not survive.
void BaseObject::SaveBoneDic() {
  boneDic.clear();
  SaveBoneDic(RootTransform.get());
}

void BaseObject::SaveBoneDic(Transform* trans) {
  if (!trans) return;
  // The starting transform is entered even when it is inactive; RegisterBones would skip it.
  boneDic[trans->gameObject()->name()] = trans;
  RegisterBones(trans);
}

// An inactive object ends the walk for its whole subtree. When two bones share a name the one
// visited last stays in the map, whereas FindTrans returns the first.
void BaseObject::RegisterBones(Transform* trans) {
  if (!trans->gameObject()->activeInHierarchy()) return;
  boneDic[trans->gameObject()->name()] = trans;
  for (Transform* child : trans->children()) RegisterBones(child);
}

// --- Queries ---------------------------------------------------------------------------------

bool BaseObject::HasAnim(const std::string& name) const {
  // True only for a clip already added to the player; a clip that can still be loaded on demand
  // counts as absent.
  AnimationEx* p = AnimationPlayer();
  return p && p->Item(name);
}

bool BaseObject::IsPlaying(const std::string& name) const {
  AnimationEx* p = AnimationPlayer();
  return p && p->Item(name) && p->IsPlaying(name);
}

// Gives 0 for an unknown clip as well as for one at its start; HasAnim tells the two apart. Length
// and speed below use the same fallback.
float BaseObject::GetAnimTime(const std::string& name) const {
  AnimationEx* p = AnimationPlayer();
  auto s = p ? p->Item(name) : nullptr;
  return s ? s->time : 0;
}

float BaseObject::GetAnimLength(const std::string& name) const {
  AnimationEx* p = AnimationPlayer();
  auto s = p ? p->Item(name) : nullptr;
  return s ? s->length : 0;
}

float BaseObject::GetAnimSpeed(const std::string& name) const {
  AnimationEx* p = AnimationPlayer();
  auto s = p ? p->Item(name) : nullptr;
  return s ? s->speed : 0;
}

// --- Playing ---------------------------------------------------------------------------------

void BaseObject::PlayAnim(const std::string& name, float speed, int32_t layer, engine::WrapMode wrapmode, bool cross,
                          float fcrossTime) {
  // Only a load that keeps its callback gets one built (a role's move plays its clip every frame).
  switch (PlanClip(name, layer)) {
    case ClipPlan::Drop:
      return;
    case ClipPlan::PlayNow:
      PlayAnimWithoutLoad(name, speed, layer, wrapmode, cross, fcrossTime);
      return;
    case ClipPlan::Load:
    case ClipPlan::Wait:
      break;
  }
  // The clip may arrive after the model is gone, so the callback keeps a Ref and tests it instead
  // of capturing a bare pointer.
  engine::Ref<BaseObject> self(this);
  LoadAnim(name, layer, [self, name, speed, layer, wrapmode, cross, fcrossTime] {
    if (BaseObject* b = self.get()) b->PlayAnimWithoutLoad(name, speed, layer, wrapmode, cross, fcrossTime);
  });
}

// Returns true only when the clip is started on this model's own player. False covers a missing
// clip, a clip that is already current and a start cancelled by StopAnim.
bool BaseObject::PlayAnimWithoutLoad(const std::string& name, float speed, int32_t layer, engine::WrapMode wrapmode,
                                     bool cross, float fcrossTime) {
  // Parts are told before the model looks up its own state, so a part can play a clip that the
  // main skeleton lacks.
  if (IsLoading == LoadingType::Finish)
    for (const auto& part : AllAnimationMeshRender) part->PlayAnim(name, speed, layer, wrapmode, cross, fcrossTime);
  AnimationEx* player = AnimationPlayer();
  std::shared_ptr<AnimationStateEx> state = player ? player->Item(name) : nullptr;
  if (!state) return false;
  // Repeating the current clip only updates its speed, so a caller may ask every frame without
  // restarting it. Both tests are needed: a clip still fading out is playing but no longer
  // current, and asking for it again restarts it.
  if (player->IsPlaying(name) && CurAnimName == name) {
    state->speed = speed;
    return false;
  }
  // StopAnim left this name because the clip was stopped while still loading. The mark swallows
  // one start and is then cleared, so the next request plays normally.
  if (StopLoadingAnim == name) {
    StopLoadingAnim.clear();
    return false;
  }
  // Only clips loaded on demand have an entry here; starting one puts its end time back to -1, the
  // value it got when it was added.
  if (auto it = unLoadAnimationEndTime.find(name); it != unLoadAnimationEndTime.end()) it->second = -1;
  // A standing-layer clip with an entry in MoveSoundTime is remembered with its length as the
  // current move clip. Other clips leave the previous move clip in place.
  if (layer == static_cast<int32_t>(RoleObjectAnimationLayer::Stand) && RoleTab && RoleTab->MoveSoundTime.count(name)) {
    MoveAnimName = name;
    MoveAnimLength = GetAnimLength(name);
  }
  CurAnimName = name;
  // The state outlives a single play, so time, speed, wrap mode and layer are all set anew before
  // the start; otherwise the values of the last play would carry over.
  state->time = 0;
  state->speed = speed;
  state->wrapMode = wrapmode;
  state->layer = layer;
  if (cross)
    player->CrossFade(name, fcrossTime);
  else
    player->Play(name);
  return true;
}

// Never triggers a load: a clip that is not in the player yet is simply not shown.
void BaseObject::PlayAnimShow(const std::string& name, float speed, bool loop) {
  PlayAnimWithoutLoad(name, speed, static_cast<int32_t>(RoleObjectAnimationLayer::Anim),
                      loop ? engine::WrapMode::Loop : engine::WrapMode::Once, true, 0.2f);
}

void BaseObject::PlayDefaultAnim() {
  // The stand layer is not one that PlanClip keeps, so before the model is ready this request is
  // dropped, not queued. The fade time has no effect because cross is false.
  if (AnimationPlayer())
    PlayAnim("normalstand", 1, static_cast<int32_t>(RoleObjectAnimationLayer::Stand), engine::WrapMode::Loop, false,
             0.2f);
}

// Finds the path of a clip that did not come with the model, matching names, flags and paths by
// index. With names {a, b} and flags {true, false}, "b" gives paths[1], while "a" gives an empty
// string because its flag is set. Empty also stands for an unknown name, a missing list or a path
// list that is too short.
std::string BaseObject::OnDemandClipPath(const std::string& name) const {
  if (!RoleTab || !RoleTab->AnimNameList || !RoleTab->AnimResPathList || !needLoadAnimation) return {};
  const auto& names = *RoleTab->AnimNameList;
  const auto& paths = *RoleTab->AnimResPathList;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name && i < needLoadAnimation->size() && !(*needLoadAnimation)[i])
      return i < paths.size() ? paths[i] : std::string();
  return {};
}

// Decides without changing anything, so PlayAnim can ask first and LoadAnim can ask again and get
// the same answer.
BaseObject::ClipPlan BaseObject::PlanClip(const std::string& name, int32_t layer) const {
  // A clip already on its way is dropped here, which stops a request repeated every frame from
  // starting a second load.
  if (Destroyed() || !RoleTab || Contains(unLoadAnimationLoading, name)) return ClipPlan::Drop;
  AnimationEx* player = AnimationPlayer();
  // The flags must cover every clip name before a clip missing from the player may be taken as one
  // to load on demand.
  const bool covered = needLoadAnimation && RoleTab->AnimNameList &&
                       needLoadAnimation->size() >= RoleTab->AnimNameList->size();
  if (player && IsLoading == LoadingType::Finish && covered) return player->Item(name) ? ClipPlan::PlayNow : ClipPlan::Load;
  // Only action and death clips are worth keeping until the model is ready; others, such as stand
  // clips, are dropped.
  const bool kept = layer == static_cast<int32_t>(RoleObjectAnimationLayer::Anim) ||
                    layer == static_cast<int32_t>(RoleObjectAnimationLayer::Dead);
  return kept ? ClipPlan::Wait : ClipPlan::Drop;
}

// The callback runs at once for a clip that is present, after the clip is added for a load, and
// not at all when the request is dropped, has no path or fails to load.
void BaseObject::LoadAnim(const std::string& name, int32_t layer, Callback callback) {
  const ClipPlan plan = PlanClip(name, layer);
  if (plan == ClipPlan::Drop) return;
  if (plan == ClipPlan::PlayNow) {
    if (callback) callback();
    return;
  }
  if (plan == ClipPlan::Load) {
    LoadingAnim = name;
    const std::string path = OnDemandClipPath(name);
    if (path.empty()) return;
    // Entered before the request goes out, so that PlanClip already sees the clip as pending and
    // the reply finds the name to remove.
    unLoadAnimationLoading.push_back(name);
    // The reply compares this with LoadCount at that time; a difference means the model was loaded
    // anew and the clip belongs to the earlier load.
    const int32_t ticket = LoadCount;
    engine::Ref<BaseObject> self(this);
    RolesPorts::RoleRes().LoadRoleRes(
        RoleId(), path, IsLoadNow, IsCountLimitResObj, IsMainPlayerLoad, LoadSortDistance, false, LoadRequestType::ExAnim,
        engine::Variant(), AsyncLoadCallBack([self, name, path, ticket, callback](engine::Variant, engine::Object* res) {
          BaseObject* b = self.get();
          // Even with the model gone, the loaded resource must be given back; the captured path
          // makes that possible without it.
          if (!b) {
            RolesPorts::RoleRes().ReleaseRes(path, 1);
            return;
          }
          // The name leaves the pending list before the result is judged. If it stayed after a
          // failed load, PlanClip would drop every later request for this clip.
          auto& loading = b->unLoadAnimationLoading;
          if (auto it = std::find(loading.begin(), loading.end(), name); it != loading.end()) loading.erase(it);
          if (b->LoadingAnim == name) b->LoadingAnim.clear();
          auto* clip = res ? res->As<AnimationClipEx>() : nullptr;
          if (!clip || b->IsLoading != LoadingType::Finish || ticket != b->LoadCount || b->Destroyed() ||
              !b->CurAnimationPlayer) {
            RolesPorts::RoleRes().ReleaseRes(path, 1);
            return;
          }
          // The path is kept under the clip name, so the reference taken by this load can still be
          // traced to its resource.
          b->unLoadAnimations[name] = path;
          b->unLoadAnimationEndTime[name] = -1;
          b->CurAnimationPlayer->AddClip(clip, name);
          // Runs last because PlayAnimWithoutLoad looks the clip up in the player and would find
          // nothing before AddClip.
          if (callback) callback();
        }));
    return;
  }
  // Wait: the model is still loading; the latest animation or death clip plays once it is in.
  LoadingRoleAnim = name;
  // There is one waiting slot, so a newer request replaces both the name and the callback of an
  // older one.
  LoadingAnimCallback = std::move(callback);
}

// Fetches a clip as part of finishing the model, so unlike LoadAnim it works before IsLoading is
// Finish and does not enter the clip in the pending list.
void BaseObject::LoadAnimRes(const std::string& name, Callback callback) {
  if (!RoleTab || !RoleTab->AnimNameList || !needLoadAnimation ||
      needLoadAnimation->size() < RoleTab->AnimNameList->size())
    return;
  const std::string path = OnDemandClipPath(name);
  // No path means there is nothing to fetch, so the caller continues at once.
  if (path.empty()) {
    callback();
    return;
  }
  const int32_t ticket = LoadCount;
  engine::Ref<BaseObject> self(this);
  RolesPorts::RoleRes().LoadRoleRes(
      RoleId(), path, IsLoadNow, IsCountLimitResObj, IsMainPlayerLoad, LoadSortDistance, false, LoadRequestType::ExAnim,
      engine::Variant(), AsyncLoadCallBack([self, name, path, ticket, callback](engine::Variant, engine::Object* res) {
        BaseObject* b = self.get();
        auto* clip = res ? res->As<AnimationClipEx>() : nullptr;
        // Any state but None is accepted, because the model is normally still loading when this
        // reply arrives; asking for Finish would reject it.
        const bool current = b && !b->Destroyed() && b->CurAnimationPlayer && b->IsLoading != LoadingType::None &&
                             ticket == b->LoadCount;
        if (!clip || !current) {
          RolesPorts::RoleRes().ReleaseRes(path, 1);
          // The clip cannot arrive: finish the model without it rather than keep it hidden.
          if (current) {
            b->OnLoadFinish();
            b->LoadingRoleAnim.clear();
          }
          return;
        }
        b->unLoadAnimations[name] = path;
        b->unLoadAnimationEndTime[name] = -1;
        b->CurAnimationPlayer->AddClip(clip, name);
        callback();
      }));
}

// --- Changing and stopping -------------------------------------------------------------------

void BaseObject::SetAnimTime(const std::string& name, float time) {
  AnimationEx* player = AnimationPlayer();
  // NaN and infinite times are kept out of the animation state.
  if (player && std::isfinite(time))
    if (auto s = player->Item(name)) s->time = time;
  if (IsLoading == LoadingType::Finish)
    for (const auto& part : AllAnimationMeshRender) part->SetAnimTime(name, time);
}

void BaseObject::SetAnimSpeed(const std::string& name, float speed) {
  AnimationEx* player = AnimationPlayer();
  if (!player) return;
  if (auto s = player->Item(name)) s->speed = speed;
  if (IsLoading == LoadingType::Finish)
    for (const auto& part : AllAnimationMeshRender) part->SetAnimSpeed(name, speed);
}

// Clearing CurAnimName lets the same clip start from its beginning on the next request. If the
// clip is still loading, its name is marked so that PlayAnimWithoutLoad skips the start once it
// arrives.
void BaseObject::StopAnim(const std::string& name, bool stopsub) {
  AnimationEx* player = AnimationPlayer();
  if (!player) return;
  player->Stop(name);
  if (name == CurAnimName) CurAnimName.clear();
  if (!LoadingAnim.empty() && name == LoadingAnim) StopLoadingAnim = LoadingAnim;
  if (stopsub && IsLoading == LoadingType::Finish)
    for (const auto& part : AllAnimationMeshRender) part->StopAnim(name);
}

// Sets no StopLoadingAnim mark, so a clip still being loaded plays when it arrives.
void BaseObject::StopAllAnim() {
  AnimationEx* player = AnimationPlayer();
  if (!player) return;
  player->Stop();
  CurAnimName.clear();
  if (IsLoading == LoadingType::Finish)
    for (const auto& part : AllAnimationMeshRender) part->StopAllAnim();
}

void BaseObject::Pause(bool pause) {
  // Pauses nest: after two Pause(true) calls, one Pause(false) leaves the count at 1 and the
  // player disabled; the second brings it to 0 and enables it.
  PauseCount += pause ? 1 : -1;
  if (AnimationEx* player = AnimationPlayer()) player->set_enabled(PauseCount == 0);
  if (IsLoading == LoadingType::Finish)
    for (const auto& part : AllAnimationMeshRender) part->Pause(PauseCount > 0);
}

// Ends the pause however deeply it was nested, and reaches the parts even while the model is
// loading.
void BaseObject::DePause() {
  PauseCount = 0;
  if (AnimationEx* player = AnimationPlayer()) player->set_enabled(true);
  for (const auto& part : AllAnimationMeshRender) part->DePause();
}

void BaseObject::AddAnimTrans(const std::string& name, Transform* trans) {
  AnimationEx* player = AnimationPlayer();
  auto state = player ? player->Item(name) : nullptr;
  // The model root is refused, since mixing from there would take in the whole skeleton and limit
  // nothing.
  if (!state || !trans || trans == RootTransform.get()) return;
  state->AddMixingTransform(trans->gameObject()->name());
  AddMixAnimName = name;
}

void BaseObject::RemoveAnimTrans(const std::string& name, Transform* trans) {
  AnimationEx* player = AnimationPlayer();
  auto state = player ? player->Item(name) : nullptr;
  // Acts only for the clip last given to AddAnimTrans. The transform serves as a check alone; the
  // removal itself names no bone.
  if (AddMixAnimName == name && state && trans && trans != RootTransform.get()) state->RemoveMixingTransform();
  AddMixAnimName.clear();
}

// --- Sounds ----------------------------------------------------------------------------------

void BaseObject::PlayAudio(const std::string& name, bool loop) {
  auto it = AudioClips.find(name);
  if (it == AudioClips.end() || !it->second) return;
  engine::AudioClip* clip = it->second.get();
  const float volume = RolesPorts::Sound().SFXVolume();
  if (loop) {
    engine::AudioSource* source = AudioPlayerLoop.get();
    // A loop already playing this clip is left running, so repeated calls do not restart it; its
    // volume is then not refreshed either.
    if (!source || (source->isPlaying() && source->clip() == clip)) return;
    source->volume = volume;
    source->set_clip(clip);
    source->loop = true;
    source->Play();
    return;
  }
  // The single source is shared by all one-shot names, so a new sound cuts off the previous one,
  // even when it is the same clip.
  if (engine::AudioSource* source = AudioPlayerOneShot.get()) {
    source->Stop();
    source->volume = volume;
    source->loop = false;
    source->set_clip(clip);
    source->Play();
  }
}

// Stops the loop source only while it plays this very clip, so a late stop for an old name does
// not silence a newer loop. One-shot sounds run on.
void BaseObject::StopAudio(const std::string& name) {
  auto it = AudioClips.find(name);
  engine::AudioSource* source = AudioPlayerLoop.get();
  if (it != AudioClips.end() && source && source->isPlaying() && source->clip() == it->second.get()) source->Stop();
}

void BaseObject::StopAudio() {
  if (engine::AudioSource* source = AudioPlayerLoop.get(); source && source->isPlaying()) source->Stop();
}

void BaseObject::PlayAlwaysAudio() {
  auto it = AudioClips.find("always");
  if (it == AudioClips.end() || !it->second) return;
  // The holder object is made on first use and reused afterwards; its local transform is reset so
  // that the sound sits at the model root.
  if (!AlwaysAudioPlayer) {
    engine::GameObject* holder = engine::GameObject::Create("audio_always");
    Transform* t = holder->transform();
    t->SetParent(RootTransform.get(), false);
    t->set_localPosition(engine::Vector3(0, 0, 0));
    t->set_localScale(engine::Vector3(1, 1, 1));
    t->set_localRotation(engine::Quaternion::identity());
    engine::AudioSource* s = holder->AddComponent<engine::AudioSource>();
    s->playOnAwake = false;
    AlwaysAudioPlayer = s;
  }
  engine::AudioSource* source = AlwaysAudioPlayer.get();
  // Defaults go first so that the spatial blend, volume and loop set below are the values that
  // hold.
  RolesPorts::Sound().SetSoundDefaultParam(*source);
  source->spatialBlend = 1;
  source->volume = RolesPorts::Sound().SFXVolume();
  source->set_clip(it->second.get());
  source->loop = true;
  source->Play();
}

// Plays a sound by path, outside AudioClips. PlayOneShot lays it over whatever the source is
// playing, where PlayAudio would cut that off.
void BaseObject::PlayAudioOnShotLoad(const std::string& path) {
  if (!AudioPlayerOneShot) return;
  const int32_t ticket = LoadCount;
  engine::Ref<BaseObject> self(this);
  RolesPorts::RoleRes().LoadRoleRes(
      RoleId(), path, true, IsCountLimitResObj, IsMainPlayerLoad, LoadSortDistance, false, LoadRequestType::ActionRes,
      engine::Variant(), AsyncLoadCallBack([self, path, ticket](engine::Variant, engine::Object* res) {
        BaseObject* b = self.get();
        auto* clip = res ? res->As<engine::AudioClip>() : nullptr;
        if (!clip || !b || b->Destroyed() || b->IsLoading != LoadingType::Finish || ticket != b->LoadCount ||
            !b->AudioPlayerOneShot) {
          RolesPorts::RoleRes().ReleaseRes(path, 1);
          return;
        }
        engine::AudioSource* source = b->AudioPlayerOneShot.get();
        source->volume = RolesPorts::Sound().SFXVolume();
        source->PlayOneShot(clip);
        // The clip must stay loaded while it is heard, so its path is listed with a time one
        // second past its end: started at 10 with a length of 2.5, it gets 13.5.
        b->unloadAudios.emplace_back(path, engine::Time::time() + clip->length() + 1);
      }));
}

// --- Action resources ------------------------------------------------------------------------

int32_t BaseObject::LoadActionRes(const std::string& path, engine::Variant obj,
                                  engine::Delegate<void(engine::Variant, engine::Object*)> callback) {
  // -1 tells the caller that nothing was requested and nothing counted, so no release is due.
  if (Destroyed() || IsLoading == LoadingType::None) return -1;
  // Lower case makes spellings such as "Fx/A" and "fx/a" share one count; ReleaseActionRes forms
  // its key in the same way.
  const std::string key = engine::ToLowerInvariant(path);
  ++LoadedActionRes[key];
  const int32_t ticket = LoadCount;
  engine::Ref<BaseObject> self(this);
  RolesPorts::RoleRes().LoadRoleRes(
      RoleId(), key, true, IsCountLimitResObj, IsMainPlayerLoad, LoadSortDistance, true, LoadRequestType::ActionRes,
      std::move(obj), AsyncLoadCallBack([self, ticket, callback](engine::Variant context, engine::Object* res) {
        BaseObject* b = self.get();
        // The callback is skipped when the model is gone, not finished or loaded anew, so callers
        // must not count on it running.
        if (b && !b->Destroyed() && b->IsLoading == LoadingType::Finish && ticket == b->LoadCount && callback)
          callback(std::move(context), res);
      }));
  return LoadCount;
}

// Pairs with one successful LoadActionRes for the same path. After two loads the first release
// takes the count from 2 to 1, the second removes the entry, and each gives back one reference.
void BaseObject::ReleaseActionRes(const std::string& path) {
  if (Destroyed() || IsLoading == LoadingType::None) return;
  const std::string key = engine::ToLowerInvariant(path);
  if (--LoadedActionRes[key] == 0) LoadedActionRes.erase(key);
  RolesPorts::RoleRes().ReleaseRes(key, 1);
}
