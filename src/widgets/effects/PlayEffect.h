#pragma once

#include "engine/core/Behaviour.h"

// Shows a UI effect for a while: Play activates the object, replays its particle systems and
// hides the object again once that much game time has passed.
class PlayEffect : public engine::Behaviour {
  MM_OBJECT(PlayEffect, engine::Behaviour)
 public:
  PlayEffect() = default;

  float visableEndTime = 0;

  void Play(float timeValue);
  void Update() override;
};

void ReflectPlayEffect();
