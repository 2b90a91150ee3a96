/*
 * Moves a shot frame by frame for whoever drives it, which ends the flight once `Update` returns
 * true. The straight flight adds up frame times, while the bomb works from the clock since its
 * construction, so skipped frames do not delay its landing.
 */
#include "skills/ClientSkillFlights.h"

#include "engine/core/Time.h"
#include "skills/ClientSkillConfig.h"

using engine::Vector3;

ClientSkillLogicBullet::ClientSkillLogicBullet(Vector3 start, Vector3 dir, std::shared_ptr<const ClientSkillTab> tab)
    : ClientSkillLogicBulletBase(start, start, std::move(tab)), FlyDirection(dir) {}

bool ClientSkillLogicBullet::Update() {
  FlyDistance += Tab->Argu1 * engine::Time::deltaTime();
  Position = StartPosition + FlyDirection * FlyDistance;
  return FlyDistance > Tab->Range;
}

ClientSkillLogicGroundBomb::ClientSkillLogicGroundBomb(Vector3 start, Vector3 end,
                                                       std::shared_ptr<const ClientSkillTab> tab)
    : ClientSkillLogicBulletBase(start, end, std::move(tab)), StartTime(engine::Time::time()) {
  // A drop speed that is not positive lands at once.
  DropTime = Tab->Argu1 > 0 ? (start - end).magnitude() / Tab->Argu1 : 0;
}

bool ClientSkillLogicGroundBomb::Update() {
  const float t = DropTime > 0 ? (engine::Time::time() - StartTime) / DropTime : 1.0f;
  const float clamped = t < 1 ? t : 1;
  // After 1 s of a 2 s drop, `t` is 0.5: the bomb is halfway across the ground but only a quarter
  // of the way down.
  Position = Vector3(StartPosition.x + (EndPosition.x - StartPosition.x) * clamped,
                     StartPosition.y + (EndPosition.y - StartPosition.y) * clamped * clamped,
                     StartPosition.z + (EndPosition.z - StartPosition.z) * clamped);
  return !(t < 1);
}
