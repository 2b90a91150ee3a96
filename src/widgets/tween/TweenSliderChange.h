#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "toolkit/UIProgressBar.h"

// Runs the slider on its object once from a value by an amount, up or down at `speed` a
// second, wrapping to the other end when it passes 0 or 1, and stops when the amount has been
// travelled. Idle until started; enabling it again resumes from the current value.
class TweenSliderChange : public engine::Behaviour {
  MM_OBJECT(TweenSliderChange, engine::Behaviour)
 public:
  TweenSliderChange() = default;

  engine::Ref<toolkit::UISlider> slider;
  float value = 0;
  float changeValue = 0;
  float escapeValue = 0;  // travelled so far
  float speed = 1;
  bool addState = true;  // upward
  bool finsh = true;     // idle

  void SliderTween(float beginValue, float changeValue, bool addState, float speed);

  void Awake() override;
  void OnEnable() override;
  void Update() override;
};

void ReflectTweenSliderChange();
