/*
 * Turns skeleton text into a table of animation durations and plays those animations on numbered
 * tracks. MakeEntry checks a request and copies its duration, SetAnimation or AddAnimation puts
 * the entry on a track, and Update advances the tracks and raises the events. The state reads the
 * skeleton through a pointer to the component's own reference, so assigning another skeleton
 * affects later requests while entries already playing keep their durations.
 */
#include "engine/skel2d/SkeletonAnimation.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include <nlohmann/json.hpp>

#include "engine/assets/AssetLoaders.h"
#include "engine/assets/AssetTypes.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"

namespace engine {

namespace {
// A track index past this is a mistake, not a skeleton.
constexpr int kMaxTracks = 64;
}  // namespace

const float* SkeletonData::FindDuration(std::string_view animation) const {
  auto it = durations.find(animation);
  return it == durations.end() ? nullptr : &it->second;
}

SkeletonData* ParseSkeletonData(std::string_view text, std::string& error) {
  // With exceptions turned off, malformed text yields a discarded value, which is not an object
  // and so takes the same error path as a wrong shape.
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (!doc.is_object() || !doc.contains("animations") || !doc["animations"].is_object()) {
    error = "a skeleton is an object with an \"animations\" object";
    return nullptr;
  }
  std::map<std::string, float, std::less<>> durations;
  for (const auto& [name, seconds] : doc["animations"].items()) {
    // is_number() has to come first, because get<double>() throws on a value of another type.
    if (!seconds.is_number() || !std::isfinite(seconds.get<double>()) || seconds.get<double>() < 0) {
      error = "animation \"" + name + "\" has no duration of zero or more seconds";
      return nullptr;
    }
    durations[name] = seconds.get<float>();
  }
  // The object is made only after every duration has passed, so a rejected text leaves no
  // half-filled skeleton behind.
  auto* data = Object::New<SkeletonData>();
  data->durations = std::move(durations);
  return data;
}

std::shared_ptr<TrackEntry> SkeletonAnimationState::MakeEntry(int track, const std::string& animation,
                                                              bool loop) const {
  const SkeletonData* data = data_ ? data_->get() : nullptr;
  // Checked before any caller reaches TrackAt, which would otherwise grow the vector to whatever
  // index was asked for.
  if (track < 0 || track >= kMaxTracks) {
    LogError("SkeletonAnimation: track " + std::to_string(track) + " is out of range");
    return nullptr;
  }
  const float* duration = data ? data->FindDuration(animation) : nullptr;
  if (!duration) {
    LogError("SkeletonAnimation: no animation \"" + animation + "\" in the skeleton");
    return nullptr;
  }
  auto entry = std::make_shared<TrackEntry>();
  entry->trackIndex = track;
  entry->animationName = animation;
  entry->loop = loop;
  entry->duration = *duration;
  return entry;
}

SkeletonAnimationState::Track* SkeletonAnimationState::TrackAt(int track, bool grow) {
  if (track < 0) return nullptr;
  if (static_cast<std::size_t>(track) >= tracks_.size()) {
    if (!grow) return nullptr;
    // Growing fills the gap with empty tracks: track 5 on an empty state makes six. It may also
    // move the existing ones, so a Track pointer holds only until the next growth.
    tracks_.resize(static_cast<std::size_t>(track) + 1);
  }
  return &tracks_[static_cast<std::size_t>(track)];
}

TrackEntry* SkeletonAnimationState::SetAnimation(int track, const std::string& animation, bool loop) {
  std::shared_ptr<TrackEntry> entry = MakeEntry(track, animation, loop);
  if (!entry) return nullptr;
  Track* t = TrackAt(track, true);
  // Replacing drops the queue too, and raises neither Complete nor End for the entry that was
  // playing.
  t->queued.clear();
  t->current = entry;
  return entry.get();
}

TrackEntry* SkeletonAnimationState::AddAnimation(int track, const std::string& animation, bool loop) {
  std::shared_ptr<TrackEntry> entry = MakeEntry(track, animation, loop);
  if (!entry) return nullptr;
  Track* t = TrackAt(track, true);
  if (!t->current) t->current = entry;
  else t->queued.push_back(entry);
  return entry.get();
}

TrackEntry* SkeletonAnimationState::GetCurrent(int track) const {
  if (track < 0 || static_cast<std::size_t>(track) >= tracks_.size()) return nullptr;
  return tracks_[static_cast<std::size_t>(track)].current.get();
}

void SkeletonAnimationState::ClearTrack(int track) {
  if (Track* t = TrackAt(track, false)) *t = Track{};
}

void SkeletonAnimationState::ClearTracks() { tracks_.clear(); }

void SkeletonAnimationState::Update(float delta) {
  // Written as a negation so that NaN is refused along with zero and negative steps.
  if (!(delta > 0)) return;
  // Index loop: handlers may set animations on further tracks.
  for (std::size_t i = 0; i < tracks_.size(); ++i) {
    // The shared copy keeps the entry alive while handlers replace or clear the track it came
    // from.
    std::shared_ptr<TrackEntry> entry = tracks_[i].current;
    if (!entry) continue;
    entry->trackTime += delta;
    if (entry->loop) {
      // A loop of no length completes once per step.
      const int loops = entry->duration > 0 ? static_cast<int>(entry->trackTime / entry->duration) : entry->completions + 1;
      // One long step reports every loop it covered: with a duration of 0.5, a trackTime of 1.6
      // and one completion so far, loops is 3 and Complete is raised twice.
      while (entry->completions < loops) {
        ++entry->completions;
        Complete.Invoke(entry.get());
      }
      // Looping entries skip the ending below, so End is not raised for them.
      continue;
    }
    if (entry->trackTime < entry->duration) continue;
    entry->completions = 1;
    Complete.Invoke(entry.get());
    // The handlers may have replaced it already.
    if (i < tracks_.size() && tracks_[i].current == entry) {
      // The reference is taken only after the handlers have run, because a handler that starts a
      // higher track can move the vector's elements.
      Track& t = tracks_[i];
      if (t.queued.empty()) {
        t.current.reset();
      } else {
        // The next entry keeps its own trackTime and first advances on the following step; the
        // time by which the old one overshot is not carried over.
        t.current = t.queued.front();
        t.queued.erase(t.queued.begin());
      }
    }
    // Raised after the hand-over, so GetCurrent() in a handler already answers the following
    // animation or null.
    End.Invoke(entry.get());
  }
}

void SkeletonAnimation::Update() { state_.Update(Time::deltaTime() * timeScale); }

namespace {

Object* LoadSkeleton(const AssetLoadContext& ctx, std::string& error) {
  return ParseSkeletonData(std::string_view(reinterpret_cast<const char*>(ctx.bytes.data()), ctx.bytes.size()), error);
}

}  // namespace

void RegisterSkel2dTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    Reflect<SkeletonData>();
    Reflect<SkeletonAnimation>()
        .Field("skeletonData", &SkeletonAnimation::skeletonData)
        .Field("timeScale", &SkeletonAnimation::timeScale);
    RegisterAssetLoader(".skel", &LoadSkeleton);
  });
}

const Module& Skel2dModule() {
  static const Module m{"engine.skel2d", {&AssetsModule()}, &RegisterSkel2dTypes};
  return m;
}

}  // namespace engine
