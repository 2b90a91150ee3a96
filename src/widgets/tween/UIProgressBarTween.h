#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "toolkit/UIProgressBar.h"

// Swings the progress bar on its object back and forth between `start` and `to`, `speed` of
// the range a second, for as long as it is enabled.
class UIProgressBarTween : public engine::Behaviour {
  MM_OBJECT(UIProgressBarTween, engine::Behaviour)
 public:
  UIProgressBarTween() = default;

  float start = 0.5f;
  float to = 1;
  float value = 0;  // the value set last
  bool Fordirection = true;  // rising
  float mFactor = 0;
  float speed = 4;
  engine::Ref<toolkit::UIProgressBar> bar;

  void Awake() override;
  void Update() override;
};

void ReflectUIProgressBarTween();
