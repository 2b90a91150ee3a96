// The scene manager's battle members: the server's fight, life, buff, hit-point and speed reports
// applied to the registered roles, the main player's movement restrictions handed to its
// controllers, NPC facing, role scale, and the bone and head-display positions the scripts place
// their labels at. None keeps state of its own.

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "net/NetWorkManager.h"
#include "roles/BaseObjectTab.h"
#include "roles/RoleObject.h"
#include "roles/RolesPending.h"
#include "roles/RolesPorts.h"
#include "scene/SceneLua.h"
#include "scene/SceneManager.h"
#include "scene/ScenePending.h"
#include "walkmap/MainPlayerFindPathController.h"
#include "scene/ScenePorts.h"

using engine::Quaternion;
using engine::Vector3;

namespace {

// Without a network manager the time is 0, so a speed change is still queued, stamped with 0.
double ServerSeconds() {
  const std::shared_ptr<NetWorkManager>& net = NetWorkManager::Instance();
  return net ? net->SeverTime() : 0.0;
}

// The controller that replays another role's server events: a player's or a monster's.
engine::Component* ReplayControllerOf(const RoleObject& ro) {
  // Either controller may be missing, so callers test the result for null before handing it to the
  // replay port.
  return ro.IsPlayer ? ro.PlayerController.get() : ro.MonsterController.get();
}

// The bone of that name in the role's bone dictionary, or null (`FindBone` falls back to the root).
engine::Transform* NamedBone(const RoleObject& ro, const std::string& name) {
  const auto& bones = ro.GetBoneDic();
  const auto found = bones.find(name);
  return found != bones.end() ? found->second.get() : nullptr;
}

}  // namespace

// The combo display is on only while the main player is in battle and ShowMainPlayerCombo is set;
// a report with battle false therefore turns it off.
void SceneManager::OnEnterBattle(uint32_t id, bool battle) {
  RoleObject* ro = GetRoleObject(id);
  if (!ro) return;
  ro->ChangeBattle(battle);
  if (MainPlayerComboType > 0 && ro->IsMainPlayer && ro->HeadNameObj)
    ScenePorts::Hud().SetShowCombo(ro->HeadNameObj.get(), battle && ShowMainPlayerCombo);
}

void SceneManager::OnWalkAnimChange(uint32_t id, bool normal) {
  if (RoleObject* ro = GetRoleObject(id)) ro->ChangeWalkAnim(normal);
}

// The main player takes the new state at once, while for other roles it is handed to the replay
// controller. A role with no controller yet drops the report.
void SceneManager::SetAlive(uint32_t id, int32_t type) {
  RoleObject* ro = GetRoleObject(id);
  if (!ro) return;
  if (ro->IsMainPlayer) {
    ro->SetAliveType(type);
    return;
  }
  if (engine::Component* controller = ReplayControllerOf(*ro)) RolesPorts::Replay().AddAliveType(*controller, type);
}

void SceneManager::ClearBuffs(uint32_t id) {
  RoleObject* ro = GetRoleObject(id);
  if (ro && ro->ActionPlayer) ro->ActionPlayer->StopAllCastBuffAction();
}

// The attacker is looked up separately and may be null when it is not registered; the buff change
// is still passed on to the role that carries it.
void SceneManager::OnBuffChange(int32_t buffUniqueID, uint32_t beAttackID, uint32_t att, int32_t buffID,
                                int32_t lastcount, int32_t count, float time) {
  if (RoleObject* ro = GetRoleObject(beAttackID))
    ro->OnBuffChange(buffUniqueID, buffID, GetRoleObject(att), lastcount, count, static_cast<double>(time));
}

// Damage goes to the scripts only if it concerns the main player: one side must be the main
// player, share its bus, or have it as master. An unregistered attacker leaves both attacker flags
// false, so the damaged role alone decides; an unregistered damaged role ends the report.
void SceneManager::OnBuffDamage(uint32_t id, uint32_t att, int32_t damage, int32_t type) {
  // A role without a master has `MasterId` 0: it is the main player's only once a main player
  // role id is known.
  auto mine = [this](const RoleObject& ro) { return MainPlayerRoleId != 0 && ro.MasterId == MainPlayerRoleId; };
  bool attackerIsMain = false, attackerIsMine = false;
  if (RoleObject* attacker = GetRoleObject(att)) {
    attackerIsMain = attacker->IsMainPlayer || attacker->IsSameBus();
    attackerIsMine = mine(*attacker);
  }
  RoleObject* ro = GetRoleObject(id);
  if (!ro) return;
  const bool damagedIsMain = ro->IsMainPlayer || ro->IsSameBus();
  if (!damagedIsMain && !attackerIsMain && !attackerIsMine && !mine(*ro)) return;
  scene::CallLua("OnBattleDamage", id, att, damage, type);
}

void SceneManager::OnMainPlayerMoveStateChange(bool move) {
  ISceneControl& control = ScenePorts::Control();
  if (control.HasMainPlayerController()) control.SetMoveState(move);
}

void SceneManager::OnMainPlayerFear(bool f) {
  ISceneControl& control = ScenePorts::Control();
  if (!control.HasMainPlayerController()) return;
  control.SetFear(f);
  // Only the start of fear reaches the path finder; the end of it, f false, changes just the
  // control's flag.
  if (MainPlayerFindPathController* paths = MainPlayerFindPathController::Instance.get(); f && paths) paths->Fear();
}

void SceneManager::OnMainPlayerServerMove(bool s) {
  ISceneControl& control = ScenePorts::Control();
  if (control.HasMainPlayerController()) control.SetServerMove(s);
}

// The report arrives for any role, but only one whose id is the main player's UserId has an
// effect.
void SceneManager::OnPlayerLevelup(uint32_t id) {
  RoleObject* main = MainPlayer.get();
  ISceneControl& control = ScenePorts::Control();
  if (main && main->UserId == id && control.HasMainPlayerController()) control.LevelUp();
}

void SceneManager::OnFighterChangeHp(uint32_t id, int32_t hp) {
  RoleObject* ro = GetRoleObject(id);
  if (!ro) return;
  // LastHp keeps the value before this report, except for a role that had none left. Going from 80
  // to 50 gives LastHp 80, while going from 0 to 100 gives LastHp 100, so a revived role shows no
  // jump from zero.
  ro->LastHp = ro->Hp >= 1 ? ro->Hp : hp;
  ro->Hp = hp;
}

void SceneManager::OnFighterChangeShieldHp(uint32_t id, int32_t shield) {
  if (RoleObject* ro = GetRoleObject(id)) ro->ShieldHp = shield;
}

void SceneManager::OnFighterChangeMaxHp(uint32_t id, int32_t maxhp) {
  if (RoleObject* ro = GetRoleObject(id)) ro->MaxHp = maxhp;
}

void SceneManager::SetShowBeHit(uint32_t id, bool bShow) {
  if (RoleObject* ro = GetRoleObject(id)) ro->showBeHit = bShow;
}

// Takes the same two routes as SetAlive, but the queued change also carries the server time at
// which it was received here.
void SceneManager::OnFighterChangeMoveSpeed(uint32_t id, float speed) {
  RoleObject* ro = GetRoleObject(id);
  if (!ro) return;
  if (ro->IsMainPlayer) {
    ro->OnMoveSpeedChange(speed);
    return;
  }
  if (engine::Component* controller = ReplayControllerOf(*ro))
    RolesPorts::Replay().AddSpeedChange(*controller, speed, ServerSeconds());
}

// Only the monster table is searched, so an id that belongs to a player does nothing.
void SceneManager::SetNpcFaceTarget(uint32_t id) {
  if (RoleObject* ro = Live(allMonsters, id)) ro->ClickNpcRotation();
}

void SceneManager::SetNpcFaceDir(uint32_t id, float dir) {
  if (RoleObject* ro = Live(allMonsters, id)) ro->set_TargetRotation(Quaternion::Euler(0, dir, 0));
}

// It is the main player that turns, towards the role with this id; the role itself keeps its
// facing.
void SceneManager::SetRoleFaceToTarget(uint32_t id) {
  RoleObject* ro = GetRoleObject(id);
  RoleObject* main = MainPlayer.get();
  if (!ro || !main) return;
  Vector3 offset = ro->transform()->position() - main->transform()->position();
  // The height difference is dropped so that the main player turns about the vertical axis only
  // and does not tilt towards a role on a slope.
  offset.y = 0;
  // A role standing where the main player stands gives no direction: the facing stays.
  if (offset.sqrMagnitude() > 0) main->set_TargetRotation(Quaternion::LookRotation(offset));
}

void SceneManager::OnCloseNpcPanel(uint32_t id) {
  RoleObject* ro = Live(allMonsters, id);
  // The closing turn runs only if the NPC is marked as turned; closing the panel of any other
  // leaves its facing alone.
  if (ro && ro->IsNpcRotation) ro->CloseNpcPanelRotation();
}

void SceneManager::SetRoleScale(uint32_t id, float fscale, float fTime) {
  if (RoleObject* ro = GetRoleObject(id)) ro->SetRoleScale(fscale, fTime);
}

// A missing role and a missing bone both give the zero vector, which a caller cannot tell from a
// real position at the origin.
Vector3 SceneManager::GetRoleBonePosition(uint32_t id, const std::string& bone) const {
  RoleObject* ro = GetRoleObject(id);
  engine::Transform* node = ro ? NamedBone(*ro, bone) : nullptr;
  return node ? node->position() : Vector3();
}

// The position comes from the first source available: the head display itself, then the "Bip001"
// bone plus an offset, then the role's own position raised by its table height.
Vector3 SceneManager::GetRoleHeadNamePos(uint32_t id) const {
  RoleObject* ro = GetRoleObject(id);
  if (!ro) return Vector3();
  if (ro->HeadNameObj) return ro->GetHeadNameObjPos();
  const float scale = ro->RoleScale();
  engine::Transform* anchor = NamedBone(*ro, "Bip001");
  if (!anchor) {
    const Vector3 at = ro->transform()->position();
    if (!ro->RoleTab) return at;
    // The table height grows with the role: HeadNameHeight 2 at scale 1.5 puts the label 3 units
    // above the role's position.
    return at + Vector3(0, 1, 0) * (ro->RoleTab->HeadNameHeight * scale);
  }
  Vector3 p = anchor->position();
  // A dead role uses half its BodyRadius() and no margin. A living one uses half the table's
  // BodyRadius.y, scaled, plus a fixed 0.5 that does not scale: 2 at scale 1.5 gives 1.5 + 0.5 = 2
  // above the bone. Without a table row only the 0.5 remains.
  if (ro->Dead) p.y += ro->BodyRadius() * 0.5f * scale;
  else p.y += (ro->RoleTab ? ro->RoleTab->BodyRadius.y : 0.0f) * 0.5f * scale + 0.5f;
  return p;
}
