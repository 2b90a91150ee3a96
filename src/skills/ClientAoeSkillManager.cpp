/*
 * Builds a shape object for each announced skill, keeps it in a map by uid and steps the map once
 * a frame. Reports to the scripts go out from inside that walk and may call back into the manager,
 * so walking_ makes such changes queue up in deferred_ until ApplyDeferred replays them. Finished
 * uids gather in deleteKeys and leave the map before the replay. The base class below gives the
 * shapes their clock, damage interval, height test, reports and effect loading.
 */
#include "skills/ClientAoeSkillManager.h"

#include <cmath>
#include <exception>
#include <string>
#include <utility>

#include "core/ConstDefine.h"
#include "core/LogManager.h"
#include "core/LuaClient.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "roles/RoleObject.h"
#include "scene/SceneManager.h"
#include "skills/ClientAoeSkillConfig.h"
#include "skills/ClientAoeSkillShapes.h"
#include "skills/SkillActionPlayer.h"
#include "walkmap/BattleMapSupport.h"

using engine::Vector2;
using engine::Vector3;
using Type = ClientAoeSkillTab::ClientAoeSkillType;

namespace {

// A script error is logged and goes no further, so the shape that reported carries on with its
// update. Without a Lua client the report is dropped.
void CallReport(const char* function, auto... args) {
  LuaClient* lua = LuaClient::Instance.get();
  if (!lua) return;
  try {
    lua->CallFunction(function, args...);
  } catch (const std::exception& e) {
    LogManager::LogError(std::string("ClientAoeSkillManager: Lua ") + function + " failed: " + e.what());
  }
}

}  // namespace

// ---- the manager ----

ClientAoeSkillManager::ClientAoeSkillManager() = default;
ClientAoeSkillManager::~ClientAoeSkillManager() = default;

void ClientAoeSkillManager::Awake() { Instance = this; }

// Queued changes are dropped rather than replayed, then the running skills are ended so that each
// gives back what it holds. Instance is cleared only while it still points here, so a manager that
// registered later stays registered.
void ClientAoeSkillManager::OnDestroy() {
  walking_ = false;
  deferred_.clear();
  RemoveAllNow();
  if (Instance.get() == this) Instance = nullptr;
}

void ClientAoeSkillManager::AddSkill(uint32_t uid, int32_t id, uint32_t att, float time, uint32_t seed, Vector2 pos,
                                     Vector2 target, uint32_t role1, uint32_t role2, uint32_t param) {
  const Announcement a{uid, id, att, time, seed, pos, target, role1, role2, param};
  if (walking_) {
    deferred_.push_back({Deferred::Kind::Add, a, uid});
    return;
  }
  AddNow(a);
}

void ClientAoeSkillManager::AddNow(const Announcement& a) {
  if (EffectDic.ContainsKey(a.uid)) {
    ChangeSkillData(a.uid, a.param);
    return;
  }
  const std::shared_ptr<ClientAoeSkillConfig>& table = ClientAoeSkillConfig::Instance.value();
  std::shared_ptr<ClientAoeSkillTab> row = table ? table->GetTab(a.id) : nullptr;
  if (!row) return;
  std::unique_ptr<ClientAoeSkillBase> skill;
  switch (static_cast<Type>(row->SkillType)) {
    case Type::RotationRect:
      skill = std::make_unique<ClientAoeSkillRotationRect>(row, a.uid, a.att, a.time, a.pos, a.target);
      break;
    case Type::RoleLine:
      skill = std::make_unique<ClientAoeSkillRoleLine>(row, a.uid, a.att, a.time, a.role1, a.role2);
      break;
    case Type::Back:
      skill = std::make_unique<ClientAoeSkillBack>(row, a.uid, a.att, a.time);
      break;
    case Type::ColliderLine:
      // The beam gets role1 as its attacker id as well as its line's first end; the announced
      // attacker is not passed on.
      skill = std::make_unique<ClientAoeSkillColliderLine>(row, a.uid, a.role1, a.time, a.role1, a.role2, a.param);
      break;
    case Type::MoveRotationRect:
      skill = std::make_unique<ClientAoeSkillMoveRotationRect>(row, a.uid, a.att, a.time, a.pos, a.target);
      break;
    case Type::BulletBarrage:
      skill = std::make_unique<ClientAoeSkillBulletBarrage>(row, a.uid, a.att, a.time, a.pos, a.target);
      break;
    case Type::ColliderMove:
      skill = std::make_unique<ClientAoeSkillColliderMove>(row, a.uid, a.att, a.time, a.pos, a.target);
      break;
    case Type::SpaceRect:
      skill = std::make_unique<ClientAoeSkillSpaceRect>(row, a.uid, a.att, a.time, a.seed, a.pos, a.target);
      break;
    case Type::HighRing:
      skill = std::make_unique<ClientAoeSkillHighRing>(row, a.uid, a.att, a.time, a.pos);
      break;
    // Leaves before the map and the counter are touched, so an unknown shape has no trace in
    // either.
    default:
      return;
  }
  EffectDic.Add(a.uid, std::move(skill));
  ++Record.value().added;
}

void ClientAoeSkillManager::ChangeSkillData(uint32_t uid, uint32_t param) {
  std::unique_ptr<ClientAoeSkillBase>* skill = EffectDic.Find(uid);
  if (!skill) return;
  if (auto* beam = dynamic_cast<ClientAoeSkillColliderLine*>(skill->get())) beam->ChangeCurRole(param);
}

void ClientAoeSkillManager::RemoveSkill(uint32_t uid) {
  if (walking_) {
    // Ended at once, so the rest of the walk neither tests nor reports it; it leaves the map after
    // the walk, in order with the skills the scripts add meanwhile.
    if (std::unique_ptr<ClientAoeSkillBase>* skill = EffectDic.Find(uid); skill && !(*skill)->IsEnd) {
      (*skill)->OnEnd();
      deleteKeys.push_back(uid);
    }
    // Queued even if the uid is not running: a script may have queued an Add of uid 9 earlier in
    // this walk, and only a Remove behind it in the queue takes that skill out again.
    deferred_.push_back({Deferred::Kind::Remove, {}, uid});
    return;
  }
  RemoveNow(uid);
}

void ClientAoeSkillManager::RemoveNow(uint32_t uid) {
  std::unique_ptr<ClientAoeSkillBase>* found = EffectDic.Find(uid);
  if (!found) return;
  // Taken out of the map before it is ended, so OnEnd runs with the uid already free.
  std::unique_ptr<ClientAoeSkillBase> skill = std::move(*found);
  EffectDic.Remove(uid);
  skill->OnEnd();
}

void ClientAoeSkillManager::RemoveAllSkill() {
  if (walking_) {
    for (auto& [uid, skill] : EffectDic) {
      if (skill->IsEnd) continue;
      skill->OnEnd();
      deleteKeys.push_back(uid);
    }
    // The loop above ends what is running; this entry also catches skills whose Add was queued
    // before it. An Add queued after it survives.
    deferred_.push_back({Deferred::Kind::RemoveAll, {}, 0});
    return;
  }
  RemoveAllNow();
}

void ClientAoeSkillManager::RemoveAllNow() {
  // Moved to a local first, so the loop walks a map that nothing else can reach while the skills
  // end.
  engine::InsertionOrderedMap<uint32_t, std::unique_ptr<ClientAoeSkillBase>> running = std::move(EffectDic);
  EffectDic.Clear();
  for (auto& [uid, skill] : running) skill->OnEnd();
}

// Replays in the order of the requests. A Remove of uid 7 followed by an Add of uid 7 therefore
// starts a fresh skill instead of only handing its parameter to the old one. walking_ is already
// false here, so a change requested during the replay acts at once.
void ClientAoeSkillManager::ApplyDeferred() {
  std::vector<Deferred> changes = std::move(deferred_);
  deferred_.clear();
  for (const Deferred& d : changes) {
    switch (d.kind) {
      case Deferred::Kind::Add: AddNow(d.add); break;
      case Deferred::Kind::Remove: RemoveNow(d.uid); break;
      case Deferred::Kind::RemoveAll: RemoveAllNow(); break;
    }
  }
}

void ClientAoeSkillManager::Update() {
  if (EffectDic.Empty()) return;
  deleteKeys.clear();
  walking_ = true;
  for (auto& [uid, skill] : EffectDic) {
    if (skill->IsEnd) continue;  // removed by a script during this walk
    bool finished = false;
    // One failing skill does not stop the others. finished stays false after an exception, so the
    // skill remains and is stepped again next frame.
    try {
      finished = skill->OnUpdate();
    } catch (const std::exception& e) {
      LogManager::LogError(std::string("ClientAoeSkillManager: skill ") + std::to_string(uid) + ": " + e.what());
    }
    // If a script removed this skill during its own update, the removal has already called OnEnd
    // and listed the uid; going on would do both twice.
    if (!finished || skill->IsEnd) continue;
    skill->OnEnd();
    deleteKeys.push_back(uid);
  }
  walking_ = false;
  // Must come before the replay, or a queued Add of a uid that just finished would find the old
  // entry and start nothing.
  for (uint32_t uid : deleteKeys) EffectDic.Remove(uid);
  ApplyDeferred();
}

// ---- what every shape shares ----

ClientAoeSkillBase::ClientAoeSkillBase(std::shared_ptr<ClientAoeSkillTab> tab, uint32_t uid, uint32_t att, float time)
    : UserId(uid), Tab(std::move(tab)), AttackerUserID(att) {
  StartTime = time + Tab->PreTime;
  // Set back by one interval so that the first hit need not wait. With DamageTime 2 and creation
  // at 10 this is 8, and at 10.1 the 2.1 s passed already exceed 2.
  LastDamageTime = engine::Time::time() - Tab->DamageTime;
}

ClientAoeSkillBase::~ClientAoeSkillBase() = default;

float ClientAoeSkillBase::EndTime() const { return StartTime + Tab->Time; }

// Both limits belong to the window: with a start of 5 and a Time of 3, the moments 5 and 8 are
// still active.
ClientAoeSkillBase::Window ClientAoeSkillBase::TimeWindow(float now) const {
  if (now < StartTime) return Window::Waiting;
  if (now > EndTime()) return Window::Finished;
  return Window::Active;
}

std::optional<bool> ClientAoeSkillBase::OutsideWindow(float now) const {
  switch (TimeWindow(now)) {
    case Window::Waiting: return false;
    case Window::Finished: return true;
    case Window::Active: break;
  }
  return std::nullopt;
}

// The comparison is strict, so even a DamageTime of 0 gives no second hit at the same game time.
bool ClientAoeSkillBase::DamageReady(float now) const { return Tab->DamageTime < now - LastDamageTime; }

void ClientAoeSkillBase::ReportHit(float now) {
  // Noted before the script is called, so the interval runs from this hit even if the call fails.
  LastDamageTime = now;
  if (IsEnd) return;  // ended by a script from an earlier report of this frame
  ++Record.value().hits;
  CallReport("GameData.SendClientAoeSkillHit", Tab->HitSkill, AttackerUserID);
}

void ClientAoeSkillBase::ReportInOut(bool inside) {
  if (IsEnd) return;
  ++Record.value().inOuts;
  CallReport("GameData.SendClientAoeSkillInOut", UserId, inside);
}

RoleObject* ClientAoeSkillBase::MainPlayer() {
  SceneManager* scene = SceneManager::Instance.get();
  return scene ? scene->MainPlayer.get() : nullptr;
}

RoleObject* ClientAoeSkillBase::RoleById(uint32_t id) {
  SceneManager* scene = SceneManager::Instance.get();
  return scene ? scene->GetRoleObject(id) : nullptr;
}

Vector3 ClientAoeSkillBase::GroundUnder(Vector2 p) {
  if (const std::shared_ptr<BattleMapSupport>& map = BattleMapSupport::Instance()) return map->GetHeight(p);
  return Vector3(p.x, 0, p.y);
}

// The tolerance works both ways and includes its limits: with ground at 4 and Argu3 1.5, heights
// from 2.5 to 5.5 pass. Without a map the ground counts as 0.
bool ClientAoeSkillBase::IsMainPlayerHeightValid(Vector3 playerPosition) const {
  if (!Tab) return false;
  const std::shared_ptr<BattleMapSupport>& map = BattleMapSupport::Instance();
  const float ground = map ? map->GetHeight(playerPosition).y : 0.0f;
  return std::fabs(playerPosition.y - ground) <= Tab->Argu3;
}

void ClientAoeSkillBase::SetLayer(engine::GameObject* go, int32_t layer) { SkillActionEvent::SetLayer(go, layer); }

void ClientAoeSkillBase::LoadEffect() {
  if (IsLoad) return;
  // Set before the request, so the shapes can call this every frame and still ask once.
  IsLoad = true;
  effect_.Load(Tab->EffectPath, [this](engine::GameObject* go) {
    // Effect has to be set before OnLoadEffect, because the overrides place or copy the object
    // through it.
    Effect = go;
    SetLayer(go, ConstDefine::Layer::EffectBlend);
    OnLoadEffect();
  });
}

// Overrides have to call this: IsEnd is what keeps the walk and the reports away from an ended
// skill.
void ClientAoeSkillBase::OnEnd() {
  IsEnd = true;
  effect_.GiveBack();
  Effect = nullptr;
}

void ReflectClientAoeSkillManager() {
  // Not bound for the scripts: they reach it through the scene manager.
  engine::Reflect<ClientAoeSkillManager>();
}
