#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Delegate.h"
#include "engine/core/Ref.h"

namespace toolkit {
class UILabel;
class UISlider;
}  // namespace toolkit

// A countdown on game time that drives the slider on its object and a label in a numeric format
// ("f1" one decimal, "f0" whole seconds rounded); with a visible time it hides its object once
// that time is used up, without finishing.
class TimeSlider : public engine::Behaviour {
  MM_OBJECT(TimeSlider, engine::Behaviour)
 public:
  using OnTimerFinish = engine::Delegate<void(TimeSlider*)>;

  TimeSlider() = default;

  engine::Ref<toolkit::UISlider> mSliderCom;
  engine::Ref<toolkit::UILabel> mTimeLabel;
  float mTimeOriginal = 0;
  float mTimeRemain = 0;
  float mVisableTime = 0;  // seconds left before the object hides; 0: no limit
  std::string mTimeFormat = "f1";
  bool mStopTimer = false;
  bool Reversed = false;  // the slider empties instead of filling
  OnTimerFinish mFinishCB;
  float mDestTime = 0;  // game time at which the countdown ends

  // `timer` seconds of `timeValue` are already gone. Clears the visible time.
  void SetValue(float timer, float timeValue, OnTimerFinish cb);
  void SetValueFormat(float timer, float timeValue, const std::string& format, OnTimerFinish cb);
  void SetTimeLabel(toolkit::UILabel* label);
  void StopTimer(bool stop) { mStopTimer = stop; }
  void SetVisableTime(float visableTime) { mVisableTime = visableTime; }

  void Start() override;
  void OnEnable() override;
  void LateUpdate() override;

 private:
  void ShowSlider(float remain);
  void ShowLabel(float remain);
  void Finish();
};

void ReflectTimeSlider();
