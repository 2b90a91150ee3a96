#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "roles/RolesPending.h"
#include "roles/RolesPorts.h"

namespace engine {
class AudioSource;
class Transform;
}  // namespace engine
class RoleObject;

// The flight shared by the projectiles: from the start point to a target node that may move,
// straight or on a bent path, at a constant speed or accelerating for its last 40 %.
class EffectFlight : public engine::Behaviour {
  MM_OBJECT(EffectFlight, engine::Behaviour)
 public:
  engine::Ref<RoleObject> AttackRole;
  engine::Ref<RoleObject> TargetRole;
  engine::Ref<engine::Transform> Target;
  bool isTargetPosition = false;  // Target is a temporary node made for a ground position
  bool AddSpeed = false;
  float StartTime = 0;
  float StayTime = 0;
  float FlyTime = 0;
  engine::Vector3 StartPos{0, 0, 0};
  bool Curve = false;
  float CurveRadius = 0.5f;
  float CurveAngle = 0;

  void InitCurve(float r, float a);

  // The share of the way covered at `share` of the flight time (eased with `AddSpeed`).
  static float Progress(float share, bool addSpeed);
  // The pose at progress `f` from `start` toward `target`; a bent path needs a start away from
  // the target and flies straight otherwise.
  static void Pose(const engine::Vector3& start, const engine::Vector3& target, float f, bool curve, float radius,
                   float angle, engine::Vector3& position, engine::Quaternion& rotation);

 protected:
  void Begin(float time, float staytime, engine::Transform* target, RoleObject* attrole, RoleObject* targetrole,
             bool add, bool ispos);
  // Moves along the flight; false once it has arrived (time up, or the target gone).
  bool Fly(float now);
  // Sits on the target during the stay; false once the stay is over or the target is gone.
  bool Stay(float now);
  // The temporary target node, when there is one.
  void DestroyTargetNode();
};

// A pooled effect instance flown to its target. On arrival it plays the skill's hit action on
// the attacker once, stays on the target for `StayTime`, takes itself off the pool's counters
// and gives the instance back to the pool, which removes this component.
class FireBall : public EffectFlight {
  MM_OBJECT(FireBall, EffectFlight)
 public:
  std::shared_ptr<const RoleActionRow> HitAction;
  bool NoHit = false;
  bool PlayAction = false;  // the hit has been played
  bool IsGrab = false;
  bool IsForce = false;
  bool IsBloom = true;
  std::string LoadPath;

  // What the run's projectiles did, for the run summary: hits played on arrival, and instances
  // given back to the pool at their end.
  struct Flights {
    int64_t hits = 0;
    int64_t returned = 0;
  };
  static inline engine::PerEngine<Flights> Record;

  void Init(float time, float staytime, engine::Transform* target, RoleObject* attrole, RoleObject* targetrole,
            std::shared_ptr<const RoleActionRow> tab, bool nohit, bool add, bool ispos, bool grab, bool force,
            bool bloom, const std::string& path, int32_t count);

  void Update() override;

 private:
  void Hit();
  void End();
  bool ended_ = false;
};

// A sound flown to its target; it fades out while it stays there, then the object goes and the
// sound resource is given back to the role that loaded it.
class AudioFireBall : public EffectFlight {
  MM_OBJECT(AudioFireBall, EffectFlight)
 public:
  int32_t LoadCount = -1;  // not read
  std::string LoadPath;
  engine::Ref<engine::AudioSource> audio;
  float startVolume = 1;

  void Init(float time, float staytime, engine::Transform* target, RoleObject* attrole, RoleObject* targetrole,
            bool add, bool ispos, const std::string& path);

  void Update() override;

 private:
  void End();
  bool ended_ = false;
};
