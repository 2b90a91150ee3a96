#pragma once

#include "engine/core/Behaviour.h"

// Hides its object and shows it again after delayTime seconds of game time.
class Delay : public engine::Behaviour {
  MM_OBJECT(Delay, engine::Behaviour)
 public:
  Delay() = default;

  float delayTime = 1;

  void Start() override { Init(); }
  // Also called by the effect pool on every Delay of an instance it hands out again.
  void Init();
  void DelayFunc();
};
