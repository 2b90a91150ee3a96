#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/text/SlotDictionary.h"
#include "skills/PooledEffect.h"

namespace engine {
class GameObject;
}
class ClientAoeSkillTab;
class RoleObject;

// The client hit tests of server-announced area skills. The server announces a skill once (its
// instance id, its row of "Config/client_aoe_skill.txt", its start, a seed, the attacker, two
// ground points, two role ids and one parameter); from then on the skill's shape tests the main
// player every frame, shows its effect, and reports hits to the scripts
// ("GameData.SendClientAoeSkillHit", or "GameData.SendClientAoeSkillInOut" for the beam). Each
// client tests its own player only. The scene manager adds it to its object.
//
// The reports run inside the step; a script that adds or removes a skill from a report has its
// change applied when the step's walk is over, so the walk never sees the set change under it.
class ClientAoeSkillManager : public engine::Behaviour {
  MM_OBJECT(ClientAoeSkillManager, engine::Behaviour)
 public:
  class ClientAoeSkillBase;
  class ClientAoeSkillRotationRect;
  class ClientAoeSkillRoleLine;
  class ClientAoeSkillBack;
  class ClientAoeSkillColliderLine;
  class ClientAoeSkillMoveRotationRect;
  class ClientAoeSkillBulletBarrage;
  class ClientAoeSkillColliderMove;
  class ClientAoeSkillSpaceRect;
  class ClientAoeSkillHighRing;

  static inline engine::PerEngine<engine::Ref<ClientAoeSkillManager>> Instance;

  // What the run's area skills did, for the run summary.
  struct Activity {
    int64_t added = 0;    // skills started
    int64_t hits = 0;     // hits reported
    int64_t inOuts = 0;   // beam entries and exits reported
  };
  static inline engine::PerEngine<Activity> Record;

  ClientAoeSkillManager();
  ~ClientAoeSkillManager() override;

  // The running skills by instance id; the manager owns them.
  engine::InsertionOrderedMap<uint32_t, std::unique_ptr<ClientAoeSkillBase>> EffectDic;
  // The ids that finished during the current step.
  std::vector<uint32_t> deleteKeys;

  // Starts skill `uid` with row `id`; `time` is its start on the local game clock and `pos` and
  // `target` are ground points (x, z). A running uid only takes `param` (ChangeSkillData); a row
  // that is missing or of no known shape is dropped.
  void AddSkill(uint32_t uid, int32_t id, uint32_t att, float time, uint32_t seed, engine::Vector2 pos,
                engine::Vector2 target, uint32_t role1, uint32_t role2, uint32_t param);
  // Moves a running beam to another role; nothing for any other shape or an id not running.
  void ChangeSkillData(uint32_t uid, uint32_t param);
  // Ends a running skill; nothing for an id not running.
  void RemoveSkill(uint32_t uid);
  // Ends every running skill, in start order.
  void RemoveAllSkill();

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  struct Announcement {
    uint32_t uid = 0;
    int32_t id = 0;
    uint32_t att = 0;
    float time = 0;
    uint32_t seed = 0;
    engine::Vector2 pos, target;
    uint32_t role1 = 0, role2 = 0, param = 0;
  };
  // A change asked for while the step walks the skills.
  struct Deferred {
    enum class Kind { Add, Remove, RemoveAll } kind = Kind::Add;
    Announcement add;
    uint32_t uid = 0;
  };

  void AddNow(const Announcement& a);
  void RemoveNow(uint32_t uid);
  void RemoveAllNow();
  void ApplyDeferred();

  bool walking_ = false;
  std::vector<Deferred> deferred_;
};

// What every shape shares: the time window, the damage interval, the height check, the reports,
// and the loading and release of the effect.
class ClientAoeSkillManager::ClientAoeSkillBase {
 public:
  // `time` is the announced start on the local clock; the skill starts `PreTime` after it.
  ClientAoeSkillBase(std::shared_ptr<ClientAoeSkillTab> tab, uint32_t uid, uint32_t att, float time);
  virtual ~ClientAoeSkillBase();
  ClientAoeSkillBase(const ClientAoeSkillBase&) = delete;
  ClientAoeSkillBase& operator=(const ClientAoeSkillBase&) = delete;

  uint32_t UserId = 0;
  std::shared_ptr<ClientAoeSkillTab> Tab;
  float StartTime = 0;       // game time
  float LastDamageTime = 0;  // game time of the last hit
  uint32_t AttackerUserID = 0;
  engine::Ref<engine::GameObject> Effect;
  bool IsLoad = false;  // the effect has been requested
  bool IsEnd = false;

  // The effect has arrived.
  virtual void OnLoadEffect() {}
  // One frame of the shape; true when the skill is finished.
  virtual bool OnUpdate() { return false; }
  // The skill ends: the effect goes back to the pool.
  virtual void OnEnd();

  // Asks the effect pool for the row's effect, once per skill.
  void LoadEffect();
  // Puts `go` and everything under it, inactive parts included, on `layer`.
  static void SetLayer(engine::GameObject* go, int32_t layer);
  // The main player stands within the row's height tolerance ("argu3") of the ground under it.
  bool IsMainPlayerHeightValid(engine::Vector3 playerPosition) const;

 protected:
  enum class Window { Waiting, Active, Finished };
  // Before the start, between start and end, or past the end.
  Window TimeWindow(float now) const;
  // What an update outside the window answers (false before the start, true past the end);
  // nothing inside it.
  std::optional<bool> OutsideWindow(float now) const;
  float EndTime() const;
  // The interval since the last hit is over.
  bool DamageReady(float now) const;
  // "GameData.SendClientAoeSkillHit"(hit skill, attacker), with the last hit at `now`.
  void ReportHit(float now);
  // "GameData.SendClientAoeSkillInOut"(uid, inside).
  void ReportInOut(bool inside);

  static RoleObject* MainPlayer();
  static RoleObject* RoleById(uint32_t id);
  static engine::Vector2 GroundPoint(engine::Vector3 p) { return {p.x, p.z}; }
  // The ground under a ground point; the point at height 0 where the map has no ground.
  static engine::Vector3 GroundUnder(engine::Vector2 p);

 private:
  PooledEffect effect_;
};

void ReflectClientAoeSkillManager();
