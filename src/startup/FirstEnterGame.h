#pragma once

#include <functional>

#include "engine/core/Behaviour.h"

// An older first-run component that nothing adds: it waits until the resource manager is
// idle, calls its end callback and removes itself.
class FirstEnterGame : public engine::Behaviour {
  MM_OBJECT(FirstEnterGame, engine::Behaviour)
 public:
  FirstEnterGame() = default;

  std::function<void()> EndCallBack;

  void Awake() override;
  void Update() override;
};
