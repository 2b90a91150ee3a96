#pragma once

#include "engine/timeline/TimelineItem.h"

// A cutscene event that plays one group of the toolkit tweens on its actor from the start.
class TriggerTweenAnimation : public engine::ActorEvent {
  MM_OBJECT(TriggerTweenAnimation, engine::ActorEvent)
 public:
  TriggerTweenAnimation() = default;

  int playGroup = 0;

  void Trigger(engine::GameObject* actor) override;
};

void ReflectTriggerTweenAnimation();
