#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}

// Turns a direction effect from the main player towards a destination on the ground plane and
// hides it once the player is within the arrival distance (at most 2 units).
class MoveToDestPrompt : public engine::Behaviour {
  MM_OBJECT(MoveToDestPrompt, engine::Behaviour)
 public:
  MoveToDestPrompt() = default;

  engine::Ref<engine::GameObject> effect;
  engine::Ref<engine::GameObject> targetObject;
  float arriveDis = 5;

  void Init(engine::GameObject* _effect, engine::GameObject* _target, float radius);
  void Update() override;
};

void ReflectMoveToDestPrompt();
