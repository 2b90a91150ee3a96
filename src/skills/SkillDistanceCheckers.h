#pragma once

#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace engine {
class GameObject;
}
class RoleObject;

// Shows the danger effect while the nearest other player stands within `distanceDanger` of the
// main player on the ground, the safe effect otherwise, and turns both along that direction
// (`rotTargetType` 1 toward the player, 2 away from it). The scripts own the effects; a
// destroyed checker detaches them so they outlive it.
class SkillDisChecker : public engine::Behaviour {
  MM_OBJECT(SkillDisChecker, engine::Behaviour)
 public:
  engine::Ref<engine::GameObject> safeEffect;
  engine::Ref<engine::GameObject> dangerEffect;
  int32_t rotTargetType = 0;
  float distanceDanger = 0;

  void Init(engine::GameObject* safe, engine::GameObject* danger, int32_t rotType, float distance);
  // The other player nearest to the main player by 3D distance (the first of equals in registry
  // order); null when there is none.
  RoleObject* GetNearestTarget() const;
  void Update() override;
  void OnDestroy() override;
};

// A tether buff between the main player and `targetRole`: too near (under `distance1`) or too far
// (over `distance2`) on the ground shows the danger effect turned away from or toward the target
// and tells the scripts once per excursion ("LineBuffTooNear"/"LineBuffTooFar" with `buffId`);
// inside the band both effects hide and the flags clear.
class LineBuffChecker : public engine::Behaviour {
  MM_OBJECT(LineBuffChecker, engine::Behaviour)
 public:
  engine::Ref<RoleObject> targetRole;
  engine::Ref<engine::GameObject> safeEffect;
  engine::Ref<engine::GameObject> dangerEffect;
  int32_t buffId = 0;
  float distance1 = 0;
  float distance2 = 0;
  bool tooFar = false;
  bool tooNear = false;

  void Init(RoleObject* target, engine::GameObject* safe, engine::GameObject* danger, int32_t buff, float dis1,
            float dis2);
  void Update() override;
};

void ReflectSkillDistanceCheckers();
