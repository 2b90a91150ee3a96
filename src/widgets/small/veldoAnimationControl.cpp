/*
 * Plays skeletal animations and reports their ends to Lua, along two separate paths. The sequence
 * path runs from Start through PlayEntry and OnAniEnd, with curAniState as both list index and
 * track number. The other runs from Play to OnPlayEnd, with playedTracks_ holding the awaited
 * tracks. Both listen to the same End event of the skeleton's state, so each handler filters by
 * track.
 */
#include "widgets/small/veldoAnimationControl.h"

#include <algorithm>

#include "core/LuaClient.h"
#include "engine/core/Delegate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/skel2d/SkeletonAnimation.h"

namespace {
constexpr std::string_view kEndFunction = "OnVeldoAnimEnd";

using EndHandler = engine::Delegate<void(engine::TrackEntry*)>;
}  // namespace

void veldoAnimationControl::Start() {
  veldoAni = gameObject()->GetComponent<engine::SkeletonAnimation>();
  PlayEntry();
}

void veldoAnimationControl::OnDestroy() {
  // The handlers are bound to this object, so they must not stay on a skeleton that may outlive
  // it.
  Unsubscribe(&veldoAnimationControl::OnAniEnd);
  Unsubscribe(&veldoAnimationControl::OnPlayEnd);
}

void veldoAnimationControl::Unsubscribe(void (veldoAnimationControl::*handler)(engine::TrackEntry*)) {
  if (engine::SkeletonAnimation* skeleton = veldoAni.get()) skeleton->state().End -= EndHandler::Member(this, handler);
}

void veldoAnimationControl::PlayEntry() {
  engine::SkeletonAnimation* skeleton = veldoAni.get();
  const int k = curAniState;
  // Running past the last entry, or meeting an empty one, stops the sequence quietly.
  if (!skeleton || k < 0 || k >= static_cast<int>(animList.size()) || !animList[static_cast<std::size_t>(k)]) return;
  const animConfig& entry = *animList[static_cast<std::size_t>(k)];
  skeleton->state().SetAnimation(k, entry.aniName, entry.loop);
  // A looping entry gets no handler, so the sequence rests there. sequenceWaits_ keeps the handler
  // from being added twice, which would report one end twice.
  if (!entry.loop && !sequenceWaits_) {
    skeleton->state().End += EndHandler::Member(this, &veldoAnimationControl::OnAniEnd);
    sequenceWaits_ = true;
  }
}

void veldoAnimationControl::OnAniEnd(engine::TrackEntry* entry) {
  // Only the end of the sequence's own track moves it on.
  if (!entry || entry->trackIndex != curAniState) return;
  // Copied before the Lua call, which may start other animations and so affect the entry.
  const std::string ended = entry->animationName;
  if (LuaClient* host = LuaClient::Instance.get()) host->CallFunction(kEndFunction, gameObject()->name(), ended);
  ++curAniState;
  // Unsubscribing and clearing the flag come before PlayEntry, which subscribes again only if the
  // next entry does not loop. With a non-looping entry 0 and a looping entry 1, the end of 0
  // starts 1 on track 1 and nothing is awaited after that.
  Unsubscribe(&veldoAnimationControl::OnAniEnd);
  sequenceWaits_ = false;
  PlayEntry();
}

void veldoAnimationControl::Play(int id, const std::string& name, bool bLoop) {
  engine::SkeletonAnimation* skeleton = veldoAni.get();
  if (!skeleton || !skeleton->state().SetAnimation(id, name, bLoop) || bLoop) return;
  // One subscription serves every awaited track, so it is added only when the list was empty;
  // OnPlayEnd removes it when the list empties again.
  if (playedTracks_.empty()) skeleton->state().End += EndHandler::Member(this, &veldoAnimationControl::OnPlayEnd);
  if (std::find(playedTracks_.begin(), playedTracks_.end(), id) == playedTracks_.end()) playedTracks_.push_back(id);
}

void veldoAnimationControl::OnPlayEnd(engine::TrackEntry* entry) {
  if (!entry || std::find(playedTracks_.begin(), playedTracks_.end(), entry->trackIndex) == playedTracks_.end()) return;
  // Kept as a number because the entry is not read again after the Lua call.
  const int track = entry->trackIndex;
  if (LuaClient* host = LuaClient::Instance.get()) host->CallFunction(kEndFunction, gameObject()->name(), track);
  engine::SkeletonAnimation* skeleton = veldoAni.get();
  const engine::TrackEntry* now = skeleton ? skeleton->state().GetCurrent(track) : nullptr;
  if (now && now->loop) return;
  std::erase(playedTracks_, track);
  if (playedTracks_.empty()) Unsubscribe(&veldoAnimationControl::OnPlayEnd);
}

void ReflectveldoAnimationControl() {
  engine::Reflect<animConfig>()
      .Constructor<>()
      .Field("aniName", &animConfig::aniName)
      .Field("loop", &animConfig::loop);
  using T = veldoAnimationControl;
  engine::Reflect<T>()
      .Field("veldoAni", &T::veldoAni)
      .Field("animList", &T::animList)
      .Method("Play", &T::Play);
}
