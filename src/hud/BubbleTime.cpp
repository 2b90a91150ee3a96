/*
 * Runs a timer that is shown as speech bubble text. SetTimeValue restarts it and shows the first
 * text at once; LateUpdate then advances it by frame time, refreshes the text through RefreshText
 * about once per mTimeSpace, and hides the bubble on the step after the end is reached.
 */
#include "hud/BubbleTime.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "hud/HeadName.h"
#include "ui/UITools.h"

void BubbleTime::SetTimeValue(HeadName* headName, float timeValue, TimeChangeType changeType) {
  mTimeChangeType = changeType;
  mBubbleObj = headName;
  mTimeValue = timeValue;
  mStop = false;
  mTimer = 0;
  RefreshText();
}

void BubbleTime::RefreshText() {
  mLastChangeTime = engine::Time::time();
  HeadName* display = mBubbleObj.get();
  if (!display) return;
  // Rounds up, so 2.3 seconds left reads as 3 and 0 appears only when nothing is left.
  const auto seconds = static_cast<int32_t>(std::ceil(mTimeValue));
  display->ShowBubbleTextEmotion(UITools::FormatTimeString(seconds, false), mTimeValue);
}

void BubbleTime::LateUpdate() {
  HeadName* display = mBubbleObj.get();
  if (mStop || !display) return;
  const float dt = engine::Time::deltaTime();
  switch (mTimeChangeType) {
    case TimeChangeType::AddTime:
      if (!(mTimer < mTimeValue)) {
        mStop = true;
        display->HideBubbleTextEmotion();
        return;
      }
      mTimer = std::min(mTimeValue, mTimer + dt);
      break;
    case TimeChangeType::SubTime:
      if (!(mTimeValue > 0)) {
        mStop = true;
        display->HideBubbleTextEmotion();
        return;
      }
      mTimeValue = std::max(mTimeValue - dt, 0.0f);
      break;
  }
  if (engine::Time::time() - mLastChangeTime > mTimeSpace) RefreshText();
}
