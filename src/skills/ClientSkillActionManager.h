#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"
#include "engine/math/Vector3.h"
#include "skills/PooledEffect.h"

namespace engine {
class GameObject;
}
class ClientSkillLogicBulletBase;
class RoleObject;

// Shows the stages of vehicle weapon skills on the roles: the weapon skill's presentation action
// at the timing of each stage, and the projectile effect of a shot while it flies. The main
// player's own shots follow the flight their weapon skill computes; other players' shots, which
// arrive as stages, fly on here from the Bullet stage's start and direction (or end point). The
// scene manager adds it to its object.
class ClientSkillActionManager : public engine::Behaviour {
  MM_OBJECT(ClientSkillActionManager, engine::Behaviour)
 public:
  // The stage of a weapon skill, sent to the server and received back for other players.
  enum class ActionType : int32_t { Begin = 0, Bullet = 1, Target = 2, Hit = 3 };

  // One projectile effect in flight.
  class BulletEffect {
   public:
    // `update`: this effect advances the flight itself (other players' shots).
    BulletEffect(RoleObject* ro, std::shared_ptr<ClientSkillLogicBulletBase> bullet, std::string path, bool update);
    ~BulletEffect();
    BulletEffect(const BulletEffect&) = delete;
    BulletEffect& operator=(const BulletEffect&) = delete;

    engine::Ref<engine::GameObject> Effect;
    std::shared_ptr<ClientSkillLogicBulletBase> Bullet;
    engine::Ref<RoleObject> Ro;
    bool NeedUpdate = false;
    bool IsEnd = false;
    std::string EffectPath;
    engine::Vector3 lastPosition;

    // One frame; true when the effect is to be removed.
    bool Update();
    // Both roles present with one server id.
    bool IsSameBullet(RoleObject* role) const;
    // Ends the effect once: the flight forgets it and the instance goes back to the pool.
    void OnEnd();
    static void SetLayer(engine::GameObject* go, int32_t layer);

   private:
    PooledEffect pooled_;
  };

  static inline engine::PerEngine<engine::Ref<ClientSkillActionManager>> Instance;

  // What the run's stages did, for the run summary: stages shown and bullet effects started.
  struct Activity {
    int64_t stages = 0;
    int64_t bulletEffects = 0;
  };
  static inline engine::PerEngine<Activity> Record;

  ClientSkillActionManager();
  ~ClientSkillActionManager() override;

  std::vector<std::unique_ptr<BulletEffect>> BulletEffectList;

  // Plays stage `type` of weapon skill `skill` of vehicle (or player) `att` on `target` (server
  // ids), with the stage's two points and, for the main player's own Bullet stage, its flight.
  // Nothing unless both ids are registered roles and the skill and its action have rows.
  void PlayAction(int32_t skill, int32_t type, uint32_t att, uint32_t target, engine::Vector3 pos, engine::Vector3 pos2,
                  std::shared_ptr<ClientSkillLogicBulletBase> b = nullptr);
  // Ends and removes every bullet effect of that role.
  void RemoveBulletEffect(RoleObject* role);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
};

void ReflectClientSkillActionManager();
