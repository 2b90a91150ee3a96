/*
 * Switches one part of an effect, the object behind trans, a set time after arming. Init stamps
 * the start time and calls Restart, which puts the part in the state opposite to the one ModeSet
 * aims for; Update waits out timeDelay and calls Switch to reach that state. Start arms it the
 * first time and the effect pool calls Init on each reuse. The cases of Restart and Switch mirror
 * each other, so a new mode needs both.
 */
#include "presentation/EffectTimeDelay.h"

#include <limits>

#include "engine/anim/Animation.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "presentation/PresentationModule.h"

using Mode = EffectTimeDelay::EffectTimeDelayMode;

void EffectTimeDelay::Start() {
  if (trans && ModeSet != Mode::None) Init();
}

void EffectTimeDelay::Init() {
  startTime = engine::Time::time();
  Restart();
}

// Under PartOn, for example, the part is hidden here and shown by Switch. A part without the
// emitter or animation its mode needs is left as it is.
void EffectTimeDelay::Restart() {
  engine::Transform* t = trans.get();
  if (!t || !t->gameObject()) return;
  engine::GameObject& part = *t->gameObject();
  switch (ModeSet) {
    case Mode::PartOn: part.SetActive(false); break;
    case Mode::PartOff: part.SetActive(true); break;
    case Mode::EmitterOn:
      if (auto* e = part.GetComponent<engine::ParticleEmitter>()) e->emit = false;
      break;
    case Mode::EmitterOff:
      if (auto* e = part.GetComponent<engine::ParticleEmitter>()) e->emit = true;
      break;
    case Mode::AnimationStart:
      if (auto* a = part.GetComponent<engine::Animation>()) a->Stop();
      break;
    case Mode::AnimationStop:
      if (auto* a = part.GetComponent<engine::Animation>()) a->Play();
      break;
    case Mode::None: break;
  }
  // The part may have been moved since its last use; without the clear, its trail could stretch
  // from the old place to the new one.
  ClearTrail();
}

void EffectTimeDelay::Update() {
  // A pause doesn't shift startTime, so the delay runs on meanwhile; if it ends during the pause,
  // the switch fires on the first Update after it.
  if (!trans || ModeSet == Mode::None || IsPause) return;
  // The comparison is strict: armed at 10 s with a timeDelay of 2, it fires on the first frame
  // after 12 s.
  if (!(timeDelay < engine::Time::time() - startTime)) return;
  // Fires once per arming.
  startTime = std::numeric_limits<float>::max();
  // With startTime at the largest float the elapsed time is hugely negative, which keeps the test
  // above false until Init stamps a new start.
  Switch();
  ClearTrail();
}

void EffectTimeDelay::Switch() {
  // Uses trans without a check, so a caller must have tested it first, as Update does.
  engine::GameObject& part = *trans->gameObject();
  switch (ModeSet) {
    case Mode::PartOn: part.SetActive(true); break;
    case Mode::PartOff: part.SetActive(false); break;
    case Mode::EmitterOn:
      if (auto* e = part.GetComponent<engine::ParticleEmitter>()) e->emit = true;
      break;
    case Mode::EmitterOff:
      if (auto* e = part.GetComponent<engine::ParticleEmitter>()) e->emit = false;
      break;
    case Mode::AnimationStart:
      if (auto* a = part.GetComponent<engine::Animation>()) a->Play();
      break;
    case Mode::AnimationStop:
      if (auto* a = part.GetComponent<engine::Animation>()) a->Stop();
      break;
    case Mode::None: break;
  }
}

void EffectTimeDelay::ClearTrail() {
  engine::Transform* t = trans.get();
  if (!t || !t->gameObject()) return;
  // Parts without a trail are passed over, so the call suits every mode.
  if (auto* trail = t->gameObject()->GetComponent<engine::TrailRenderer>()) trail->Clear();
}

void ReflectEffectTimeDelay() {
  using E = EffectTimeDelay;
  // The start time isn't registered, as Init sets it on each arming.
  engine::Reflect<E>()
      .Enum<Mode>("EffectTimeDelayMode", {{"None", Mode::None},
                                          {"PartOn", Mode::PartOn},
                                          {"PartOff", Mode::PartOff},
                                          {"EmitterOn", Mode::EmitterOn},
                                          {"EmitterOff", Mode::EmitterOff},
                                          {"AnimationStart", Mode::AnimationStart},
                                          {"AnimationStop", Mode::AnimationStop}})
      .Field("ModeSet", &E::ModeSet, engine::Serialized)
      .Field("timeDelay", &E::timeDelay, engine::Serialized)
      .Field("trans", &E::trans, engine::Serialized)
      .Field("IsPause", &E::IsPause, engine::Serialized);
}
