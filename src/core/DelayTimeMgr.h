#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"

struct DelayTimeEvent {
  MM_SHARED(DelayTimeEvent)
 public:
  float startTime = 0;
  float duration = 0;
  float endTime = 0;
  std::string delayCbMsg;
  bool isFinish = false;
};

// One-shot timers on game time that all end in the Lua function "DelayTimeFinish"(key).
class DelayTimeMgr : public engine::Behaviour {
  MM_OBJECT(DelayTimeMgr, engine::Behaviour)
 public:
  static inline engine::PerEngine<engine::Ref<DelayTimeMgr>> Instance;

  DelayTimeMgr() = default;

  // Refused for a duration of 0 or less or an empty key; ignored while a timer with the key is
  // pending.
  void AddDelayEvent(float duration, const std::string& delayCbMsg);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  // In the order of addition.
  std::vector<std::shared_ptr<DelayTimeEvent>> delayList;

  // Counts script writes to the events' end times and finished flags: each makes every manager
  // look at its whole list again at its next frame.
  static inline engine::PerEngine<uint64_t> eventEdits;

 private:
  // No pending event ends before this time (unless an edit came since): a frame before it skips
  // the walk. Lowered by every addition, recomputed by every walk.
  float dueFrom_ = std::numeric_limits<float>::infinity();
  uint64_t seenEdits_ = 0;
};
