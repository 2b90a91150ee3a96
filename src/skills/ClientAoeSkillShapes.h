#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/physics/RaycastHit.h"
#include "skills/ClientAoeSkillManager.h"

namespace engine {
class GameObject;
class LineRenderer;
class Transform;
}  // namespace engine
class BattleMapSupport;

// The nine shapes of client area skills. Ground points and directions are (x, z); P is the main
// player's ground point. The arguments by shape:
//
//   type shape             argu1        argu2        argu3              argu4            count    speed
//   1    RotationRect      blade length blade width  height tolerance   -                blades   degrees/s
//   2    RoleLine          -            line width   height tolerance   -                -        -
//   3    Back              -            -            -                  -                -        -
//   4    ColliderLine      -            beam width   -                  -                -        -
//   5    MoveRotationRect  as 1, about the attacker
//   6    BulletBarrage     fan angle    radius       bounce when > 0.5  -                bullets  units/s
//   7    ColliderMove      -            -            -                  -                -        -
//   8    SpaceRect         cell width   wall depth   gap cells          lowest gap cell  cells    units/s
//   9    HighRing          thickness    band height  -                  -                -        units/s
using ClientAoeSkillBase = ClientAoeSkillManager::ClientAoeSkillBase;

// Blades turning about a fixed point: `Count` blades evenly spaced, each `Argu1` long outward from
// the point and `Argu2` wide.
class ClientAoeSkillManager::ClientAoeSkillRotationRect : public ClientAoeSkillBase {
 public:
  ClientAoeSkillRotationRect(std::shared_ptr<ClientAoeSkillTab> tab, uint32_t uid, uint32_t att, float time,
                             engine::Vector2 pos, engine::Vector2 target);
  engine::Vector2 StartPosition;
  engine::Vector2 TargetPosition;
  engine::Vector3 StartDirection;  // horizontal unit vector from start toward target

  void OnLoadEffect() override;
  bool OnUpdate() override;

 protected:
  // The blades' test and the effect's turn for one active frame.
  void TurnAndTest(float now);
};

// A band between two roles, `Argu2` wide.
class ClientAoeSkillManager::ClientAoeSkillRoleLine : public ClientAoeSkillBase {
 public:
  ClientAoeSkillRoleLine(std::shared_ptr<ClientAoeSkillTab> tab, uint32_t uid, uint32_t att, float time,
                         uint32_t role1, uint32_t role2);
  engine::Ref<RoleObject> Role1, Role2;
  uint32_t m_userIDRole1 = 0, m_userIDRole2 = 0;

  bool OnUpdate() override;
};

// The player must look away from the attacker by the skill's end. While any runs, the lock-on turn
// lock lets the player turn (`AnimationControllerBase.UnLockAoeSkill`).
class ClientAoeSkillManager::ClientAoeSkillBack : public ClientAoeSkillBase {
 public:
  ClientAoeSkillBack(std::shared_ptr<ClientAoeSkillTab> tab, uint32_t uid, uint32_t att, float time);
  engine::Ref<RoleObject> AttackRole;

  bool OnUpdate() override;
  void OnEnd() override;

 private:
  bool unlockHeld_ = false;
};

// A beam from the attacker role toward the target role that the current role can block; reports
// entering and leaving.
class ClientAoeSkillManager::ClientAoeSkillColliderLine : public ClientAoeSkillBase {
 public:
  ClientAoeSkillColliderLine(std::shared_ptr<ClientAoeSkillTab> tab, uint32_t uid, uint32_t att, float time,
                             uint32_t role1, uint32_t role2, uint32_t param);
  uint32_t AttackRoleId = 0, TargetRoleId = 0, CurRoleId = 0;
  engine::Ref<engine::LineRenderer> Line;
  engine::Ref<engine::Transform> LineP1, LineP2;
  std::array<engine::Vector3, 2> LinePosition{};
  bool lastHit = false;

  void ChangeCurRole(uint32_t id) { CurRoleId = id; }
  void OnLoadEffect() override;
  bool OnUpdate() override;

 private:
  void Draw(RoleObject& attacker, RoleObject& target, RoleObject& end);
};

// Blades as RotationRect that turn about the attacker wherever it goes.
class ClientAoeSkillManager::ClientAoeSkillMoveRotationRect : public ClientAoeSkillRotationRect {
 public:
  ClientAoeSkillMoveRotationRect(std::shared_ptr<ClientAoeSkillTab> tab, uint32_t uid, uint32_t att, float time,
                                 engine::Vector2 pos, engine::Vector2 target);
  engine::Ref<RoleObject> m_AttackObject;

  void OnLoadEffect() override;
  bool OnUpdate() override;
};

// A fan of `Count` bullets over `Argu1` degrees that may bounce off walls; each bullet keeps its
// own copy of the effect and its own damage interval.
class ClientAoeSkillManager::ClientAoeSkillBulletBarrage : public ClientAoeSkillBase {
 public:
  ClientAoeSkillBulletBarrage(std::shared_ptr<ClientAoeSkillTab> tab, uint32_t uid, uint32_t att, float time,
                              engine::Vector2 pos, engine::Vector2 target);
  std::vector<engine::Ref<engine::GameObject>> EffectList;
  std::vector<engine::Vector2> EffectPos;
  std::vector<engine::Vector2> EffectDir;
  std::vector<bool> EffectActive;
  std::vector<float> LastDamageTimeList;

  void OnLoadEffect() override;
  bool OnUpdate() override;
  void OnEnd() override;

 private:
  // One bullet's step of `step` along its direction; `map` gives the walls (none: no walls).
  void Move(std::size_t i, float step, BattleMapSupport* map);
  void Draw(std::size_t i);
  void Show(std::size_t i, bool show);
};

// The attacker's body box hits: while the shape runs its box collider is switched on only inside
// the shape's own update.
class ClientAoeSkillManager::ClientAoeSkillColliderMove : public ClientAoeSkillBase {
 public:
  static constexpr int kResults = 20;
  ClientAoeSkillColliderMove(std::shared_ptr<ClientAoeSkillTab> tab, uint32_t uid, uint32_t att, float time,
                             engine::Vector2 pos, engine::Vector2 target);
  engine::Vector2 StartPosition;
  engine::Vector2 TargetPosition;
  engine::Vector3 StartDirection;
  engine::Ref<RoleObject> m_AttackObject;
  std::vector<engine::RaycastHit> m_RaycastHitResult;

  // Switches the attacker's box collider, resized when switched on.
  void SetBoxColliderState(bool bState);
  void OnLoadEffect() override;
  bool OnUpdate() override;

 private:
  void Test(float now);
};

// A wall of `Count` cells `Argu1` wide and `Argu2` deep moving forward at `Speed`, with a gap of
// `Argu3` cells drawn from the server's seed.
class ClientAoeSkillManager::ClientAoeSkillSpaceRect : public ClientAoeSkillBase {
 public:
  ClientAoeSkillSpaceRect(std::shared_ptr<ClientAoeSkillTab> tab, uint32_t uid, uint32_t att, float time,
                          uint32_t seed, engine::Vector2 pos, engine::Vector2 target);
  engine::Vector2 StartPosition;
  engine::Vector2 TargetPosition;
  engine::Vector2 StartDirection;
  engine::Vector2 StartRight;
  int32_t SpaceStart = 0;
  uint32_t RandomSeed = 0;
  std::vector<engine::Ref<engine::GameObject>> EffectList;
  engine::Ref<engine::GameObject> EffectParent;

  // The gap's first cell: one draw of a generator of the skill's own, seeded with the server's
  // seed, so every client draws the same gap and nothing else's stream moves.
  static int32_t DrawSpaceStart(uint32_t seed, const ClientAoeSkillTab& tab);
  // The main player's ground point lies in the wall outside its gap, with the wall centred at `c`.
  bool HitsWall(engine::Vector2 p, engine::Vector2 c) const;

  void OnLoadEffect() override;
  bool OnUpdate() override;
  void OnEnd() override;
};

// A ring growing outward at `Speed`, `Argu1` thick, hitting a player whose body overlaps the band
// `Argu2` high above the lowest ground under its centre.
class ClientAoeSkillManager::ClientAoeSkillHighRing : public ClientAoeSkillBase {
 public:
  ClientAoeSkillHighRing(std::shared_ptr<ClientAoeSkillTab> tab, uint32_t uid, uint32_t att, float time,
                         engine::Vector2 pos);
  engine::Vector2 StartPosition;
  float High = 0;

  // A player at ground point `p`, height `y` and body height `h`, `t` seconds into the skill.
  bool Hits(engine::Vector2 p, float y, float h, float t) const;

  void OnLoadEffect() override;
  bool OnUpdate() override;
  void OnEnd() override;
};
