// The scene manager's vehicle, dungeon-teleport and look-up members for the scripts. They keep no
// state of their own: each reads or changes the registries and the roles they hold.

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "roles/MonsterTab.h"
#include "roles/RoleObject.h"
#include "roles/BusTab.h"
#include "roles/RolesPending.h"
#include "roles/RolesPorts.h"
#include "scene/SceneManager.h"
#include "scene/ScenePending.h"
#include "scene/ScenePorts.h"
#include "ui/UiInputPorts.h"
#include "walkmap/BattleMapSupport.h"
#include "walkmap/MainPlayerFindPathController.h"

using engine::Vector2;
using engine::Vector3;

namespace {

// Boarding and leaving stamps are server milliseconds; the replay queues take seconds.
double BusSeconds(uint32_t time) { return time / 1000.0; }

// The camera turns to `role`'s heading at the boarding speed.
void TurnCameraTo(const RoleObject& role) {
  ISceneCamera& camera = ScenePorts::Camera();
  if (camera.Exists()) camera.SetCameraLockPlayerDirect(false, role.transform()->eulerAngles().y, 10);
}

void Set3DCameraAngle(bool force) {
  ISceneCamera& camera = ScenePorts::Camera();
  if (camera.Exists()) camera.Set3DCameraAngle(force);
}

}  // namespace

// The rider must be a registered player and the vehicle a registered monster; otherwise nothing
// changes. The vehicle's table, mode, controller and seat list are updated at once, even when the
// boarding itself goes to the replay queue.
void SceneManager::GetOnBus(uint32_t player, uint32_t bus, bool maincontroll, int32_t busID, int32_t seatid,
                            uint32_t time, bool anim) {
  RoleObject* ro = Live(allPlayers, player);
  RoleObject* vehicle = Live(allMonsters, bus);
  if (!ro || !vehicle) return;
  const std::shared_ptr<BusTab> tab = RolesPorts::Vehicles().GetBusTab(busID);
  ro->BusMainControll = maincontroll;
  // Both roles receive the same table entry before boarding starts. It may be null when busID has
  // no row, and then the modes further down keep their earlier values.
  vehicle->set_BusTab(tab);
  ro->set_BusTab(tab);
  if (ro->IsMainPlayer || !anim) {
    // Free camera angles are the main player's alone: another rider seated at once leaves the
    // camera as it is.
    if (ro->IsMainPlayer) Set3DCameraAngle(true);
    ro->GetOnBus(vehicle, seatid, anim);
  } else if (ro->PlayerController) {
    // Another player's animated boarding waits in the replay queue. A stamp of 12500 is queued as
    // 12.5 seconds.
    RolesPorts::Replay().AddGetOnBus(*ro->PlayerController, vehicle, seatid, anim, BusSeconds(time));
  }
  if (tab) {
    ro->CurBusMode = static_cast<RoleObject::BusMode>(tab->BusMode());
    vehicle->CurBusMode = ro->CurBusMode;
  }
  // Written only for the controlling rider, so a passenger boarding later does not replace the
  // controller.
  if (maincontroll) vehicle->BusController = ro;
  // A repeated server frame seats nobody twice.
  auto& seated = vehicle->BusSeater;
  if (std::none_of(seated.begin(), seated.end(), [ro](const engine::Ref<RoleObject>& r) { return r.get() == ro; }))
    seated.emplace_back(ro);
  vehicle->SetBusSeaterState(true);
  if (ro->IsMainPlayer) TurnCameraTo(*vehicle);
}

// Mirrors the boarding split: the main player or an unanimated exit is carried out now, another
// player's animated exit is queued.
void SceneManager::GetOffBus(uint32_t player, int32_t seatid, float x, float y, uint32_t time, bool anim) {
  (void)seatid;
  RoleObject* ro = Live(allPlayers, player);
  if (!ro) return;
  // The y argument is the world z coordinate. The rider's present height fills the gap; the
  // immediate path then passes the point through the map's GetHeight, while the queued path hands
  // it on as it is.
  const Vector3 drop(x, ro->transform()->position().y, y);
  if (ro->IsMainPlayer || !anim) {
    if (ro->IsMainPlayer) Set3DCameraAngle(false);
    ro->GetOffBus(BattleMapSupport::Instance()->GetHeight(drop), anim);
  } else if (ro->PlayerController) {
    RolesPorts::Replay().AddGetOffBus(*ro->PlayerController, drop, anim, BusSeconds(time));
  }
  // After leaving, the camera follows the player's own heading, where boarding used the vehicle's.
  if (ro->IsMainPlayer) TurnCameraTo(*ro);
}

void SceneManager::BeginBusAutoFly(int32_t wayid) {
  if (MainPlayerFindPathController* paths = MainPlayerFindPathController::Instance.get()) paths->BeginAutoFly(wayid);
}

void SceneManager::EndBusAutoFly() {
  if (MainPlayerFindPathController* paths = MainPlayerFindPathController::Instance.get()) paths->StopAutoFly();
}

// Returns the first teleport in list order that the main player touches, or -1 when there is none
// or no main player. Distance is measured in three dimensions, so height counts.
int32_t SceneManager::GetInDupTeleportIndex() const {
  RoleObject* main = MainPlayer.get();
  if (!main) return -1;
  const Vector3 at = main->transform()->position();
  for (std::size_t i = 0; i < dupTeleport.size(); ++i) {
    const DupTeleport& tp = *dupTeleport[i];
    // With a body radius of 0.5 and a teleport radius of 2 the limit is 3.5, and a distance of
    // exactly 3.5 is outside.
    if (Vector3::Distance(tp.nTeleportPos, at) < main->BodyRadius() + tp.mRadius + 1) return static_cast<int32_t>(i);
  }
  return -1;
}

// Tests a given position instead of the player's own and ignores height by comparing x and z
// alone. The main player is still needed for the body radius, so without one the answer is -1.
int32_t SceneManager::GetPosDupTeleportIndex(Vector3 pos) const {
  RoleObject* main = MainPlayer.get();
  if (!main) return -1;
  for (std::size_t i = 0; i < dupTeleport.size(); ++i) {
    const DupTeleport& tp = *dupTeleport[i];
    const Vector2 apart(tp.nTeleportPos.x - pos.x, tp.nTeleportPos.z - pos.z);
    if (apart.magnitude() < main->BodyRadius() + tp.mRadius + 1) return static_cast<int32_t>(i);
  }
  return -1;
}

void SceneManager::ResetDupTeleportState(int32_t index) {
  // The sign is tested before the cast, since a negative index would turn into a huge unsigned
  // one. A bad index throws and leaves every teleport untouched.
  if (index < 0 || static_cast<std::size_t>(index) >= dupTeleport.size())
    throw std::out_of_range("SceneManager.ResetDupTeleportState: no dungeon teleport " + std::to_string(index) +
                            " of " + std::to_string(dupTeleport.size()));
  dupTeleport[static_cast<std::size_t>(index)]->SetInOrOut(false);
}

// An empty optional means no such role, which keeps it apart from a role whose name is empty.
std::optional<std::string> SceneManager::GetEntryName(uint32_t userid) const {
  RoleObject* ro = Live(allRole, userid);
  if (!ro) return std::nullopt;
  return ro->Name;
}

// Zero stands both for an unknown role and for a role without a monster table.
int32_t SceneManager::GetEntryTabId(uint32_t userid) const {
  RoleObject* ro = Live(allRole, userid);
  return ro && ro->monsterTab ? ro->monsterTab->TabId : 0;
}

// Searches the registry keyed by the 64-bit role id, not the 32-bit ids that the other look-ups
// here take.
std::optional<std::string> SceneManager::GetRoleName(uint64_t roleId) const {
  RoleObject* ro = Live(allPlayersRoleId, roleId);
  if (!ro) return std::nullopt;
  return ro->Name;
}

bool SceneManager::IsQMode(uint32_t uniqueId) const {
  RoleObject* ro = Live(allRole, uniqueId);
  return ro && ro->Qmode > 0;
}

// Scans the whole monster registry on each call, skipping empty references and dead roles. The
// argument is compared with the numeric value of each role's RelationVal.
int32_t SceneManager::GetAroundMonsterCount(int32_t RelationVal) const {
  int32_t count = 0;
  for (const auto& [id, ref] : allMonsters) {
    RoleObject* ro = ref.get();
    if (ro && !ro->Dead && static_cast<int32_t>(ro->RelationVal) == RelationVal) ++count;
  }
  return count;
}

// Keys are asked first, on the listed desktop platforms or where IsQwKeyboad holds. A held move
// key counts even while the player drops, jumps or is dead; those states only rule out the
// joystick.
bool SceneManager::IsManualMove() const {
  RoleObject* main = MainPlayer.get();
  if (!main) return false;
  IKeyboardMsg& keys = UiInputPorts::Keyboard();
  const engine::RuntimePlatform platform = engine::Application::platform();
  const bool desktop = platform == engine::RuntimePlatform::WindowsEditor ||
                       platform == engine::RuntimePlatform::OSXEditor ||
                       platform == engine::RuntimePlatform::WindowsPlayer;
  if (desktop || keys.IsQwKeyboad()) {
    for (int32_t key : {IKeyboardMsg::MoveUp, IKeyboardMsg::MoveDown, IKeyboardMsg::MoveLeft, IKeyboardMsg::MoveRight})
      if (keys.CheckPlayerKey(key)) return true;
  }
  return UiInputPorts::Input().JoystickPressed() && !main->IsDrop && !main->IsJump && !main->Dead;
}

// The jump key is asked on every platform, without the desktop test that guards the move keys.
bool SceneManager::IsStopFollowTarget() const {
  return IsManualMove() || UiInputPorts::Keyboard().CheckPlayerKey(IKeyboardMsg::Jump);
}

float SceneManager::GetMapHeight(Vector2 pos) const { return BattleMapSupport::Instance()->GetHeight(pos).y; }

// Without a map or its scene data no position counts as walkable.
bool SceneManager::CanMoveTo(Vector2 pos) const {
  const std::shared_ptr<BattleMapSupport>& walk = BattleMapSupport::Instance();
  if (!walk || !walk->CurSceneData) return false;
  return walk->CurSceneData->IsPositionCanMove(pos);
}

void SceneManager::RoleObjPlayAudio(uint32_t uniqueId, const std::string& path) {
  if (RoleObject* ro = Live(allRole, uniqueId)) ro->PlayAudioOnShotLoad(path);
}

void SceneManager::ChangeRoleMaterial() {
  for (const auto& [id, ref] : allRole)
    if (RoleObject* ro = ref.get()) ro->ChangeRoleMaterial();
}
