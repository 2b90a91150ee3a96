// The scene manager's riding, screen and animation members: mounting and dismounting roles
// (single, land-and-sky and multi-seat mounts), where a role is on the screen and which way it
// faces, NPCs by monster type, animations and presentation actions on roles and on any scene
// object carrying a model, and layers and rotations of scene objects. None keeps state of its own.

#include <cmath>
#include <memory>
#include <numbers>

#include "animation/AnimationControllerBase.h"
#include "animation/MonsterAnimationStateConfig.h"
#include "animation/RoleObjectAnimationLayer.h"
#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "roles/CMultiplayerHorse.h"
#include "roles/RoleObject.h"
#include "roles/RolesPending.h"
#include "roles/RolesPorts.h"
#include "scene/SceneManager.h"
#include "scene/ScenePending.h"
#include "walkmap/MainPlayerFindPathController.h"
#include "scene/ScenePorts.h"
#include "walkmap/BattleMapSupport.h"

using engine::GameObject;
using engine::Vector3;
using engine::WrapMode;

namespace {

constexpr int32_t kAnimLayer = static_cast<int32_t>(RoleObjectAnimationLayer::Anim);
// Skill presentation timings (`SkillActionEventTime`): a skill's use, a monster state's fire.
constexpr int32_t kSkillUse = 2;
constexpr int32_t kStateFire = 15;

// The model of a scene object: its own or its first child's.
BaseObject* ModelOf(GameObject* obj) { return obj ? obj->GetComponentInChildren<BaseObject>() : nullptr; }

// The yaw of a rotation in degrees, in [0, 360).
float Yaw(const engine::Transform& t) {
  float yaw = std::fmod(t.eulerAngles().y, 360.0f);
  if (yaw < 0) yaw += 360.0f;
  return yaw >= 360.0f ? 0.0f : yaw;
}

// The screen sector of an offset (dx, dy) from the screen centre, in eight 45-degree sectors
// measured from straight up. The right half (with the centre line) has no top sector of its own:
// its first 67.5 degrees are area 5, and 112.5 degrees there is area 7 where the left half has 1.
int32_t ScreenArea(double dx, double dy) {
  double a = std::atan2(std::fabs(dx), dy) * 180.0 / std::numbers::pi;
  // Sector borders are exact multiples of 22.5: snap away the rounding of the projection.
  a = std::round(a * 1e4) / 1e4;
  if (dx < 0) {
    if (a <= 22.5) return 3;
    if (a <= 67.5) return 0;
    if (a <= 112.5) return 1;
    if (a <= 157.5) return 2;
    return 4;
  }
  if (a <= 67.5) return 5;
  if (a < 112.5) return 6;
  if (a <= 157.5) return 7;
  return 4;
}

}  // namespace

void SceneManager::RideHorse(uint32_t userId, bool ride, bool fly, bool bLoadFly, const std::string& strEffectPath,
                             bool isMultiPlayerRide, bool bSingleToDouble) {
  RoleObject* ro = GetRoleObject(userId);
  if (!ro) return;
  using State = RoleObject::ELandHorseFlyState;
  State state = State::TypeNone;
  std::string effect;
  if (ride && bLoadFly) {
    state = ro->LandFlyState() || !ro->IsLandFlyHorseGroundState() ? State::TypeSkyMove : State::TypeGroundMove;
    effect = strEffectPath;
  }
  ro->SetLandHorseState(state);
  ro->m_strLandHorseEffectPath = effect;
  if (ride && isMultiPlayerRide) ro->InitMultiPlayerRideMaster(bSingleToDouble);
  ro->RideHorse(ride, fly, false);
  MainPlayerFindPathController* paths = MainPlayerFindPathController::Instance.get();
  const bool main = userId == MainPlayerUserId;
  if (ride && main && fly && paths && paths->IsFinding()) {
    paths->ReFindPath(paths->GetTargetPos(), fly);
    paths->ReFindFlyPath(true);
  } else if (main && !ride && paths) {
    paths->UpdateFlyJoinFindPathState();
  }
  if (!ride) ro->ClearMultiplayerHorseData();
  ISceneControl& control = ScenePorts::Control();
  if (ro->IsMainPlayer && control.HasMainPlayerController()) control.InitHorseMoveState();
}

void SceneManager::GetOnMultiplayerHorse(uint32_t passengerUniqueID, uint32_t horseMasterUniqueID,
                                         const std::string& strSeatName, float curTickTime, bool anim,
                                         const std::string& strAnimName, bool bSingleToDouble) {
  RoleObject* passenger = Live(allPlayers, passengerUniqueID);
  RoleObject* master = Live(allPlayers, horseMasterUniqueID);
  if (!passenger || !master) return;
  master->InitMultiPlayerRideMaster(bSingleToDouble);
  CMultiplayerHorse* seat = passenger->MultiplayerHorseComponent();
  if (!seat) {
    seat = passenger->gameObject()->AddComponent<CMultiplayerHorse>();
    passenger->set_MultiplayerHorse(seat);
  }
  seat->Init(master, passenger, strSeatName, bSingleToDouble);
  ISceneCamera& camera = ScenePorts::Camera();
  if (passenger->IsMainPlayer || !anim) {
    // Only the main player's seat frees the camera's angles: another player boarding without its
    // animation leaves the view alone.
    if (passenger->IsMainPlayer && camera.Exists()) camera.Set3DCameraAngle(true);
    passenger->GetOnHorse(passenger, strSeatName, anim, strAnimName);
  } else if (passenger->PlayerController) {
    RolesPorts::Replay().AddGetOnRide(*passenger->PlayerController, passenger, strSeatName, anim, curTickTime,
                                         strAnimName);
  }
  if (passenger->IsMainPlayer) camera.SetAutoPathRotate(true);
}

void SceneManager::GetOffMutliplayerHorse(uint32_t passengerUniqueID, float x, float y, uint32_t time, bool anim) {
  RoleObject* passenger = Live(allPlayers, passengerUniqueID);
  if (!passenger) return;
  const Vector3 drop(x, passenger->transform()->position().y, y);
  ISceneCamera& camera = ScenePorts::Camera();
  if (passenger->IsMainPlayer || !anim) {
    if (passenger->IsMainPlayer && camera.Exists()) camera.Set3DCameraAngle(false);
    const auto& walk = BattleMapSupport::Instance();
    passenger->GetOffHorse(walk ? walk->GetHeight(drop) : drop, anim);
  } else if (passenger->PlayerController) {
    RolesPorts::Replay().AddGetOffRide(*passenger->PlayerController, drop, anim, time * 0.001);
  }
  if (passenger->IsMainPlayer) camera.SetCameraLockPlayerDirect(false, Yaw(*passenger->transform()), 10);
}

bool SceneManager::IsHorseLoadFinish(uint32_t uniqueId) const {
  RoleObject* ro = GetRoleObject(uniqueId);
  BaseObject* horse = ro ? ro->Horse.get() : nullptr;
  return horse && ro->IsLoading == BaseObject::LoadingType::Finish &&
         horse->IsLoading == BaseObject::LoadingType::Finish;
}

float SceneManager::GetRoleDirect(uint32_t uniqueId) const {
  RoleObject* ro = GetRoleObject(uniqueId);
  return ro ? Yaw(*ro->transform()) : 0.0f;
}

bool SceneManager::IsRoleInScreen(uint32_t uniqueId) const {
  RoleObject* ro = GetRoleObject(uniqueId);
  return ro && ro->IsInScreen;
}

int32_t SceneManager::GetRoleUIArea(uint32_t uniqueId) const {
  RoleObject* ro = GetRoleObject(uniqueId);
  engine::Camera* cam = engine::Camera::main();
  if (!ro || !cam) return -1;
  const Vector3 p = cam->WorldToScreenPoint(ro->transform()->position());
  const double dx = static_cast<double>(p.x) - engine::Screen::width() / 2;
  const double dy = static_cast<double>(p.y) - engine::Screen::height() / 2;
  return ScreenArea(dx, dy);
}

uint32_t SceneManager::GetNpcByTabId(uint32_t tabid) const {
  for (const auto& [id, ref] : allMonsters) {
    RoleObject* ro = ref.get();
    if (!ro) continue;
    const int32_t type = ro->monsterTab ? ro->monsterTab->TabId : 0;
    if (type >= 0 && static_cast<uint32_t>(type) == tabid) return id;
  }
  return 0;
}

void SceneManager::PlayDefaultAnim(GameObject* obj) {
  if (BaseObject* model = ModelOf(obj)) model->PlayDefaultAnim();
}

void SceneManager::PlayAnimation(GameObject* obj, const std::string& animName) {
  AnimationControllerBase* controller = obj ? obj->GetComponentInChildren<AnimationControllerBase>() : nullptr;
  if (!controller) return;
  controller->set_enabled(false);
  PlayAnimation(obj, animName, WrapMode::Loop);
}

void SceneManager::PlayAnimation(GameObject* obj, const std::string& animName, WrapMode mode) {
  if (BaseObject* model = ModelOf(obj)) model->PlayAnim(animName, 1, kAnimLayer, mode, false, 0.2f);
}

void SceneManager::PlayAnimation(uint32_t uniqueId, const std::string& animName, WrapMode mode) {
  if (RoleObject* ro = GetRoleObject(uniqueId)) ro->PlayAnim(animName, 1, kAnimLayer, mode);
}

void SceneManager::PlayAnimation(uint32_t id, int32_t anim) {
  RoleObject* ro = GetRoleObject(id);
  const std::shared_ptr<MonsterAnimationStateConfig>& table = MonsterAnimationStateConfig::Instance.value();
  if (!ro || !table) return;
  const std::shared_ptr<MonsterAnimationStateTab> row = table->GetTab(anim);
  if (!row) return;
  if (!row->BeginAnim.empty()) ro->PlayAnim(row->BeginAnim, 1, kAnimLayer, WrapMode::Once);
  else if (row->Action > 0) ro->PlaySkillAction(row->Action, kStateFire);
}

void SceneManager::PlayAction(uint32_t id, int32_t action) {
  RoleObject* ro = GetRoleObject(id);
  if (!ro || !ro->ActionPlayer) return;
  ro->ActionPlayer->PlayAction(RolesPorts::SkillActions().GetActionTab(action), kSkillUse, ro, ro->transform()->position());
}

bool SceneManager::CanPlayAnimation(GameObject* obj) const {
  BaseObject* model = ModelOf(obj);
  return model && model->AnimationPlayer();
}

void SceneManager::SetRoleObjLayer(GameObject* obj, int32_t layer) {
  if (ModelOf(obj)) BaseObject::SetLayer(obj->transform(), layer);
}

void SceneManager::SetLayer(GameObject* obj, int32_t layer) {
  if (obj) BaseObject::SetLayer(obj->transform(), layer);
}

void SceneManager::SetObjRot(GameObject* obj, Vector3 rot) {
  if (obj) obj->transform()->set_localRotation(engine::Quaternion::Euler(rot));
}
