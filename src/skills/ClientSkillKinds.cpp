/*
 * Carries a vehicle weapon skill from its trigger to its reported hits. MakeClientSkill picks the
 * class, whose constructor plays the Begin stage at once; OnUpdate then runs once a frame, waits
 * out the row's delay and returns true when the skill is done. Bullet, shell and ground bomb share
 * a flight object with the effect that shows it, so the skill both advances the flight and ends
 * it. Fire, ball and lighting have no flight and test the roles around a point. A role is reported
 * by its id only after CanAttack has accepted it; a report with id 0 means the ground.
 */
#include "skills/ClientSkillKinds.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/ConstDefine.h"
#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "presentation/CameraManager.h"
#include "roles/RoleObject.h"
#include "scene/SceneManager.h"
#include "skills/ClientSkillActionManager.h"
#include "skills/ClientSkillConfig.h"
#include "skills/ClientSkillFlights.h"

using engine::Vector3;
using Manager = ClientSkillManager;
using Stage = ClientSkillActionManager::ActionType;

namespace {

constexpr int32_t Of(Stage s) { return static_cast<int32_t>(s); }
const Vector3 kZero(0, 0, 0);

// The ray from the main camera through the middle of the screen, in whole pixels.
engine::Ray CentreRay(engine::Camera& camera) {
  // The integer division drops a half pixel: a screen 1365 pixels wide is aimed through x = 682.
  return camera.ScreenPointToRay(
      Vector3(static_cast<float>(engine::Screen::width() / 2), static_cast<float>(engine::Screen::height() / 2), 10));
}

// The bone of that name in the role's skeleton, none when it has no such bone.
engine::Transform* OwnBone(RoleObject& role, const std::string& name) {
  const auto& bones = role.GetBoneDic();
  auto it = bones.find(name);
  return it == bones.end() ? nullptr : it->second.get();
}

// Without a camera manager the sight reads as the world origin, which callers cannot tell from a
// real point.
Vector3 BombSight() {
  CameraManager* camera = CameraManager::Instance.get();
  return camera ? camera->BombPosition : kZero;
}

// Half the body height above the role's position: a role 1.8 tall standing at y = 2 is measured
// from y = 2.9.
Vector3 BodyCentre(RoleObject& role) {
  return role.transform()->position() + Vector3(0, role.BodyHeight() * 0.5f, 0);
}

}  // namespace

// Dereferences the row to choose the class, so `tab` must not be null; the new skill takes over
// the caller's share of it.
std::unique_ptr<Manager::ClientSkillBase> MakeClientSkill(std::shared_ptr<ClientSkillTab> tab) {
  switch (tab->SkillType) {
    case FirstPersonSkillType::Bullet: return std::make_unique<Manager::ClientSkillBullet>(std::move(tab));
    case FirstPersonSkillType::Fire: return std::make_unique<Manager::ClientSkillFire>(std::move(tab));
    case FirstPersonSkillType::Ball: return std::make_unique<Manager::ClientSkillBall>(std::move(tab));
    case FirstPersonSkillType::GroundBomb: return std::make_unique<Manager::ClientSkillGroundBomb>(std::move(tab));
    case FirstPersonSkillType::TypeLighting: return std::make_unique<Manager::ClientSkillLighting>(std::move(tab));
    case FirstPersonSkillType::TypeShell: return std::make_unique<Manager::ClientSkillShell>(std::move(tab));
    default: return nullptr;
  }
}

// ---- Bullet and TypeShell ----

Manager::ClientSkillBullet::ClientSkillBullet(std::shared_ptr<ClientSkillTab> tab) : ClientSkillBase(std::move(tab)) {
  Stage(Of(Stage::Begin), m_iBusRoleUserID, kZero, kZero);
}

// The first frame after the delay creates the flight and already advances it. With no main camera
// the skill pauses, even in mid-flight, instead of ending. It must not be updated again after
// returning true: without a muzzle, IsStart is set while `bullet` is still null.
bool Manager::ClientSkillBullet::OnUpdate() {
  engine::Camera* camera = engine::Camera::main();
  if (!Tab || !camera || Waiting()) return false;
  if (!IsStart) {
    IsStart = true;
    engine::Transform* muzzle = GetFireBone();
    if (!muzzle) return true;  // no main player to shoot from
    const Vector3 start = muzzle->position();
    // The muzzle sits beside the camera, so the shot converges on the aim point instead of running
    // parallel to the view. With the camera at the origin looking along +z, Range 100 and the
    // muzzle at (2, 0, 0), the aim is (0, 0, 100) and the direction about (-0.02, 0, 1).
    const Vector3 aim = camera->transform()->position() + CentreRay(*camera).direction * Tab->Range;
    const Vector3 dir = (aim - start).normalized();
    bullet = std::make_shared<ClientSkillLogicBullet>(start, dir, Tab);
    Stage(Of(Stage::Bullet), m_iBusRoleUserID, start, dir, bullet);
  }
  // Taken before the flight moves, because the sweep below starts where this frame's step began.
  LastPosition = bullet->Position;
  // A flight that has run out ends here, with no report and no closing stage.
  if (bullet->Update()) {
    bullet->End();
    return true;
  }
  // Sweeps the length of one frame's step, so a fast bullet cannot jump over a thin wall: speed 60
  // and a frame of 0.05 s sweep 3 units.
  const int n = engine::Physics::SphereCastNonAlloc(
      LastPosition, Tab->Argu2, bullet->FlyDirection, m_results, Tab->Argu1 * engine::Time::deltaTime(),
      ConstDefine::LayerMask::Terrain | ConstDefine::LayerMask::Player | ConstDefine::LayerMask::Monster |
          ConstDefine::LayerMask::TerrainBuilding);
  // The nearest hit it may stop at: a role it may not hit, or the shooter's own vehicle (which the
  // muzzle may sit inside), lets it fly on.
  const engine::RaycastHit* nearest = nullptr;
  RoleObject* nearestRole = nullptr;
  for (int i = 0; i < n; ++i) {
    const engine::RaycastHit& h = m_results[static_cast<std::size_t>(i)];
    RoleObject* role = RoleOfCollider(h.collider());
    if (role && (role->UserId == m_iBusRoleUserID || !CanAttack(role, Tab.get()))) continue;
    // Searches for the smallest distance, so the order of the results does not matter; on a tie
    // the earlier one stays.
    if (nearest && nearest->distance <= h.distance) continue;
    nearest = &h;
    nearestRole = role;
  }
  if (!nearest) return false;
  // OnHit reads the contact from this member, so it must be filled, and its point corrected,
  // before the call.
  hit = *nearest;
  // A sweep that starts inside a collider gives no contact point (distance 0, point zero): the
  // bullet hit where it was, not at the world's origin.
  if (hit.distance <= 0) hit.point = LastPosition;
  OnHit(nearestRole);
  return true;
}

// A wall gives no role and so no report, only the Hit stage at the contact point.
void Manager::ClientSkillBullet::OnHit(RoleObject* role) {
  if (role) ReportHit(role->UserId, hit.point.x, hit.point.z);
  bullet->End();
  Stage(Of(Stage::Hit), m_iBusRoleUserID, hit.point, kZero);
}

// The role is ignored even on a direct hit: the shell reports its contact point with id 0 and
// plays Target instead of Hit.
void Manager::ClientSkillShell::OnHit(RoleObject*) {
  ReportHit(0, hit.point.x, hit.point.z);
  bullet->End();
  Stage(Of(Stage::Target), m_iBusRoleUserID, hit.point, kZero);
}

// ---- Fire ----

Manager::ClientSkillFire::ClientSkillFire(std::shared_ptr<ClientSkillTab> tab) : ClientSkillBase(std::move(tab)) {
  fireBone = GetFireBone();
  Stage(Of(Stage::Begin), m_iBusRoleUserID, kZero, kZero);
}

bool Manager::ClientSkillFire::OnUpdate() {
  if (Waiting()) return false;
  // The burn time starts after the delay: AnimTime 0.5 and Argu2 3 end the flame 3.5 seconds after
  // StartTime. Losing the muzzle ends it early.
  if (engine::Time::time() - StartTime >= Tab->AnimTime + Tab->Argu2 || !fireBone.get()) return true;
  lastTime += engine::Time::deltaTime();
  if (lastTime <= Tab->Argu3) return false;
  // The excess is dropped, so ticks fall on whole frames: with Argu3 0.5 and frames of 0.2 s, the
  // sum passes at 0.6 and counting restarts from zero.
  lastTime = 0;
  Tick();
  return false;
}

void Manager::ClientSkillFire::Tick() {
  engine::Transform* muzzle = fireBone.get();
  SceneManager* scene = SceneManager::Instance.get();
  if (!muzzle || !scene) return;
  // Grows with the registry and never shrinks, so the buffer is reallocated only when there are
  // more roles than before.
  colliders_.resize(std::max(colliders_.size(), scene->allRole.Count()));
  const Vector3 at = muzzle->position();
  const Vector3 forward = muzzle->forward();
  const int n = engine::Physics::OverlapSphereNonAlloc(at, Tab->Range, colliders_,
                                                       ConstDefine::LayerMask::Player | ConstDefine::LayerMask::Monster);
  // The row holds the full angle, so half of it is compared: 60 degrees gives cos 30 = 0.866. A
  // role 25 degrees off the axis (0.906) is hit, one at 35 degrees (0.819) is not.
  const float cone = std::cos(Tab->Argu1 * 0.017453292f * 0.5f);
  for (int i = 0; i < n; ++i) {
    RoleObject* role = RoleOfCollider(colliders_[static_cast<std::size_t>(i)]);
    if (!role || !CanAttack(role, Tab.get())) continue;
    const Vector3 p = role->transform()->position();
    // The sphere finds colliders, but the cone is tested against the role's own position.
    if (Vector3::Dot((p - at).normalized(), forward) > cone) ReportHit(role->UserId, p.x, p.z);
  }
}

// ---- Ball ----

Manager::ClientSkillBall::ClientSkillBall(std::shared_ptr<ClientSkillTab> tab) : ClientSkillBase(std::move(tab)) {
  fireBone = GetFireBone();
  Stage(Of(Stage::Begin), m_iBusRoleUserID, kZero, kZero);
}

bool Manager::ClientSkillBall::OnUpdate() {
  if (Waiting()) return false;
  engine::Transform* muzzle = fireBone.get();
  if (!muzzle) return true;
  const Vector3 at = muzzle->position();
  for (const engine::Ref<RoleObject>& ref : RolesNow()) {
    // An earlier report in this loop may have removed the role, so the reference is checked again.
    RoleObject* role = ref.get();
    if (!role || !CanAttack(role, Tab.get())) continue;
    // Compares squares to avoid a root; a body centre exactly at Range is not hit.
    if ((BodyCentre(*role) - at).sqrMagnitude() >= Tab->Range * Tab->Range) continue;
    const Vector3 p = role->transform()->position();
    ReportHit(role->UserId, p.x, p.z);
    Stage(Of(Stage::Hit), role->UserId, kZero, kZero);
  }
  return true;
}

// ---- GroundBomb ----

Manager::ClientSkillGroundBomb::ClientSkillGroundBomb(std::shared_ptr<ClientSkillTab> tab)
    : ClientSkillBase(std::move(tab)) {
  if (const std::shared_ptr<RandomEventConstConfig>& events = RandomEventConstConfig::Instance.value())
    m_RandomEventConst = events->GetTab(1);
  if (engine::Camera* camera = engine::Camera::main()) {
    engine::RaycastHit ground;
    // The ray only decides whether there is ground below the camera; the target itself comes from
    // the bomb sight. It is fixed here, so turning the camera during the delay does not move it.
    if (engine::Physics::Raycast(CentreRay(*camera), ground, 5000,
                                 ConstDefine::LayerMask::Terrain | ConstDefine::LayerMask::TerrainBuilding) &&
        ground.point.y < camera->transform()->position().y) {
      TargetPosition = BombSight();
      IsHitGround = true;
    }
  }
  Stage(Of(Stage::Begin), m_iBusRoleUserID, kZero, kZero);
}

bool Manager::ClientSkillGroundBomb::OnUpdate() {
  // Tested before the delay, so a shot without ground ends on its first update.
  if (!IsHitGround) return true;
  if (Waiting()) return false;
  if (!IsStart) {
    IsStart = true;
    RoleObject* main = MainPlayer();
    RoleObject* vehicle = main ? main->BusRole.get() : nullptr;
    engine::Transform* bone = vehicle ? OwnBone(*vehicle, Tab->BusFireBone) : nullptr;
    // Without its vehicle or its bone the bomb has nowhere to fall from: the shot ends here.
    if (!bone) return true;
    bomb = std::make_shared<ClientSkillLogicGroundBomb>(bone->position(), TargetPosition, Tab);
    // The fall is computed from the bone on the vehicle role, while the stage starts at the
    // muzzle. Without a muzzle the stage is skipped and the bomb still lands.
    if (engine::Transform* muzzle = GetFireBone())
      Stage(Of(Stage::Bullet), m_iBusRoleUserID, muzzle->position(), TargetPosition, bomb);
  }
  if (!bomb->Update()) return false;
  Land();
  return true;
}

void Manager::ClientSkillGroundBomb::Land() {
  bomb->End();
  Stage(Of(Stage::Target), m_iBusRoleUserID, TargetPosition, kZero);
  // The random-event bomb sends a single ground report and tests no roles.
  if (m_RandomEventConst && m_RandomEventConst->ClientSkillID == Tab->Id) {
    ReportHit(0, TargetPosition.x, TargetPosition.z);
    return;
  }
  float radius = 0;
  if (!SeatRadius(radius)) return;
  for (const engine::Ref<RoleObject>& ref : RolesNow()) {
    RoleObject* role = ref.get();
    if (!role || !CanAttack(role, Tab.get())) continue;
    const Vector3 d = role->transform()->position() - TargetPosition;
    // The hit area is an upright cylinder, not a sphere. With radius 10 and Argu2 4, an offset of
    // (6, 3, 7) hits, as 36 + 49 = 85 is below 100 and 3 below 4; (6, 5, 7) is too high.
    if (d.x * d.x + d.z * d.z >= radius * radius || !(std::fabs(d.y) < Tab->Argu2)) continue;
    // Sends the landing point, where the ball and the lighting send the role's position.
    ReportHit(role->UserId, TargetPosition.x, TargetPosition.z);
    Stage(Of(Stage::Hit), 0, kZero, kZero);
  }
}

// ---- TypeLighting ----

Manager::ClientSkillLighting::ClientSkillLighting(std::shared_ptr<ClientSkillTab> tab)
    : ClientSkillBase(std::move(tab)), TargetPosition(BombSight()) {
  Stage(Of(Stage::Begin), m_iBusRoleUserID, TargetPosition, kZero);
}

bool Manager::ClientSkillLighting::OnUpdate() {
  if (Waiting()) return false;
  // Played before the radius is looked up, so the strike shows even when it can hit nobody.
  Stage(Of(Stage::Target), m_iBusRoleUserID, TargetPosition, kZero);
  float radius = 0;
  if (!SeatRadius(radius)) return true;
  for (const engine::Ref<RoleObject>& ref : RolesNow()) {
    RoleObject* role = ref.get();
    if (!role || !CanAttack(role, Tab.get())) continue;
    // Height counts here, unlike for the ground bomb: the distance runs in 3D from the strike
    // point to the body centre.
    if ((BodyCentre(*role) - TargetPosition).sqrMagnitude() >= radius * radius) continue;
    const Vector3 p = role->transform()->position();
    ReportHit(role->UserId, p.x, p.z);
    Stage(Of(Stage::Hit), role->UserId, TargetPosition, kZero);
  }
  return true;
}
