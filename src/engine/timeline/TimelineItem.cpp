/*
 * Implements the audio and camera items of a cutscene and the access point for the audio loader.
 * Preloading hands an item to the installed loader, which can give the clip back through
 * SetLoadedClip; Trigger and End then start and stop the source on the item's own object. A camera
 * shot switches its camera's object on and off in the same two calls.
 */
#include "engine/timeline/TimelineItem.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"
#include "engine/timeline/TimelineTypes.h"

namespace engine {

AudioItemLoader& AudioItemLoader::Get() { return Services::Current().Get<ServiceSlot<AudioItemLoader>>().get(); }
void AudioItemLoader::Set(AudioItemLoader* loader) { Services::Current().Get<ServiceSlot<AudioItemLoader>>().set(loader); }

AudioSource* AudioItem::audioSource() const { return GetComponent<AudioSource>(); }

void AudioItem::PreLoadRes() {
  if (!audioPath.empty()) AudioItemLoader::Get().Load(*this);
}

void AudioItem::SetLoadedClip(Object* asset) {
  // The cast also yields null for a null asset, so a load that found nothing clears the clip too.
  if (AudioSource* s = audioSource()) s->set_clip(dynamic_cast<AudioClip*>(asset));
}

void AudioItem::Trigger() {
  if (AudioSource* s = audioSource()) s->Play();
}

void AudioItem::End() {
  if (AudioSource* s = audioSource()) s->Stop();
}

void CameraShot::Trigger() {
  if (Camera* c = shotCamera.get()) c->gameObject()->SetActive(true);
}

// When one shot ends at 4 and the next starts at 4 with the same camera, the cutscene calls this
// End first, so the next Trigger leaves the camera on.
void CameraShot::End() {
  if (Camera* c = shotCamera.get()) c->gameObject()->SetActive(false);
}

void ReflectTimelineItems() {
  Reflect<TimelineItem>()
      .Field("firetime", &TimelineItem::firetime)
      .Method("PreLoadRes", &TimelineItem::PreLoadRes)
      .Method("lastSaveRes", &TimelineItem::lastSaveRes);
  Reflect<GlobalAction>().Field("duration", &GlobalAction::duration);
  Reflect<ActorAction>().Field("duration", &ActorAction::duration);
  Reflect<ActorEvent>();
  Reflect<AudioItem>().Field("audioPath", &AudioItem::audioPath).Prop("audioSource", &AudioItem::audioSource);
  Reflect<CameraShot>().Field("shotCamera", &CameraShot::shotCamera);
  ReflectEnum("RevertMode", {std::pair{"Revert", RevertMode::Revert}, std::pair{"Finalize", RevertMode::Finalize}});
}

}  // namespace engine
