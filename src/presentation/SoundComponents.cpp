/*
 * Two components that steer the AudioSource on their own object by the engine clock: one fades it
 * and then destroys the object, the other replays its clip with pauses. Both look the source up in
 * Awake and test it before use.
 */
#include "presentation/SoundComponents.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/sys/Random.h"

void AudioFadeOut::Awake() {
  Audio = GetComponent<engine::AudioSource>();
  StartVolume = Audio ? Audio->volume : 0;
  StartTime = engine::Time::time();
}

void AudioFadeOut::Update() {
  const float elapsed = engine::Time::time() - StartTime;
  if (elapsed > kSeconds) {
    // Reached without a source too, so the object goes either way.
    engine::Object::DestroyImmediate(gameObject());
    return;
  }
  if (engine::AudioSource* source = Audio.get()) source->volume = engine::Mathf::Lerp(StartVolume, 0, elapsed / kSeconds);
}

void AudioLoop::Awake() {
  source_ = GetComponent<engine::AudioSource>();
  if (engine::AudioSource* source = source_.get()) {
    // Ends the source's own playback, since Update decides when the clip is heard.
    source->Stop();
    clip_ = source->clip();
  }
}

void AudioLoop::Update() {
  engine::AudioSource* source = source_.get();
  engine::AudioClip* clip = clip_.get();
  const float now = engine::Time::time();
  if (!source || !clip || now <= nextPlayTime) return;
  // The pause is added after the clip's length: a 3 s clip started at 10 with a 4 s pause plays
  // again after 17.
  nextPlayTime = now + clip->length() + engine::Random::Range(LoopTimeMin, LoopTimeMax);
  source->PlayOneShot(clip);
}

void ReflectSoundComponents() {
  using engine::LuaRead;
  using engine::LuaWrite;
  engine::Reflect<AudioFadeOut>()
      .Field("StartVolume", &AudioFadeOut::StartVolume, LuaRead | LuaWrite)
      .Field("StartTime", &AudioFadeOut::StartTime, LuaRead | LuaWrite);
  engine::Reflect<AudioLoop>()
      .Field("LoopTimeMin", &AudioLoop::LoopTimeMin, LuaRead | LuaWrite)
      .Field("LoopTimeMax", &AudioLoop::LoopTimeMax, LuaRead | LuaWrite);
}
