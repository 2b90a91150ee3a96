#pragma once

#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

// Moves one part of an effect each frame: constant move, spin and growth (type 0), a sine
// wobble (1) or a random jitter (2), after an optional delay before the part shows. The effect
// pool re-arms it, back to the pose it had when it was made, when it lends the instance again.
class DorvinTransform : public engine::Behaviour {
  MM_OBJECT(DorvinTransform, engine::Behaviour)
 public:
  enum class transType : int32_t { constant = 0, sinTransform = 1, randomTransform = 2 };

  float delay = 0;
  float life = 0;  // authored, not read
  transType transformType = transType::constant;
  engine::Vector3 moveSpeed{0, 0, 0};
  engine::Vector3 rotateSpeed{0, 0, 0};
  engine::Vector3 scaleSpeed{0, 0, 0};
  engine::Vector3 sinRange{0, 0, 0};
  float sinFrequency = 5;
  engine::Vector3 randomRange{0, 0, 0};
  float randomFrequency = 1;

  float tempTimer = 0;
  engine::Vector3 startPos{0, 0, 0};
  engine::Vector3 startScale{1, 1, 1};
  engine::Quaternion startRotation = engine::Quaternion::identity();
  bool startActive = true;

  // Back to the recorded pose and active state; hidden for `delay` seconds when it has one.
  void Init();
  void DorvinCreate();
  void DorvinDelete();

  void Awake() override;
  void Update() override;
};
