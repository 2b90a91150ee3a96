#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {

class Camera;
class Cutscene;
class TimelineItem;

// A group of tracks: a component on a child object of the cutscene; its tracks are components on
// its own child objects.
class TrackGroup : public Behaviour {
  MM_OBJECT(TrackGroup, Behaviour)
 public:
  // The object the group's actor items act on; none for a global group.
  virtual GameObject* actorObject() const { return nullptr; }
  // Every object the group's items act on, each item called once per actor; the actor object
  // alone by default.
  virtual void Actors(std::vector<GameObject*>& out) const {
    if (GameObject* a = actorObject()) out.push_back(a);
  }
  Cutscene* cutscene() const;

 protected:
  TrackGroup() = default;
};

// The tracks that act on one actor, an object of the cutscene asset.
class ActorTrackGroup : public TrackGroup {
  MM_OBJECT(ActorTrackGroup, TrackGroup)
 public:
  ActorTrackGroup() = default;
  Ref<GameObject> actor;
  GameObject* actorObject() const override { return actor.get(); }
};

// The tracks that act on several actors alike: each item is called once per actor, in list order.
class MultiActorTrackGroup : public TrackGroup {
  MM_OBJECT(MultiActorTrackGroup, TrackGroup)
 public:
  MultiActorTrackGroup() = default;
  std::vector<Ref<GameObject>> actors;
  // The first live actor.
  GameObject* actorObject() const override;
  void Actors(std::vector<GameObject*>& out) const override;
};

// The tracks that concern the whole scene.
class GlobalTrackGroup : public TrackGroup {
  MM_OBJECT(GlobalTrackGroup, TrackGroup)
 public:
  GlobalTrackGroup() = default;
};

// A track of timed items: a component whose items are components on its child objects.
class TimelineTrack : public Behaviour {
  MM_OBJECT(TimelineTrack, Behaviour)
 public:
  TrackGroup* group() const;
  // The items on the track's active child objects, in child order.
  void CollectItems(std::vector<TimelineItem*>& out) const;

 protected:
  TimelineTrack() = default;
};

class AudioTrack : public TimelineTrack {
  MM_OBJECT(AudioTrack, TimelineTrack)
 public:
  AudioTrack() = default;
};

class ActorItemTrack : public TimelineTrack {
  MM_OBJECT(ActorItemTrack, TimelineTrack)
 public:
  ActorItemTrack() = default;
};

class GlobalItemTrack : public TimelineTrack {
  MM_OBJECT(GlobalItemTrack, TimelineTrack)
 public:
  GlobalItemTrack() = default;
};

// The camera cuts of a cutscene: its items are CameraShots.
class ShotTrack : public TimelineTrack {
  MM_OBJECT(ShotTrack, TimelineTrack)
 public:
  ShotTrack() = default;
  // The camera of the first shot, in order, whose camera object is active in the hierarchy.
  Camera* activeShotCamera() const;
};

}  // namespace engine
