#pragma once

#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class HeadName;

enum class TimeChangeType : int32_t { SubTime = 1, AddTime = 2 };

// A ticking time shown as the bubble text of a role's head display: a countdown of the remaining
// whole seconds, or a fixed total until a count-up reaches it. It stays on the role's object and
// is restarted by each new time.
class BubbleTime : public engine::Behaviour {
  MM_OBJECT(BubbleTime, engine::Behaviour)

 public:
  bool mStop = false;
  engine::Ref<HeadName> mBubbleObj;
  // Seconds: what remains while counting down, the total while counting up.
  float mTimeValue = 0;
  // Seconds counted up so far.
  float mTimer = 0;
  // Seconds between text refreshes.
  float mTimeSpace = 1;
  TimeChangeType mTimeChangeType = TimeChangeType::SubTime;
  // Game time of the last refresh.
  float mLastChangeTime = 0;

  void SetTimeValue(HeadName* headName, float timeValue, TimeChangeType changeType);
  void StopTimer() { mStop = true; }

  void LateUpdate() override;

 private:
  void RefreshText();
};
