/*
 * Update adds unscaled time to timePass, takes its share of oneCircleTime as an angle and places
 * the object around centerPos. It does so only while move is set, and a full turn clears move.
 * StartMove keeps timePass, so a second turn needs it set back first, for instance through
 * SetTime.
 */
#include "widgets/tween/UIObjCircle.h"

#include <cmath>
#include <numbers>

#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

void UIObjCircle::StartMove(engine::Vector2 center, float r, float time) {
  move = true;
  centerPos = center;
  radius = r;
  oneCircleTime = time;
}

void UIObjCircle::SetTime(float circleTime, float passTime) {
  oneCircleTime = circleTime;
  timePass = passTime;
}

void UIObjCircle::Start() {
  const engine::Vector3 p = transform()->localPosition();
  // Replaces a centre that StartMove gave before this ran.
  centerPos = engine::Vector2(p.x, p.y);
}

void UIObjCircle::Update() {
  if (!move) return;
  // Real time: the scaled step undone; nothing passes while the game is paused at scale 0.
  const float scale = engine::Time::timeScale();
  // At scale 0.5 a step of 0.01 counts as 0.02 s.
  if (scale > 0) timePass += engine::Time::deltaTime() / scale;
  if (timePass >= oneCircleTime) {
    timePass = oneCircleTime;
    move = false;
  }
  // A turn of no time is over at once, at the top.
  const float turn = oneCircleTime > 0 ? timePass / oneCircleTime : 1.0f;
  // A quarter turn gives sine 1 and cosine 0, the right-hand point.
  const float angle = 2 * std::numbers::pi_v<float> * turn;
  transform()->set_localPosition(
      engine::Vector3(centerPos.x + radius * std::sin(angle), centerPos.y + radius * std::cos(angle), 0));
}

void ReflectUIObjCircle() {
  using T = UIObjCircle;
  engine::Reflect<T>()
      .Field("centerPos", &T::centerPos)
      .Field("oneCircleTime", &T::oneCircleTime)
      .Field("radius", &T::radius)
      .Field("move", &T::move)
      .Method("StartMove", [](T& c, engine::Vector2 center, float r, float time) { c.StartMove(center, r, time); })
      .Method("StartMove", [](T& c, bool startMove) { c.StartMove(startMove); })
      .Method("SetTime", &T::SetTime);
}
