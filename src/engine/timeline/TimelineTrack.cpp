/*
 * Links the levels of the cutscene hierarchy in both directions. Upward, OnParent finds the owning
 * component one object above, and cutscene() on an item chains through its track and group.
 * Downward, CollectItems lists a track's items for the player and for the shot lookup.
 */
#include "engine/timeline/TimelineTrack.h"

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/timeline/Cutscene.h"
#include "engine/timeline/TimelineItem.h"
#include "engine/timeline/TimelineTypes.h"

namespace engine {

namespace {
// The first component of class T on the parent of `c`'s object.
template <class T>
T* OnParent(const Component& c) {
  // Looks one level up and no further, so an extra object between an item and its track breaks the
  // link and gives null.
  Transform* parent = c.transform() ? c.transform()->parent() : nullptr;
  return parent ? parent->gameObject()->GetComponent<T>() : nullptr;
}
}  // namespace

Cutscene* TrackGroup::cutscene() const { return OnParent<Cutscene>(*this); }

GameObject* MultiActorTrackGroup::actorObject() const {
  for (const Ref<GameObject>& a : actors)
    if (GameObject* go = a.get()) return go;
  return nullptr;
}

// Dead references are dropped, so the list can come out empty; Cutscene::Gather then puts in a
// single null actor.
void MultiActorTrackGroup::Actors(std::vector<GameObject*>& out) const {
  for (const Ref<GameObject>& a : actors)
    if (GameObject* go = a.get()) out.push_back(go);
}

TrackGroup* TimelineTrack::group() const { return OnParent<TrackGroup>(*this); }

void TimelineTrack::CollectItems(std::vector<TimelineItem*>& out) const {
  Transform* t = transform();
  for (int i = 0, n = t->childCount(); i < n; ++i) {
    GameObject* child = t->GetChild(i)->gameObject();
    if (!child->activeInHierarchy()) continue;
    // One child object may carry several items; they come out in component order.
    for (Component* c : child->components())
      if (auto* item = dynamic_cast<TimelineItem*>(c); item && !item->destroyMarked()) out.push_back(item);
  }
}

// Goes by the cameras' active state, not the play head, so a camera switched on by other code
// counts as well.
Camera* ShotTrack::activeShotCamera() const {
  std::vector<TimelineItem*> items;
  CollectItems(items);
  for (TimelineItem* item : items)
    if (auto* shot = dynamic_cast<CameraShot*>(item))
      if (Camera* cam = shot->shotCamera.get(); cam && cam->gameObject()->activeInHierarchy()) return cam;
  return nullptr;
}

TimelineTrack* TimelineItem::track() const { return OnParent<TimelineTrack>(*this); }

// A missing track or group ends the climb with null.
Cutscene* TimelineItem::cutscene() const {
  TimelineTrack* t = track();
  TrackGroup* g = t ? t->group() : nullptr;
  return g ? g->cutscene() : nullptr;
}

void ReflectTimelineTracks() {
  Reflect<TrackGroup>();
  Reflect<ActorTrackGroup>().Field("actor", &ActorTrackGroup::actor);
  Reflect<MultiActorTrackGroup>().Field("actors", &MultiActorTrackGroup::actors);
  Reflect<GlobalTrackGroup>();
  Reflect<TimelineTrack>();
  Reflect<AudioTrack>();
  Reflect<ActorItemTrack>();
  Reflect<GlobalItemTrack>();
  Reflect<ShotTrack>();
}

}  // namespace engine
