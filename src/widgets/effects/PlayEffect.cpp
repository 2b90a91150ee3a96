/*
 * Shows an object with its particle systems until a stored end time, which Update checks against
 * the game clock.
 */
#include "widgets/effects/PlayEffect.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"

void PlayEffect::Play(float timeValue) {
  gameObject()->SetActive(true);
  for (engine::ParticleSystem* ps : gameObject()->GetComponentsInChildren<engine::ParticleSystem>()) ps->Play(false);
  // A second Play replaces the end time: 2 s asked at 10 and again at 11 end at 13.
  visableEndTime = engine::Time::time() + timeValue;
}

void PlayEffect::Update() {
  if (visableEndTime <= engine::Time::time()) gameObject()->SetActive(false);
}

// Started by the UI facade; the scripts reach it through UITools.PlayEffect.
void ReflectPlayEffect() {
  using T = PlayEffect;
  engine::Reflect<T>().Field("visableEndTime", &T::visableEndTime, engine::Serialized);
}
