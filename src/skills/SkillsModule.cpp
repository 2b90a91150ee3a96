/*
 * Connects the skills to the scene, roles, control, UI and widgets, which reach them through port
 * interfaces instead of the concrete classes. RegisterTypes announces the reflected types and the
 * config tables, and InstallServices hands one adapter object to each port. Adapters that work on
 * actions look up the row by id through Row and play it on the role's own player. Those in front
 * of a scene component fetch its current instance on every call and drop the call when there is
 * none.
 */
#include "skills/SkillsModule.h"

#include <unordered_set>

#include "core/LogManager.h"
#include "control/ControlPorts.h"
#include "core/ConfigTableFactory.h"
#include "engine/core/Engine.h"
#include "presentation/PresentationModule.h"
#include "roles/RoleObject.h"
#include "roles/RolesPorts.h"
#include "scene/ScenePorts.h"
#include "skills/ClientAoeSkillConfig.h"
#include "skills/ClientAoeSkillManager.h"
#include "skills/ClientSkillActionManager.h"
#include "skills/ClientSkillConfig.h"
#include "skills/ClientSkillManager.h"
#include "skills/SkillActionConfig.h"
#include "skills/SkillActionPlayer.h"
#include "skills/BuffFly.h"
#include "skills/SkillConfig.h"
#include "skills/SkillDistanceCheckers.h"
#include "skills/SkillRangeManager.h"
#include "skills/UIDamageLabelMgr.h"
#include "skills/SkillWarningManager.h"
#include "ui/UiSkillPorts.h"
#include "widgets/WidgetsPorts.h"
#include "engine/core/Reflect.h"

namespace {

// Each config table is passed as its name and a function that makes a new instance, so this
// function itself builds no table.
void RegisterTypes() {
  engine::Reflect<SkillActionPlayer>();
  engine::Reflect<SkillWarningManager>();
  ReflectClientAoeSkillManager();
  ReflectClientSkillManager();
  ReflectClientSkillActionManager();
  ConfigTableFactory::SetTable("ClientSkillConfig", [] { return NewConfigInstance<ClientSkillConfig>(); });
  ConfigTableFactory::SetTable("RandomEventConstConfig", [] { return NewConfigInstance<RandomEventConstConfig>(); });
  ConfigTableFactory::SetTable("ClientAoeSkillConfig", [] { return NewConfigInstance<ClientAoeSkillConfig>(); });
  ConfigTableFactory::SetTable("SkillActionConfig", [] { return NewConfigInstance<SkillActionConfig>(); });
  ConfigTableFactory::SetTable("SkillConfig", [] { return NewConfigInstance<SkillConfig>(); });
  ReflectSkillDistanceCheckers();
  ReflectSkillRangeManager();
  ReflectUIDamageLabelMgr();
  ReflectBuffFly();
}

// Null means either that the table is not there or that it gave no row for the id; callers can't
// tell the two apart. Nothing is caught here, so an exception from GetTab would reach the caller.
std::shared_ptr<SkillActionTab> Row(int32_t action) {
  const std::shared_ptr<SkillActionConfig>& table = SkillActionConfig::Instance.value();
  return table ? table->GetTab(action) : nullptr;
}

// The skill presentation as the roles reach it: each role's player and the table's rows.
class RoleSkillActions final : public IRoleSkillActions {
 public:
  std::shared_ptr<RoleActionPlayer> MakeActionPlayer(RoleObject& role) override {
    return std::make_shared<SkillActionPlayer>(&role);
  }
  std::shared_ptr<const RoleActionRow> GetActionTab(int32_t action) override { return Row(action); }
  bool HasActionRow(int32_t action) override { return Row(action) != nullptr; }
  // The first Blink event in the row's order decides and later ones are ignored. No row and a row
  // without a Blink event both give nullopt. An argument that is not found leaves that field of
  // BlinkEvent at its default, so a blink with only a time still counts as one.
  std::optional<BlinkEvent> FindBlink(int32_t action) override {
    std::shared_ptr<SkillActionTab> row = Row(action);
    if (!row) return std::nullopt;
    for (const SkillActionEventTab& e : row->EventTabs) {
      if (e.EventType != SkillActionEventType::Blink) continue;
      BlinkEvent blink;
      if (const SkillActionEventArgumentTab* speed = e.EventArgumentTabs.Find("speed")) blink.speed = speed->GetFloat();
      if (const SkillActionEventArgumentTab* time = e.EventArgumentTabs.Find("time")) blink.time = time->GetFloat();
      return blink;
    }
    return std::nullopt;
  }
  // A charge's stages are the row's ChargeBegin, ChargeEnd and ChargeHit timings on the role.
  void PlayCharge(RoleObject& role, int32_t action, ChargeStage stage) override {
    // A role without a player ignores the charge. Here the player gets the action's id, not its
    // row as in the UI and preview adapters.
    if (role.ActionPlayer) role.ActionPlayer->PlayAction(action, Timing(stage));
  }
  void StopCharge(RoleObject& role, int32_t action, ChargeStage stage) override {
    if (role.ActionPlayer) role.ActionPlayer->StopAction(action, Timing(stage));
  }

 private:
  // Adds the stage's number to ChargeBegin, so a stage of value 1 becomes ChargeBegin + 1. This
  // holds only while ChargeStage counts from 0 in the same order as the charge values of
  // SkillActionEventTime, without gaps; a value inserted in one enum has to be matched in the
  // other.
  static int32_t Timing(ChargeStage stage) {
    return static_cast<int32_t>(SkillActionEventTime::ChargeBegin) + static_cast<int32_t>(stage);
  }
};

// The skill rows as the roles and the scene manager consult them: a failing script or an answer
// that is no row gives no row, reported (a foreign answer once per id).
class RoleSkillRows final : public IRoleSkillRows {
 public:
  std::shared_ptr<SkillTab> GetSkillTab(int32_t id) override {
    const std::shared_ptr<SkillConfig>& table = SkillConfig::Instance.value();
    if (!table) return nullptr;
    try {
      return table->GetTab(id);
    } catch (const std::exception& e) {
      // insert tells whether the id is new, so an id that fails on three calls is logged once and
      // gives null three times. Without the set, a role asking again and again would fill the log.
      if (reported_.insert(id).second) LogManager::LogError(std::string("SkillConfig.GetTab: ") + e.what());
      return nullptr;
    }
  }

 private:
  std::unordered_set<int32_t> reported_;
};

// The scene manager's frame step counts the labels down and tracks the ranges; its skill-range
// event adds the ranges.
class SceneDamageLabels final : public ISceneDamageLabels {
 public:
  void UpdateDamageLabels() override { UIDamageLabelMgr::Instance()->OnUpdate(); }
};

class SceneSkillRanges final : public ISceneSkillRanges {
 public:
  void UpdateSkillRange() override {
    // A failure is logged here and goes no further, so the rest of the scene manager's frame step
    // still runs. The Add methods below have no such catch and pass exceptions on.
    try {
      SkillRangeManager::GetInstance()->UpdateSkillRang();
    } catch (const std::exception& e) {
      LogManager::LogError(e.what());
    }
  }
  void AddSkillRect(int32_t skill, engine::Vector3 centre, engine::Vector3 forward, float width, float height,
                    float time) override {
    SkillRangeManager::GetInstance()->AddSkillRect(skill, centre, forward, width, height, time);
  }
  void AddSkillSector(float inner, float outer, float angle, engine::Vector3 forward, int32_t skill, engine::Vector3 pos,
                      float time) override {
    SkillRangeManager::GetInstance()->AddSkillSector(inner, outer, angle, forward, skill, pos, time);
  }
  // The inner radius comes before the outer one, while the warnings' ShowRing takes `radius` first
  // and then `empty`. Both pairs are plain floats, so the compiler won't notice a swap.
  void AddSkillRing(float inner, float outer, int32_t skill, engine::Vector3 pos, float time) override {
    SkillRangeManager::GetInstance()->AddSkillRing(inner, outer, skill, pos, time);
  }
};

// The fire-ball speed that times the replayed chain hops.
class ControlSkillActions final : public IControlSkillActions {
 public:
  std::optional<float> FireBallMoveSpeed(int32_t action) override {
    const std::shared_ptr<SkillActionTab> row = Row(action);
    if (!row) return std::nullopt;
    // An empty answer stands only for a missing row; for an existing row the speed is passed on as
    // the row reports it.
    return row->GetFireBallMoveSpeed();
  }
};

// The UI's skill show: plays on the shown role's player.
class UiSkillActions final : public ISkillActions {
 public:
  bool HasTab(int32_t action) override { return Row(action) != nullptr; }
  void Play(engine::Object* role, int32_t action, int32_t timing, engine::Object* target) override {
    auto* ro = dynamic_cast<RoleObject*>(role);
    if (!ro || !ro->ActionPlayer) return;
    // A target that is null or no RoleObject becomes null, and the action is played without one.
    // The row is not tested either, so an unknown action reaches the player as a null row; HasTab
    // lets the caller ask first.
    ro->ActionPlayer->PlayAction(Row(action), timing, dynamic_cast<RoleObject*>(target), engine::Vector3(0, 0, 0));
  }
};

// The role preview's skill previews: the same plays on the previewed role.
class PreviewSkills final : public IPreviewSkills {
 public:
  bool HasTab(int32_t action) override { return Row(action) != nullptr; }
  void PlayAction(RoleObject& role, int32_t action, int32_t time, RoleObject* target, const engine::Vector3& position,
                  int32_t channel, int32_t buffCount, bool isEnemy) override {
    // Unlike the UI's play, this passes on the caller's position, channel, buff count and enemy
    // flag. A role without a player is skipped.
    if (role.ActionPlayer)
      role.ActionPlayer->PlayAction(Row(action), time, target, position, channel, buffCount, isEnemy, std::nullopt);
  }
};

// The ground warnings and role rings, drawn by the warning manager on the scene manager's object.
class SkillWarnings final : public ISceneSkillWarnings, public IRoleSkillWarnings {
 public:
  void AddComponents(engine::GameObject& go) override {
    // Keeps a repeated call from adding a second manager, whose Awake would take over Instance
    // while the warnings of the first were still live.
    if (!go.GetComponent<SkillWarningManager>()) go.AddComponent<SkillWarningManager>();
  }
  void ShowRing(engine::Vector2 pos, float radius, float empty, const std::string& mat, float time) override {
    // Instance is null before a manager has woken and again after its OnDestroy. A warning asked
    // for then is dropped without being queued, and Record doesn't count it as skipped.
    if (SkillWarningManager* m = SkillWarningManager::Instance.get()) m->ShowRing(pos, radius, empty, mat, time);
  }
  void ShowSector(engine::Vector2 pos, engine::Vector2 forward, float radius, float empty, float angle,
                  const std::string& mat, float time) override {
    if (SkillWarningManager* m = SkillWarningManager::Instance.get())
      m->ShowSector(pos, forward, radius, empty, angle, mat, time);
  }
  void ShowRect(engine::Vector2 pos, engine::Vector2 forward, float width, float height, const std::string& mat,
                float time) override {
    if (SkillWarningManager* m = SkillWarningManager::Instance.get()) m->ShowRect(pos, forward, width, height, mat, time);
  }
  void ShowRoleRing(RoleObject& role, float radius, float empty, const std::string& mat, float time) override {
    // The role comes as a reference, so the null check in the manager's ShowRoleRing is for other
    // callers.
    if (SkillWarningManager* m = SkillWarningManager::Instance.get()) m->ShowRoleRing(&role, radius, empty, mat, time);
  }
};

// The server-announced area skills, run by their manager on the scene manager's object.
class SceneAoeSkills final : public ISceneAoeSkills {
 public:
  void AddComponents(engine::GameObject& go) override {
    if (!go.GetComponent<ClientAoeSkillManager>()) go.AddComponent<ClientAoeSkillManager>();
  }
  void AddSkill(uint32_t uid, int32_t id, uint32_t att, float start, uint32_t seed, engine::Vector2 pos,
                engine::Vector2 target, uint32_t role1, uint32_t role2, uint32_t param) override {
    // The skill is not kept for later when there is no manager, so the component has to be in
    // place before the first announcement.
    if (ClientAoeSkillManager* m = ClientAoeSkillManager::Instance.get())
      m->AddSkill(uid, id, att, start, seed, pos, target, role1, role2, param);
  }
  void RemoveSkill(uint32_t uid) override {
    if (ClientAoeSkillManager* m = ClientAoeSkillManager::Instance.get()) m->RemoveSkill(uid);
  }
  void RemoveAllSkill() override {
    if (ClientAoeSkillManager* m = ClientAoeSkillManager::Instance.get()) m->RemoveAllSkill();
  }
};

// The vehicle weapon skills and their stages, on the scene manager's object; other players'
// stages from the scene manager and from the replay of a vehicle driver's queue.
class WeaponSkills final : public ISceneWeaponSkills, public IWeaponStageReplay {
 public:
  void AddComponents(engine::GameObject& go) override {
    // The two managers are tested separately, so an object that already has one gets just the
    // other.
    if (!go.GetComponent<ClientSkillManager>()) go.AddComponent<ClientSkillManager>();
    if (!go.GetComponent<ClientSkillActionManager>()) go.AddComponent<ClientSkillActionManager>();
  }
  void PlayClientSkillAction(int32_t skill, int32_t type, uint32_t att, RoleObject* target, engine::Vector3 p1,
                             engine::Vector3 p2) override {
    // Brings the scene manager's call into the form the replay uses: a target with UserId 42 is
    // passed as 42, no target as 0. Both ways then share the null check in PlayAction.
    PlayAction(skill, type, att, target ? target->UserId : 0, p1, p2);
  }
  void PlayAction(int32_t skill, int32_t type, uint32_t att, uint32_t target, engine::Vector3 pos1,
                  engine::Vector3 pos2) override {
    if (ClientSkillActionManager* m = ClientSkillActionManager::Instance.get())
      m->PlayAction(skill, type, att, target, pos1, pos2);
  }
};

// Warnings and weapons each implement two interfaces, so one object goes to two ports and the
// pointer converts to the base that each port expects. The ports receive plain addresses and no
// ownership, so the adapters, which come from engine.services, must live as long as the ports use
// them.
void InstallServices(engine::Engine& engine) {
  SkillWarnings& warnings = engine.services.Get<SkillWarnings>();
  ScenePorts::SetSkillWarnings(&warnings);
  ScenePorts::SetAoeSkills(&engine.services.Get<SceneAoeSkills>());
  WeaponSkills& weapons = engine.services.Get<WeaponSkills>();
  ScenePorts::SetWeaponSkills(&weapons);
  ControlPorts::SetWeaponStages(&weapons);
  RolesPorts::SetSkillWarnings(&warnings);
  RolesPorts::SetSkillActions(&engine.services.Get<RoleSkillActions>());
  RolesPorts::SetSkillRows(&engine.services.Get<RoleSkillRows>());
  ScenePorts::SetDamageLabels(&engine.services.Get<SceneDamageLabels>());
  ScenePorts::SetSkillRanges(&engine.services.Get<SceneSkillRanges>());
  UiSkillPorts::SetSkillActions(&engine.services.Get<UiSkillActions>());
  WidgetsPorts::SetSkills(&engine.services.Get<PreviewSkills>());
  ControlPorts::SetSkillActions(&engine.services.Get<ControlSkillActions>());
}

}  // namespace

const engine::Module& SkillsModule() {
  // Built on the first call and then shared, so each caller gets the same address. Calling
  // PresentationModule() here obtains that descriptor first, whatever the order in which globals
  // of different source files are initialised. The two function pointers are only stored; nothing
  // is registered or installed by asking for the module.
  static const engine::Module m{"skills", {&PresentationModule()}, &RegisterTypes, &InstallServices};
  return m;
}
