/*
 * Runs a slider at a steady speed, wrapping at its ends, until it has covered a given distance.
 * Distance is counted apart from the position, so a change of 2.5 passes the end more than once.
 */
#include "widgets/tween/TweenSliderChange.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"

void TweenSliderChange::Awake() { slider = gameObject()->GetComponent<toolkit::UISlider>(); }

void TweenSliderChange::OnEnable() {
  // Enabling again starts a new run of changeValue from the current value.
  finsh = false;
  escapeValue = 0;
}

void TweenSliderChange::SliderTween(float beginValue, float change, bool up, float perSecond) {
  escapeValue = 0;
  value = beginValue;
  changeValue = change;
  addState = up;
  speed = perSecond;
  finsh = false;
}

void TweenSliderChange::Update() {
  if (finsh) return;
  const float step = engine::Time::deltaTime() * speed;
  value += addState ? step : -step;
  escapeValue += step;
  if (escapeValue > changeValue) finsh = true;  // this frame still sets the slider
  // The excess is dropped on wrapping: 0.95 plus a step of 0.1 gives 0, not 0.05.
  if (value > 1) value = 0;
  else if (value < 0) value = 1;
  if (toolkit::UISlider* s = slider.get()) s->set_value(value);
}

// Set up on object templates and started by the UI facade; the scripts do not reach it.
void ReflectTweenSliderChange() {
  using T = TweenSliderChange;
  engine::Reflect<T>()
      .Field("value", &T::value, engine::Serialized)
      .Field("changeValue", &T::changeValue, engine::Serialized)
      .Field("speed", &T::speed, engine::Serialized)
      .Field("addState", &T::addState, engine::Serialized);
}
