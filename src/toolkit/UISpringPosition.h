#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Delegate.h"
#include "engine/math/Vector3.h"

namespace engine {
class GameObject;
}

namespace toolkit {

// Springs an object's position (local, or world with worldSpace) toward a target: each frame the
// fraction 1 - e^(-strength x dt) of the way, landing on the target and disabling itself once
// less than 0.01 is left. Game time, or real time with ignoreTimeScale.
class UISpringPosition : public engine::Behaviour {
  MM_OBJECT(UISpringPosition, engine::Behaviour)
 public:
  UISpringPosition() = default;

  engine::Vector3 target{0, 0, 0};
  float strength = 10;
  bool worldSpace = false;
  bool ignoreTimeScale = false;
  // Told once when the object has landed on the target; each Begin clears it.
  engine::Delegate<void()> onFinished;

  // Starts (or retargets) the spring; null, with an error, for a strength or target springs
  // cannot run at.
  static UISpringPosition* Begin(engine::GameObject* go, engine::Vector3 pos, float strength);

  void Update() override;
};

}  // namespace toolkit
