#pragma once

#include <functional>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {

class AudioSource;
class Camera;
class Cutscene;
class TimelineTrack;

// How a scene change made by an item is treated when the play stops: put back or kept.
enum class RevertMode { Revert = 0, Finalize = 1 };

// One way to put the scene back, taken by an item before the cutscene plays. `apply` runs when
// the play stops, when the mode of the context (a preview or the running game) is Revert and
// `target` is still alive.
struct RevertRecord {
  Ref<Object> target;
  std::function<void()> apply;
  RevertMode editorMode = RevertMode::Revert;
  RevertMode runtimeMode = RevertMode::Finalize;
};

// A timed item of a cutscene: a component on a child object of its track. The cutscene calls it
// by its kind: an event fires once when the play head passes its firetime; an action spans
// [firetime, firetime + duration), is triggered once on entering, stepped every frame inside and
// ended once on leaving or when the play stops. The game's own items derive from the kinds below.
class TimelineItem : public Behaviour {
  MM_OBJECT(TimelineItem, Behaviour)
 public:
  // Seconds from the start of the cutscene; a negative or NaN value counts as 0.
  float firetime = 0;

  // Loads what the item will need before the cutscene plays (items of audio and actor-item
  // tracks, through Cutscene::callPreLoadRes); nothing here.
  virtual void PreLoadRes() {}
  // Keeps or releases what the item made (Cutscene::CallLastSaveRes); nothing here.
  virtual void lastSaveRes(bool forceSave) { (void)forceSave; }
  // Adds the records that put back what the item will change; called before the cutscene plays.
  virtual void RecordRevert(std::vector<RevertRecord>& records) { (void)records; }

  // The span on the timeline: actions have one, events do not.
  virtual bool isAction() const { return false; }
  virtual float spanDuration() const { return 0; }

  // The cutscene's calls, which each kind turns into its own form. `actor` is the actor of the
  // item's track group (none in a global group); `time` is seconds since the item's firetime.
  virtual void PlayTrigger(GameObject* actor) { (void)actor; }
  virtual void PlayUpdate(GameObject* actor, float time, float dt) { (void)actor, (void)time, (void)dt; }
  virtual void PlayEnd(GameObject* actor) { (void)actor; }

  // The track and cutscene above the item's object; none when it is not placed in one.
  TimelineTrack* track() const;
  Cutscene* cutscene() const;

 protected:
  TimelineItem() = default;
};

// A span of the timeline that concerns no actor.
class GlobalAction : public TimelineItem {
  MM_OBJECT(GlobalAction, TimelineItem)
 public:
  GlobalAction() = default;
  // Seconds; a negative or NaN value counts as 0.
  float duration = 0;

  virtual void Trigger() {}
  virtual void UpdateTime(float time, float dt) { (void)time, (void)dt; }
  virtual void End() {}

  bool isAction() const override { return true; }
  float spanDuration() const override { return duration; }
  void PlayTrigger(GameObject*) override { Trigger(); }
  void PlayUpdate(GameObject*, float time, float dt) override { UpdateTime(time, dt); }
  void PlayEnd(GameObject*) override { End(); }
};

// A span of the timeline that acts on the actor of its track group.
class ActorAction : public TimelineItem {
  MM_OBJECT(ActorAction, TimelineItem)
 public:
  ActorAction() = default;
  float duration = 0;

  virtual void Trigger(GameObject* actor) { (void)actor; }
  virtual void UpdateTime(GameObject* actor, float time, float dt) { (void)actor, (void)time, (void)dt; }
  virtual void End(GameObject* actor) { (void)actor; }

  bool isAction() const override { return true; }
  float spanDuration() const override { return duration; }
  void PlayTrigger(GameObject* actor) override { Trigger(actor); }
  void PlayUpdate(GameObject* actor, float time, float dt) override { UpdateTime(actor, time, dt); }
  void PlayEnd(GameObject* actor) override { End(actor); }
};

// A point of the timeline that fires once on the actor of its track group.
class ActorEvent : public TimelineItem {
  MM_OBJECT(ActorEvent, TimelineItem)
 public:
  ActorEvent() = default;
  virtual void Trigger(GameObject* actor) { (void)actor; }
  void PlayTrigger(GameObject* actor) override { Trigger(actor); }
};

class AudioItem;

// How the game loads an audio item's clip before the cutscene plays; each engine holds one, and
// the default loads nothing.
class AudioItemLoader {
 public:
  virtual ~AudioItemLoader() = default;
  virtual void Load(AudioItem& item) { (void)item; }
  static AudioItemLoader& Get();
  // Not owned: the installer keeps it alive while it is installed; null puts the default back.
  static void Set(AudioItemLoader* loader);
};

// A sound of the cutscene: plays the audio source on its own object over its span and stops it
// at the end. `audioPath` is the resource path of the clip, loaded by the game's preload.
class AudioItem : public GlobalAction {
  MM_OBJECT(AudioItem, GlobalAction)
 public:
  AudioItem() = default;
  std::string audioPath;

  AudioSource* audioSource() const;
  // With a clip path: the game's loader fetches the clip.
  void PreLoadRes() override;
  // The loaded asset becomes the source's clip; one that is no audio clip clears it.
  void SetLoadedClip(Object* asset);
  void Trigger() override;
  void End() override;
};

// A shot of a shot track: its camera's object is active over the shot's span.
class CameraShot : public GlobalAction {
  MM_OBJECT(CameraShot, GlobalAction)
 public:
  CameraShot() = default;
  Ref<Camera> shotCamera;

  void Trigger() override;
  void End() override;
};

}  // namespace engine
