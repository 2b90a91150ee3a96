// The scene manager's server move events: each looks its role up, converts the server's stamp to
// seconds and hands the event to the role's replay controller, the main player's auto-move or the
// role itself. None keeps state of its own.

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/math/Quaternion.h"
#include "roles/MonsterTab.h"
#include "roles/RolesPending.h"
#include "roles/RolesPorts.h"
#include "scene/SceneManager.h"
#include "scene/ScenePending.h"
#include "scene/ScenePorts.h"
#include "walkmap/MainPlayerFindPathController.h"

using engine::Vector2;
using engine::Vector3;

namespace {

// Moves are stamped in hundredths of a server second, teleports in thousandths. Stamps are taken
// at 64 bits: a server clock counted from the epoch is past the 32-bit range in hundredths.
double MoveSeconds(uint64_t time) { return time * 0.01; }
// The two scales must not be mixed: a stamp of 1500 is 1.5 seconds here but 15 seconds in
// MoveSeconds.
double TeleportSeconds(uint64_t time) { return time * 0.001; }

}  // namespace

void SceneManager::OnPlayerMove(uint32_t id, int32_t type, uint64_t time, float x, float y, float z) {
  RoleObject* ro = Live(allPlayers, id);
  if (!ro) return;
  // The main player is not replayed. Only the ground destination goes to the path controller;
  // height, type and stamp are dropped, and no PlayerController is needed.
  if (ro->IsMainPlayer) {
    if (MainPlayerFindPathController* paths = MainPlayerFindPathController::Instance.get())
      paths->MoveToDest(Vector2(x, z));
    return;
  }
  if (!ro->PlayerController) return;
  // A move goes to exactly one place: to the bus while it is in open operation mode, otherwise to
  // the replay. Both ways need the PlayerController tested above.
  if (ro->BusMove && ro->BusMove->IsOpenOperationMode()) ro->BusMove->AddMove(Vector3(x, y, z), type, MoveSeconds(time));
  else RolesPorts::Replay().AddMove(*ro->PlayerController, Vector3(x, y, z), type, MoveSeconds(time));
}

void SceneManager::OnPlayerForceMove(uint32_t id, int32_t type, uint64_t time, float x, float y, float z, float speed,
                                     float dir, bool ismove) {
  RoleObject* ro = Live(allPlayers, id);
  // There is no branch for the main player, unlike in OnPlayerMove: whoever has a PlayerController
  // gets the forced move through the replay.
  if (!ro || !ro->PlayerController) return;
  RolesPorts::Replay().AddForceMove(*ro->PlayerController, Vector3(x, y, z), type, MoveSeconds(time), speed, dir,
                                       ismove);
}

void SceneManager::OnBusMove(uint32_t id, float speed, double time, int32_t iType, float fMaxMoveSpeedForword) {
  RoleObject* ro = Live(allPlayers, id);
  // The time is already a double and is passed on unscaled, without MoveSeconds.
  if (ro && ro->BusMove) ro->BusMove->DealWithMoveSpeed(speed, time, iType, fMaxMoveSpeedForword);
}

void SceneManager::OnMonsterMove(uint32_t id, uint64_t time, float x, float y) {
  RoleObject* ro = Live(allMonsters, id);
  // Monster moves carry two coordinates, so the replay receives no height from the server.
  if (ro && ro->MonsterController)
    RolesPorts::Replay().AddMonsterMove(*ro->MonsterController, Vector2(x, y), MoveSeconds(time));
}

void SceneManager::OnNpcTaskMove(uint32_t id, float x, float y, bool finishhide) {
  RoleObject* ro = Live(allMonsters, id);
  if (ro && ro->MonsterController) RolesPorts::Replay().AddTaskMove(*ro->MonsterController, x, y, finishhide);
}

void SceneManager::OnMonsterDir(uint32_t id, float dir, double time) {
  RoleObject* ro = Live(allMonsters, id);
  // As with OnBusMove, this time is handed on as it came.
  if (ro && ro->MonsterController) RolesPorts::Replay().AddSetDir(*ro->MonsterController, dir, time);
}

void SceneManager::OnAddMoveForce(uint32_t uid, int32_t id, float x, float y, float dir) {
  // The angle turns the forward axis about the vertical, so dir 0 gives the ground direction (0,
  // 1).
  const Vector3 forward = engine::Quaternion::Euler(0, dir, 0) * Vector3(0, 0, 1);
  Vector2 direction(forward.x, forward.z);
  // Rounding in the rotation can leave the length slightly off 1; the port gets a unit direction.
  direction.Normalize();
  // The port takes the force id before the uid, the reverse of this method's parameters. Removal
  // later goes by uid alone.
  ScenePorts::Control().AddForce(id, uid, Vector2(x, y), direction);
}

void SceneManager::OnRemoveMoveForce(uint32_t uid) { ScenePorts::Control().RemoveForce(uid); }

void SceneManager::OnTeleport(uint32_t id, int32_t action, uint32_t target, float x, float y, int32_t type,
                              uint64_t time) {
  RoleObject* ro = GetRoleObject(id);
  if (!ro) return;
  // The target may be null when its id is unknown; the teleport still happens. Note that type
  // comes before action in this call.
  ro->OnTeleport(Vector2(x, y), type, action, GetRoleObject(target), TeleportSeconds(time));
}

void SceneManager::StopMove() {
  // Path following and the movement itself are stopped separately, and either one is stopped even
  // if the other's controller is missing.
  if (MainPlayerFindPathController* paths = MainPlayerFindPathController::Instance.get()) paths->Stop();
  if (RoleObject* main = MainPlayer.get(); main && main->MainPlayerController)
    RolesPorts::MainPlayer().StopMove(*main->MainPlayerController);
}

bool SceneManager::IsMainPlayerMove() const { return MainPlayer.get() && MainPlayer->IsMove; }

void SceneManager::SetRoleHideStateImmediately(uint32_t userid, bool hide, bool isFriend) {
  RoleObject* ro = GetRoleObject(userid);
  if (!ro) return;
  ro->SetRoleHideStateImmediately(hide, isFriend);
  // The head display is a separate object and does not follow the model by itself; its flag is
  // visibility, hence the negation.
  if (ro->HeadNameObj) RolesPorts::HeadNames().SetHideVisible(*ro->HeadNameObj, !hide);
}

void SceneManager::SetRoleVisableState(uint32_t userid, bool visable) {
  RoleObject* ro = GetRoleObject(userid);
  // An unchanged state returns early and saves the mesh refresh.
  if (!ro || ro->ShowHide == visable) return;
  ro->ShowHide = visable;
  ro->RefreshMeshShowHide(true);
}

void SceneManager::HideRoleSameTabId(uint32_t tabId, bool hide, bool isFriend) {
  // Ids are collected first and hidden afterwards, so whatever OnRoleHide does to allRole cannot
  // disturb the loop over it.
  std::vector<uint32_t> matching;
  for (const auto& [id, ref] : allRole) {
    RoleObject* ro = ref.get();
    if (!ro) continue;
    // Roles without a monster row count as table id 0, so a call with tabId 0 matches them all.
    const int32_t roleTab = ro->monsterTab ? ro->monsterTab->TabId : 0;
    // Negative ids are refused before the cast, because -1 would turn into 4294967295 and could
    // match a large tabId.
    if (roleTab >= 0 && static_cast<uint32_t>(roleTab) == tabId) matching.push_back(id);
  }
  for (uint32_t id : matching) OnRoleHide(id, hide, isFriend);
}

std::vector<float> SceneManager::GetMainPlayerPos() const {
  RoleObject* main = MainPlayer.get();
  // The scripts get two numbers in either case, x and z; a missing player reads as the origin.
  if (!main) return {0, 0};
  const Vector3 p = main->transform()->position();
  return {p.x, p.z};
}

std::vector<float> SceneManager::GetTargetPos(uint32_t id) const {
  RoleObject* ro = GetRoleObject(id);
  // An unknown role gives the origin, as in GetMainPlayerPos.
  if (!ro) return {0, 0};
  const Vector3 p = ro->transform()->position();
  return {p.x, p.z};
}
