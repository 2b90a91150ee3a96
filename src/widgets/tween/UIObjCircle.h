#pragma once

#include "engine/core/Behaviour.h"
#include "engine/math/Vector2.h"

// Moves its object once around a circle in its parent's space, starting and ending at the top
// and passing the right-hand side first, over `oneCircleTime` seconds of real time. The centre
// is where the object stands on its first frame.
class UIObjCircle : public engine::Behaviour {
  MM_OBJECT(UIObjCircle, engine::Behaviour)
 public:
  UIObjCircle() = default;

  engine::Vector2 centerPos{0, 0};
  float oneCircleTime = 10;
  float radius = 30;
  bool move = false;
  float timePass = 0;  // seconds into the turn

  void StartMove(engine::Vector2 center, float r, float time);
  void StartMove(bool startMove) { move = startMove; }
  void SetTime(float circleTime, float passTime);

  void Start() override;
  void Update() override;
};

void ReflectUIObjCircle();
