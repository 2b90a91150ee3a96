/*
 * Counts down to a fixed end on the game clock and, in LateUpdate, redraws the slider and label
 * from the distance to it. SetValue stores that end and enables the component; Finish disables it
 * and reports. StopTimer freezes the display, and a visible time runs down separately and hides
 * the object.
 */
#include "widgets/progress/TimeSlider.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/text/NumberFormat.h"
#include "toolkit/UILabel.h"
#include "toolkit/UIProgressBar.h"

void TimeSlider::SetValue(float timer, float timeValue, OnTimerFinish cb) {
  mTimeRemain = timeValue - timer;
  mTimeOriginal = timeValue;
  mDestTime = engine::Time::time() + mTimeRemain;
  mFinishCB = std::move(cb);
  // Cleared here, so SetVisableTime has to be called after SetValue to take effect.
  mVisableTime = 0;
  mStopTimer = false;
  set_enabled(true);
}

void TimeSlider::SetValueFormat(float timer, float timeValue, const std::string& format, OnTimerFinish cb) {
  // The format is kept, so later plain SetValue calls use it too.
  mTimeFormat = format;
  SetValue(timer, timeValue, std::move(cb));
}

void TimeSlider::SetTimeLabel(toolkit::UILabel* label) { mTimeLabel = label; }

void TimeSlider::Start() { mSliderCom = gameObject()->GetComponent<toolkit::UISlider>(); }

void TimeSlider::OnEnable() {
  if (!mTimeLabel.get()) return;
  // Measured anew, because the game clock may have moved on since the last LateUpdate.
  mTimeRemain = mDestTime - engine::Time::time();
  if (mTimeRemain > 0) ShowLabel(mTimeFormat == "f0" ? mTimeRemain + 0.5f : mTimeRemain);
}

void TimeSlider::ShowSlider(float remain) {
  // A countdown of no length has nothing left of it: it shows its end.
  const float left = mTimeOriginal > 0 ? remain / mTimeOriginal : 0;
  // With 2 of 10 seconds left the slider stands at 0.8, or at 0.2 when Reversed.
  if (toolkit::UISlider* s = mSliderCom.get()) s->set_value(Reversed ? left : 1 - left);
}

void TimeSlider::ShowLabel(float remain) {
  if (toolkit::UILabel* label = mTimeLabel.get()) label->set_text(engine::FormatNumber(remain, mTimeFormat));
}

// Off before the callback, so that a callback may start the countdown again.
void TimeSlider::Finish() {
  set_enabled(false);
  if (mFinishCB) mFinishCB(this);
}

void TimeSlider::LateUpdate() {
  // Runs ahead of the stop check, so a frozen countdown still hides its object.
  if (mVisableTime > 0) {
    mVisableTime -= engine::Time::deltaTime();
    if (mVisableTime <= 0) {
      gameObject()->SetActive(false);
      return;
    }
  }
  const float now = engine::Time::time();
  if (now >= mDestTime) {
    if (mTimeOriginal <= 0) ShowSlider(0);
    Finish();
    return;
  }
  // Comes after the end check: stopping does not move mDestTime, so the countdown still ends at
  // the same moment.
  if (mStopTimer) return;
  mTimeRemain = mDestTime - now;
  ShowSlider(mTimeRemain);
  if (mTimeRemain < engine::Mathf::Epsilon && mFinishCB) Finish();
  if (mTimeRemain > 0) ShowLabel(mTimeRemain);
}

void ReflectTimeSlider() {
  using T = TimeSlider;
  engine::Reflect<T>()
      .Field("Reversed", &T::Reversed)
      .Method("SetValueFormat", &T::SetValueFormat)
      .Method("SetValue", &T::SetValue)
      .Method("SetTimeLabel", &T::SetTimeLabel)
      .Method("StopTimer", &T::StopTimer)
      .Method("SetVisableTime", &T::SetVisableTime);
}
