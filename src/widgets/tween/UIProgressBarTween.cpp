/*
 * Moves a factor up and down with the frame time and writes the blended value to the bar found in
 * Awake. Without a bar the value is still computed.
 */
#include "widgets/tween/UIProgressBarTween.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"

void UIProgressBarTween::Awake() { bar = gameObject()->GetComponent<toolkit::UIProgressBar>(); }

void UIProgressBarTween::Update() {
  const float step = engine::Time::deltaTime() * speed;
  mFactor += Fordirection ? step : -step;
  // The factor may overshoot, as only the Lerp input is clamped: 1.05 turns the direction, and a
  // next step of 0.1 gives 0.95.
  if (mFactor > 1) Fordirection = false;
  if (mFactor <= 0) Fordirection = true;
  value = engine::Mathf::Lerp(start, to, engine::Mathf::Clamp01(mFactor));
  if (toolkit::UIProgressBar* b = bar.get()) b->set_value(value);
}

// Set up on object templates; the scripts do not reach it.
void ReflectUIProgressBarTween() {
  using T = UIProgressBarTween;
  engine::Reflect<T>()
      .Field("start", &T::start, engine::Serialized)
      .Field("to", &T::to, engine::Serialized)
      .Field("Fordirection", &T::Fordirection, engine::Serialized)
      .Field("speed", &T::speed, engine::Serialized);
}
