/*
 * Runs the weapon skills that scripts start and carries their stages and hits out to the
 * presentation and to Lua. A click looks up the row, builds the skill, which notes the current
 * seat and vehicle, and appends it to `skillList`; `Update` then calls each skill once a frame and
 * removes it when it is finished. Skills reach the manager through `Instance`, so their stages are
 * dropped while none is set.
 */
#include "skills/ClientSkillManager.h"

#include <cmath>
#include <exception>
#include <string>
#include <utility>

#include "core/ConstDefine.h"
#include "core/LogManager.h"
#include "core/LuaClient.h"
#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "net/NetWorkManager.h"
#include "presentation/CameraManager.h"
#include "roles/BusTab.h"
#include "roles/RoleObject.h"
#include "scene/SceneManager.h"
#include "skills/ClientSkillActionManager.h"
#include "skills/ClientSkillConfig.h"
#include "skills/ClientSkillFlights.h"
#include "skills/ClientSkillKinds.h"

using engine::Vector3;
using Base = ClientSkillManager::ClientSkillBase;

// ---- the manager ----

ClientSkillManager::ClientSkillManager() = default;
// Defined here, where `ClientSkillBase` is a complete type, as deleting the skills through
// `skillList` needs.
ClientSkillManager::~ClientSkillManager() = default;

void ClientSkillManager::Awake() { Instance = this; }

void ClientSkillManager::OnDestroy() {
  // A newer manager may have registered itself since, and its entry must stay.
  if (Instance.get() == this) Instance = nullptr;
}

void ClientSkillManager::ClickClientSkill(int32_t id) {
  const std::shared_ptr<ClientSkillConfig>& table = ClientSkillConfig::Instance.value();
  std::shared_ptr<ClientSkillTab> row = table ? table->GetTab(id) : nullptr;
  if (!row) return;
  std::unique_ptr<ClientSkillBase> skill = MakeClientSkill(row);
  if (!skill) return;
  skillList.push_back(std::move(skill));
  ++Record.value().shots;
}

void ClientSkillManager::PlayAction(int32_t skill, int32_t type, uint32_t att, uint32_t target, Vector3 pos,
                                    Vector3 pos2, std::shared_ptr<ClientSkillLogicBulletBase> bullet) {
  if (ClientSkillActionManager* stages = ClientSkillActionManager::Instance.get())
    stages->PlayAction(skill, type, att, target, pos, pos2, std::move(bullet));
  LuaClient* lua = LuaClient::Instance.get();
  if (!lua) return;
  const std::shared_ptr<NetWorkManager>& net = NetWorkManager::Instance();
  const int32_t time = StageTime(net ? net->SeverTime() : 0.0);
  // A script error is logged here; let through, it would reach `Update` and end the skill.
  try {
    lua->CallFunction("GameData.SendClientSkill", skill, type, att, target, time, pos.x, pos.y, pos.z, pos2.x, pos2.y,
                      pos2.z);
  } catch (const std::exception& e) {
    LogManager::LogError(std::string("ClientSkillManager: Lua GameData.SendClientSkill failed: ") + e.what());
  }
}

int32_t ClientSkillManager::StageTime(double severTime) {
  const double ms = std::trunc(severTime * 1000.0);
  // Beyond 64 bits (or no number) the clock has no meaning left; it reads 0.
  if (!(std::fabs(ms) < 9.2e18)) return 0;
  // Going through unsigned keeps the low 32 bits: 2147484 s is 2147484000 ms, which is sent as
  // -2147483296.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(ms)));
}

bool ClientSkillManager::CanAttack(RoleObject* target, const ClientSkillTab* tab) {
  if (!tab || !target || target->IsMainPlayer) return false;
  switch (tab->eCurrentTargetType) {
    case TargetType::TypeAll: return true;
    case TargetType::TypeEnemy: return target->EnemyCamp();
    case TargetType::TypeFriend: return target->Friend();
  }
  // Reached when the row's target type is none of the three: such a row hits nobody.
  return false;
}

void ClientSkillManager::Update() {
  // From last to first; a skill a report starts joins the end and waits for the next frame.
  for (std::size_t i = skillList.size(); i-- > 0;) {
    bool finished = false;
    try {
      // The call may start another skill and so regrow the list; the running skill stays put
      // because the list holds pointers.
      finished = skillList[i]->OnUpdate();
    } catch (const std::exception& e) {
      LogManager::LogError(std::string("ClientSkillManager: ") + e.what());
      finished = true;
    }
    // Erasing shifts only entries already visited or added this frame, so the countdown skips
    // none.
    if (finished) skillList.erase(skillList.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// ---- what every kind shares ----

Base::ClientSkillBase(std::shared_ptr<ClientSkillTab> tab) : StartTime(engine::Time::time()), Tab(std::move(tab)) {
  // Taken once: leaving the vehicle mid-shot changes neither the seat used for the radius nor the
  // attacker id. Without a vehicle the id stays 0.
  if (RoleObject* main = MainPlayer()) {
    CurrentBusSeatTab = main->BusSeatTab;
    if (RoleObject* vehicle = main->BusRole.get()) m_iBusRoleUserID = vehicle->UserId;
  }
}

bool Base::Waiting() const { return engine::Time::time() - StartTime < Tab->AnimTime; }

bool Base::SeatRadius(float& radius) const {
  const auto* seat = dynamic_cast<const BusSeatTab*>(CurrentBusSeatTab.get());
  if (!seat) return false;
  radius = seat->BombRadius;
  return true;
}

engine::Transform* Base::GetFireBone() const {
  if (!Tab) return nullptr;
  if (CameraManager* camera = CameraManager::Instance.get())
    if (RoleObject* model = camera->FirstPersonCameraModel.get())
      if (auto bone = model->GetBoneDic().find(Tab->BusFireBone); bone != model->GetBoneDic().end() && bone->second)
        return bone->second.get();
  // With no first-person model, or no such bone on it, the shot starts at the main player; without
  // one the result is null, so callers must check.
  RoleObject* main = MainPlayer();
  return main ? main->transform() : nullptr;
}

const engine::RaycastHit& Base::GetNearestPoint(int iNum) const {
  std::size_t best = 0;
  for (std::size_t i = 1; i < static_cast<std::size_t>(iNum) && i < m_results.size(); ++i)
    if (m_results[i].distance < m_results[best].distance) best = i;
  return m_results[best];
}

void Base::Stage(int32_t type, uint32_t target, Vector3 pos, Vector3 pos2,
                 std::shared_ptr<ClientSkillLogicBulletBase> bullet) {
  if (ClientSkillManager* manager = ClientSkillManager::Instance.get())
    manager->PlayAction(Tab->Id, type, m_iBusRoleUserID, target, pos, pos2, std::move(bullet));
}

void Base::ReportHit(uint32_t target, float x, float z) {
  // Counted before the Lua check, so the run summary includes hits that could not be sent.
  ++Record.value().hits;
  LuaClient* lua = LuaClient::Instance.get();
  if (!lua) return;
  try {
    lua->CallFunction("GameData.SendUseSkill", Tab->HitSkill, target, x, z);
  } catch (const std::exception& e) {
    LogManager::LogError(std::string("ClientSkillManager: Lua GameData.SendUseSkill failed: ") + e.what());
  }
}

// The result is a member that the next call refills, so do not hold it across calls.
const std::vector<engine::Ref<RoleObject>>& Base::RolesNow() {
  roles_.clear();
  if (SceneManager* scene = SceneManager::Instance.get())
    for (const auto& [id, role] : scene->allRole) roles_.push_back(role);
  return roles_;
}

// The role is looked up on the collider's parent. A collider without a parent, or whose parent has
// no role, yields null, which a bullet treats as a wall.
RoleObject* Base::RoleOfCollider(engine::Collider* collider) {
  engine::Transform* parent = collider ? collider->transform()->parent() : nullptr;
  return parent ? parent->gameObject()->GetComponent<RoleObject>() : nullptr;
}

RoleObject* Base::MainPlayer() {
  SceneManager* scene = SceneManager::Instance.get();
  return scene ? scene->MainPlayer.get() : nullptr;
}

// The scripts' `PlayAction` has no flight argument, so their stages pass a null bullet.
void ReflectClientSkillManager() {
  engine::Reflect<ClientSkillManager>()
      .StaticProp("Instance", [] { return ClientSkillManager::Instance.get(); })
      .Method("ClickClientSkill", &ClientSkillManager::ClickClientSkill)
      .Method("PlayAction",
              [](ClientSkillManager& m, int32_t skill, int32_t type, uint32_t att, uint32_t target, Vector3 pos,
                 Vector3 pos2) { m.PlayAction(skill, type, att, target, pos, pos2); })
      .Static("CanAttack", [](RoleObject* target, std::shared_ptr<ClientSkillTab> tab) { return ClientSkillManager::CanAttack(target, tab.get()); });
}
