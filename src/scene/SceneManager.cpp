// The scene manager's creation, the look-ups over its registries, the timed-object lists and the
// per-frame step.
#include "scene/SceneManager.h"

#include <cmath>
#include <exception>

#include "core/LogManager.h"
#include "core/LuaClient.h"
#include "core/MyMath.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/scene/SceneManager.h"
#include "engine/core/Time.h"
#include "net/NetWorkManager.h"
#include "resource/ResourceManager.h"
#include "resource/RoleResManager.h"
#include "roles/RoleObject.h"
#include "roles/RoleObjectPool.h"
#include "scene/SceneLua.h"
#include "scene/ScenePending.h"
#include "scene/ScenePorts.h"

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

using scene::CallLua;

void DupTeleport::SetInOrOut(bool bSetting) {
  if (bSetting == mInside) return;
  // The flag changes before the script call, so a handler that reads it or sets the same state
  // again sees the new value and causes no second report.
  mInside = bSetting;
  CallLua("OnRunIntoDupTeleport", mInside, nTabID, nUniqueID);
}

// ---- creation ----

void SceneManager::Awake() {
  Instance = this;
  GameObject& go = *gameObject();
  if (!go.GetComponent<RoleObjectPool>()) go.AddComponent<RoleObjectPool>();
  RoleResManager::AddTo(go);
  ScenePorts::Settings().AddComponents(go);
  ScenePorts::Effects().AddTo(go);
  ScenePorts::SkillWarnings().AddComponents(go);
  ScenePorts::WeaponSkills().AddComponents(go);
  ScenePorts::AoeSkills().AddComponents(go);
  ScenePorts::TaskActions().AddComponents(go);
  ScenePorts::Control().AddComponents(go);
  // Both tick clocks start at the current time; from zero, the first tick would come at once and
  // report the whole run so far as elapsed.
  lastCallSysTickTime = engine::Time::time();
  lastCallSysMinTickTime = lastCallSysTickTime;
  engine::SceneManager::sceneLoaded() +=
      engine::Delegate<void(engine::Scene*, engine::LoadSceneMode)>::Member(this, &SceneManager::OnSceneLoaded);
}

void SceneManager::OnDestroy() {
  // Must name the same object and member as the subscription in Awake; left in place, the event
  // would call into a destroyed manager.
  engine::SceneManager::sceneLoaded() -=
      engine::Delegate<void(engine::Scene*, engine::LoadSceneMode)>::Member(this, &SceneManager::OnSceneLoaded);
  // Cleared only while it still points here, so a manager that woke later and took the slot keeps
  // it.
  if (Instance.get() == this) Instance = nullptr;
}

// ---- look-ups ----

template <class K>
RoleObject* SceneManager::Live(const Registry<K>& registry, const K& key) {
  // Two cases end in the same null: the key is not registered, or it is but the role object behind
  // the reference is gone. Callers need only one check.
  const engine::Ref<RoleObject>* ref = registry.Find(key);
  return ref ? ref->get() : nullptr;
}

// The registries' key types; the other files of the scene manager use these.
template RoleObject* SceneManager::Live<uint32_t>(const Registry<uint32_t>&, const uint32_t&);
// The template's body is in this source file, so other files link only against the key types
// instantiated here; a registry with a new key type needs its own line.
template RoleObject* SceneManager::Live<uint64_t>(const Registry<uint64_t>&, const uint64_t&);
template RoleObject* SceneManager::Live<int32_t>(const Registry<int32_t>&, const int32_t&);

RoleObject* SceneManager::GetRoleObject(uint32_t roleId) const { return Live(allRole, roleId); }

RoleObject* SceneManager::GetRoleObjByRoleId(uint64_t roleId) const { return Live(allPlayersRoleId, roleId); }

Vector3 SceneManager::GetRolePos(uint32_t uniqueId) const {
  RoleObject* ro = GetRoleObject(uniqueId);
  return ro ? ro->transform()->position() : Vector3();
}

float SceneManager::GetRoleToSegDis(uint32_t uniqueId, Vector2 line1, Vector2 line2) const {
  RoleObject* ro = GetRoleObject(uniqueId);
  // The largest float loses each "nearer than" comparison, so an unknown role can't win a search.
  if (!ro) return std::numeric_limits<float>::max();
  const Vector3 p = ro->transform()->position();
  // Measured on the ground plane: world z becomes the second coordinate and height is ignored.
  return MyMath::PointToSegDis(Vector2(p.x, p.z), line1, line2);
}

RoleObject* SceneManager::GetNearestRoleToSeg(const std::optional<std::vector<uint32_t>>& targetIdList, Vector2 line1,
                                              Vector2 line2) const {
  if (!targetIdList) return nullptr;
  RoleObject* best = nullptr;
  float bestDis = std::numeric_limits<float>::max();
  for (uint32_t id : *targetIdList) {
    RoleObject* ro = GetRoleObject(id);
    if (!ro) continue;
    const float dis = GetRoleToSegDis(id, line1, line2);
    // Strictly less, so of two roles at equal distance the one listed first wins.
    if (dis < bestDis) {
      bestDis = dis;
      best = ro;
    }
  }
  return best;
}

uint32_t SceneManager::FindNearTarget() const {
  RoleObject* main = MainPlayer.get();
  if (!main) return 0;
  const Vector3 mainPos = main->transform()->position();
  auto near = [&](RoleObject* ro) {
    // Squared distance against 16 means closer than 4 units, height included: an offset of (3, 0,
    // 2) gives 13 and is near, (4, 0, 0) gives 16 and is not.
    return ro && !ro->IsHide && (ro->transform()->position() - mainPos).sqrMagnitude() < 16.0f;
  };
  // The selected monster goes first, so the answer stays on it while others are in range. A
  // selection that is not a monster finds nothing in this registry and falls through.
  if (near(Live(allMonsters, MainPlayerSelectId))) return MainPlayerSelectId;
  // Returns the first monster in range in insertion order, which need not be the closest.
  for (const auto& [id, ref] : allMonsters)
    if (near(ref.get())) return id;
  return 0;
}

bool SceneManager::IsMainPlayer(const RoleObject* ro) const {
  if (!ro) return false;
  // A role without a master is nobody's pet, also while no main player has a role id.
  if (ro->IsMainPlayer || (ro->MasterId != 0 && ro->MasterId == MainPlayerRoleId)) return true;
  // Two vehicle cases remain: the role is what the main player rides, or the role is controlled by
  // the main player.
  RoleObject* main = MainPlayer.get();
  if (main && main->BusRole.get() == ro) return true;
  RoleObject* driver = ro->BusController.get();
  return driver && driver->IsMainPlayer;
}

// ---- timed objects ----

void SceneManager::AddDynaGameObject(float time, GameObject* obj) {
  if (time > 0) {
    DynaGameObjectList.push_back({time, obj, ""});
  } else if (obj) {
    engine::Object::DestroyImmediate(obj);
  }
}

void SceneManager::AddDynaObjReleaseRes(float time, GameObject* obj, const std::string& resPath) {
  if (time > 0) {
    DynaGameObjectList.push_back({time, obj, resPath});
  } else {
    ScenePorts::Effects().DeleteEffect(resPath, obj);
  }
}

// Unlike the two adds above, the time here is a moment on the engine clock, not a duration; a
// moment already past shows the object at the next update.
void SceneManager::AddDelayShowGameObject(float time, GameObject* obj) { DelayShowObjectList.push_back({time, obj}); }

void SceneManager::UpdateDynaObjList(float deltaTime) {
  std::vector<DyanGameObject> ended;
  std::erase_if(DynaGameObjectList, [&](DyanGameObject& e) {
    // Counts down once per call: with 0.05 left and frames of 0.02, the entry ends on the third
    // frame.
    e.lifeTime -= deltaTime;
    if (e.lifeTime > 0) return false;
    ended.push_back(std::move(e));
    return true;
  });
  // Ended after the walk: destroying may run code that adds to the list.
  for (DyanGameObject& e : ended) {
    if (e.releaseRes.empty()) {
      // The object may have been destroyed by other means before its time ran out; then there is
      // nothing left to do.
      if (GameObject* go = e.obj.get()) engine::Object::DestroyImmediate(go);
    } else {
      ScenePorts::Effects().DeleteEffect(e.releaseRes, e.obj.get());
    }
  }
}

void SceneManager::UpdateDelayShowList() {
  const float now = engine::Time::time();
  std::vector<engine::Ref<GameObject>> due;
  // Due entries leave the list before any is activated, since activation may run code that adds
  // new ones.
  std::erase_if(DelayShowObjectList, [&](const DelayShowObject& e) {
    if (e.showTime > now) return false;
    due.push_back(e.obj);
    return true;
  });
  for (const auto& ref : due)
    if (GameObject* go = ref.get(); go && !go->activeSelf()) go->SetActive(true);
}

// ---- the per-frame step ----

void SceneManager::Update() {
  try {
    Step();
  } catch (const std::exception& e) {
    // An exception skips the rest of this frame's step only; the next frame starts again from the
    // top.
    LogManager::LogError(std::string("SceneManager.Update: ") + e.what());
  }
}

void SceneManager::Step() {
  const float now = engine::Time::time();
  CheckLoading(now);
  FireQueuedHits();
  CheckDupTeleports(now);
  ScenePorts::DamageLabels().UpdateDamageLabels();
  CallTicks(now);
  UpdateDynaObjList(engine::Time::deltaTime());
  UpdateDelayShowList();
  CheckNearTarget(now);
  // Looked up after the steps above, because hits and script calls may have changed the main
  // player.
  if (MainPlayer.get()) {
    ScenePorts::SkillRanges().UpdateSkillRange();
    ScenePorts::Hud().UpdateArrowPrompt();
    ScenePorts::QuestAreas().UpdateTaskArea();
  }
}

void SceneManager::CheckLoading(float now) {
  // Passes only when the clock has moved since the last check, so a standing engine time causes no
  // repeats.
  if (!IsLoading || !(now > LastCheckLoadingTime)) return;
  LastCheckLoadingTime = now;
  if (CurSceneType != SceneType::Scene || !IsLoadingFinish()) return;
  if (ResourceManager* rm = ResourceManager::Instance.get()) rm->EndChangeScenePreload();
}

void SceneManager::FireQueuedHits() {
  if (skillHitActionList.empty()) return;
  const std::shared_ptr<NetWorkManager>& net = NetWorkManager::Instance();
  // Without a connection object there is no server time to compare with, so the hits stay queued.
  if (!net) return;
  const double serverTime = net->SeverTime();
  // From the last entry to the first; a hit may queue further hits, which wait for the next frame.
  std::vector<SkillHitData> due;
  for (std::size_t i = skillHitActionList.size(); i-- > 0;) {
    // With the default delay of 0.3, a hit stamped 100.0 fires once server time exceeds about
    // 100.3.
    if (!(serverTime > skillHitActionList[i].Time + SetMoveDataSpaceTime)) continue;
    due.push_back(std::move(skillHitActionList[i]));
    // Walking backwards keeps this erase from shifting entries not yet visited.
    skillHitActionList.erase(skillHitActionList.begin() + static_cast<std::ptrdiff_t>(i));
  }
  for (SkillHitData& hit : due) {
    RoleObject* attacker = hit.Attacker.get();
    RoleObject* target = hit.Target.get();
    // References are resolved just before each hit, as an earlier one may have removed a role; a
    // hit missing either side is dropped, not queued again.
    if (attacker && target) attacker->OnSkillHit(target, hit.Action, hit.Enemy, hit.NormalDamage);
  }
}

void SceneManager::CheckDupTeleports(float now) {
  RoleObject* main = MainPlayer.get();
  if (!main || !(now - lastUpdateDupTeleportTime > 1.0f)) return;
  lastUpdateDupTeleportTime = now;
  const Vector3 p = main->transform()->position();
  const float body = main->BodyRadius();
  // A report may add or remove teleports: walk a copy.
  const std::vector<std::shared_ptr<DupTeleport>> teleports = dupTeleport;
  // With a body radius of 0.5 and a circle of 3, the player is inside below 4.5. The one-unit
  // margin is added to both entering and leaving.
  for (const auto& t : teleports) t->SetInOrOut(Vector3::Distance(p, t->nTeleportPos) < body + t->mRadius + 1.0f);
}

void SceneManager::CallTicks(float now) {
  // The clocks stand still while there is no script client, so the first tick afterwards carries
  // the whole gap.
  if (!LuaClient::Instance.get()) return;
  if (now - lastCallSysTickTime > 1.0f) {
    const float elapsed = now - lastCallSysTickTime;
    // Set before the call, so a script error doesn't repeat the tick every frame. The real time
    // passed is sent: last tick at 11.2, now 12.3, gives about 1.1.
    lastCallSysTickTime = now;
    CallLua("SystemTick", elapsed);
  }
  if (now - lastCallSysMinTickTime > 60.0f) {
    const float elapsed = now - lastCallSysMinTickTime;
    lastCallSysMinTickTime = now;
    CallLua("SystemMinsTick", elapsed);
  }
}

// The near-target report: at most every 0.5 s, the near target when it changed.
void SceneManager::CheckNearTarget(float now) {
  // The clock starts at the lowest float, so the first check passes at once.
  if (!(now - lastCheckNearTime >= 0.5f)) return;
  lastCheckNearTime = now;
  const uint32_t near = FindNearTarget();
  // Zero stands for no target, so walking away is reported once as well. CheckApproachFunObj
  // resets the remembered id to zero, which makes a target still near be reported again.
  if (near == lastNearTarget) return;
  lastNearTarget = near;
  RoleObject* ro = near ? GetRoleObject(near) : nullptr;
  CallLua("OnApproachFunObj", near, ro ? ro->GetTabId() : 0);
}
