#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"
#include "engine/math/Vector3.h"
#include "engine/physics/RaycastHit.h"

namespace engine {
class Collider;
class Transform;
}  // namespace engine
class ClientSkillLogicBulletBase;
class ClientSkillTab;
class RoleObject;
class TabBase;

// The weapon skills of a vehicle seat, aimed and hit-tested by the client: the scripts start one
// with `ClickClientSkill(id)`; it aims from the seat's muzzle toward the screen centre or the bomb
// sight, flies its bullet, shell or bomb, reports each hit ("GameData.SendUseSkill") and plays and
// sends each stage of the shot ("GameData.SendClientSkill"). The scene manager adds it to its
// object. Skills survive scene changes; each ends by itself.
class ClientSkillManager : public engine::Behaviour {
  MM_OBJECT(ClientSkillManager, engine::Behaviour)
 public:
  class ClientSkillBase;
  class ClientSkillBullet;
  class ClientSkillShell;
  class ClientSkillFire;
  class ClientSkillBall;
  class ClientSkillGroundBomb;
  class ClientSkillLighting;

  static inline engine::PerEngine<engine::Ref<ClientSkillManager>> Instance;

  // What the run's weapon skills did, for the run summary: skills started, hits reported.
  struct Activity {
    int64_t shots = 0;
    int64_t hits = 0;
  };
  static inline engine::PerEngine<Activity> Record;

  ClientSkillManager();
  ~ClientSkillManager() override;

  // The running weapon skills, in start order.
  std::vector<std::unique_ptr<ClientSkillBase>> skillList;

  // Starts weapon skill `id`; nothing for an id without a row or a row of no known kind.
  void ClickClientSkill(int32_t id);
  // Plays one stage here and sends it to the server for the other players.
  void PlayAction(int32_t skill, int32_t type, uint32_t att, uint32_t target, engine::Vector3 pos,
                  engine::Vector3 pos2, std::shared_ptr<ClientSkillLogicBulletBase> bullet = nullptr);
  // Whether `tab` may hit `target`: never the main player, else by the row's target type.
  static bool CanAttack(RoleObject* target, const ClientSkillTab* tab);

  // The stage time sent with a stage: the server time in milliseconds, taken in 64 bits and
  // wrapped into 32 (a clock past 24.8 days goes negative rather than overflowing).
  static int32_t StageTime(double severTime);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
};

// What every kind shares: the row, the seat and vehicle at creation, the muzzle, the cast buffer
// and the stages and reports.
class ClientSkillManager::ClientSkillBase {
 public:
  static constexpr int kResults = 10;
  explicit ClientSkillBase(std::shared_ptr<ClientSkillTab> tab);
  virtual ~ClientSkillBase() = default;
  ClientSkillBase(const ClientSkillBase&) = delete;
  ClientSkillBase& operator=(const ClientSkillBase&) = delete;

  float StartTime = 0;
  std::shared_ptr<ClientSkillTab> Tab;
  std::shared_ptr<TabBase> CurrentBusSeatTab;  // the main player's seat at creation
  uint32_t m_iBusRoleUserID = 0;              // the vehicle the main player rode at creation
  std::array<engine::RaycastHit, kResults> m_results{};

  // One frame; true when the skill is finished.
  virtual bool OnUpdate() { return false; }
  // The muzzle: the row's bone on the first-person vehicle model, else the main player.
  engine::Transform* GetFireBone() const;
  // The nearest of the first `iNum` cast hits.
  const engine::RaycastHit& GetNearestPoint(int iNum) const;

 protected:
  // The row's delay from the trigger to the shot has not passed yet.
  bool Waiting() const;
  // The bombing radius of the seat at creation, or none.
  bool SeatRadius(float& radius) const;
  void Stage(int32_t type, uint32_t target, engine::Vector3 pos, engine::Vector3 pos2,
             std::shared_ptr<ClientSkillLogicBulletBase> bullet = nullptr);
  // "GameData.SendUseSkill"(hit skill, target or 0 for the ground, x, z).
  void ReportHit(uint32_t target, float x, float z);
  // The roles of the registry as they stand now: reports may change the registry.
  const std::vector<engine::Ref<RoleObject>>& RolesNow();
  static RoleObject* RoleOfCollider(engine::Collider* collider);
  static RoleObject* MainPlayer();

 private:
  std::vector<engine::Ref<RoleObject>> roles_;
};

void ReflectClientSkillManager();
