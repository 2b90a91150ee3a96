#pragma once

#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/physics/RaycastHit.h"
#include "skills/ClientSkillManager.h"

namespace engine {
class Collider;
class Transform;
}  // namespace engine
class ClientSkillLogicBullet;
class ClientSkillLogicGroundBomb;
class RandomEventConstTab;

// The weapon skill of the row's kind, or none for a kind outside 1 to 6.
std::unique_ptr<ClientSkillManager::ClientSkillBase> MakeClientSkill(std::shared_ptr<ClientSkillTab> tab);

// A bullet along the screen-centre aim that stops at the first role it may hit or at a wall; a
// role it may not hit lets it fly on.
class ClientSkillManager::ClientSkillBullet : public ClientSkillBase {
 public:
  explicit ClientSkillBullet(std::shared_ptr<ClientSkillTab> tab);
  std::shared_ptr<ClientSkillLogicBullet> bullet;
  engine::Vector3 LastPosition;
  engine::RaycastHit hit;
  bool IsStart = false;

  bool OnUpdate() override;

 protected:
  // The shot met `hit` (on `role`, or on no role): report and play the last stage.
  virtual void OnHit(RoleObject* role);
};

// A shell: the same flight, reported as a ground hit wherever it ends.
class ClientSkillManager::ClientSkillShell : public ClientSkillBullet {
 public:
  using ClientSkillBullet::ClientSkillBullet;

 protected:
  void OnHit(RoleObject* role) override;
};

// A flame cone at the muzzle that ticks every "argu3" seconds for "argu2" seconds.
class ClientSkillManager::ClientSkillFire : public ClientSkillBase {
 public:
  explicit ClientSkillFire(std::shared_ptr<ClientSkillTab> tab);
  float lastTime = 0;
  engine::Ref<engine::Transform> fireBone;

  bool OnUpdate() override;
  // One tick over the colliders in the flame sphere.
  void Tick();

 private:
  std::vector<engine::Collider*> colliders_;  // reused, grown to the role registry
};

// A burst around the muzzle, one pass.
class ClientSkillManager::ClientSkillBall : public ClientSkillBase {
 public:
  explicit ClientSkillBall(std::shared_ptr<ClientSkillTab> tab);
  engine::Ref<engine::Transform> fireBone;

  bool OnUpdate() override;
};

// A bomb dropped from the vehicle's bone onto the bomb sight's ground point.
class ClientSkillManager::ClientSkillGroundBomb : public ClientSkillBase {
 public:
  explicit ClientSkillGroundBomb(std::shared_ptr<ClientSkillTab> tab);
  std::shared_ptr<ClientSkillLogicGroundBomb> bomb;
  engine::Vector3 TargetPosition;
  bool IsHitGround = false;
  bool IsStart = false;
  std::shared_ptr<RandomEventConstTab> m_RandomEventConst;

  bool OnUpdate() override;

 private:
  // The landing: the Target stage and the hits; the skill is finished after it.
  void Land();
};

// A strike at the bomb sight, one pass.
class ClientSkillManager::ClientSkillLighting : public ClientSkillBase {
 public:
  explicit ClientSkillLighting(std::shared_ptr<ClientSkillTab> tab);
  engine::Vector3 TargetPosition;

  bool OnUpdate() override;
};
