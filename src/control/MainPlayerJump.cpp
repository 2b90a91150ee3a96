/*
 * Carries the player through the air. Jump and the fly buttons only record a request; the frame's
 * step consumes it, integrates dropSpeed, asks the walk map for the ground under the new point and
 * either lands the role or lets it go on. SingleLayerAir and MultiLayerAir move the role
 * horizontally and return that ground, and StepJumpDrop then applies the height. A landing passes
 * through CheckDrop and PreDrop, which may start another drop at once. dropSpeed, IsMoveDrop and
 * the role's jump and drop states are shared by all these steps.
 */
#include <cmath>

#include "control/ControlPorts.h"
#include "control/MainPlayerController.h"
#include "control/MoveForceConfig.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "roles/RoleObject.h"
#include "scene/SceneManager.h"
#include "walkmap/BattleMapSupport.h"

using engine::Vector2;
using engine::Vector3;
using LandState = RoleObject::ELandHorseFlyState;

namespace {

const Vector3 kUp(0, 1, 0);
// dropSpeed points downward, so a negative value rises. From -7 with gravity 15 a jump climbs for
// 7 / 15, about 0.47 seconds, and gains about 1.6 units.
constexpr float kJumpSpeed = -7;
constexpr float kDropSpeed = 5;
constexpr float kGravity = 15;
// The highest rise in the ground that a role in the air may cross; more counts as a wall.
constexpr float kWallStep = 1.2f;

// World z ends up in the y of the map vector, which is why the force code reads v.y as z.
Vector2 Ground(Vector3 v) { return Vector2(v.x, v.z); }
BattleMapSupport& Map() { return *BattleMapSupport::Instance(); }
constexpr int32_t Type(MoveReportType t) { return static_cast<int32_t>(t); }

}  // namespace

// --- requests ---

void MainPlayerController::Jump() {
  ::RoleObject* role = RoleObject.get();
  const SceneManager* scene = SceneManager::Instance.get();
  if (!role || role->IsFly() || IsOnBus() || !CanMove() || (scene && scene->IsLoading) || isLockFishing) return;
  // A land-fly mount does not jump through isJump: the flag waits for UpdateLandHorseJumpDown, and
  // the report goes out immediately.
  if (role->GetLandHorseState() != LandState::TypeNone) {
    m_bLandHosreJump = true;
    SendMove(Position(), Type(MoveReportType::LandMountAirborne), false);
    return;
  }
  isJump = true;
}

void MainPlayerController::OnLandHorseJump(bool bState) {
  ::RoleObject* role = RoleObject.get();
  if (!role || role->GetLandHorseState() == LandState::TypeNone) return;
  // The up state and buttons are set before Jump and stay set when Jump's own gates refuse.
  role->SetLandHorseUpFlyState(bState);
  IsFlyUpButtonPress = bState;
  if (bState) IsFlyDownButtonPress = false;
  Jump();
}

void MainPlayerController::FlyUp(bool bFlyup) {
  IsFlyUpButtonPress = bFlyup;
  if (bFlyup) IsFlyDownButtonPress = false;
}

void MainPlayerController::FlyDown(bool bFlydown) { IsFlyDownButtonPress = bFlydown; }

void MainPlayerController::InitHorseMoveState() {
  if (!RoleObject) return;
  const LandState state = RoleObject->GetLandHorseState();
  // Tells the server which mode the mount is in now; in other states nothing is sent.
  if (state == LandState::TypeSkyMove) SendMove(Position(), Type(MoveReportType::LandMountAirborne), false);
  else if (state == LandState::TypeGroundMove) SendMove(Position(), Type(MoveReportType::LandMountGrounded), false);
}

// --- the jump and drop step ---

bool MainPlayerController::UpdateJumpDrop() { return StepJumpDrop(false); }
bool MainPlayerController::UpdateJumpDropForceMove() { return StepJumpDrop(true); }

bool MainPlayerController::StepJumpDrop(bool forces) {
  ::RoleObject& role = *RoleObject;
  if (role.IsTeleport()) return false;
  if (isJump) {
    isJump = false;
    // A standing jump starts without a direction, which leaves JumpMove free to give it one in the
    // air.
    IsMoveDrop = role.IsMove;
    SendJumpReport(Position(), Type(MoveReportType::Walk), false, false);
    role.OnBeginJump();
    dropSpeed = kJumpSpeed;
    ++counts.jumps;
    return true;
  }
  if (!role.IsJump && !role.IsDrop) return false;
  const float dt = FrameTime();
  const float R = role.BodyRadius();
  const Vector3 D = IsMoveDrop ? role.MoveDir : Vector3(0, 0, 0);
  const float old = dropSpeed;
  // The speed changes before the position does: at -7 with a step of 0.1 it becomes -5.5 and the
  // role rises 0.55.
  dropSpeed = old + kGravity * dt;
  const Vector3 P = Position();
  Vector3 E;
  if (forces) {
    const Vector2 own = role.IsMove ? Vector2(D.x, D.z).normalized() * role.MoveSpeed() : Vector2(0, 0);
    const Vector2 v = own + ForcePush(Ground(P));
    E = P + Vector3(v.x, 0, v.y) * dt;
  } else {
    E = P + D * role.MoveSpeed() * dt;
  }
  // While forces act, the single-layer path is used even on stacked floors.
  const Vector3 G = forces || !IsMultiLayer ? SingleLayerAir(P, E, D, R) : MultiLayerAir(P, E, D, R);
  // Reads the position again instead of using P, because the air step may have moved x and z, and
  // may also have turned dropSpeed around under a ceiling.
  SetPosition(Position() - kUp * dropSpeed * dt);
  // The mount catches the fall: the landing is reported first to close the drop, then the mount's
  // flight.
  if (!forces && role.IsDrop && role.SetLandHorseFlyState()) {
    dropSpeed = 0;
    SendMove(Position(), Type(MoveReportType::Landed), false);
    SendMove(Position(), Type(MoveReportType::LandMountAirborne), false);
    return false;
  }
  if (G.y > Position().y) {
    SetPosition(G);
    SendJumpReport(G, Type(MoveReportType::Landed), false, false);
    // Must come before CheckDrop, which sets a fresh dropSpeed when the landing slides into a new
    // drop.
    dropSpeed = 0;
    CheckDrop(G);
    return true;
  }
  // The apex is the frame where the speed changes sign, for instance from -0.5 to 1.0 over 0.1
  // seconds. A ceiling hit in MultiLayerAir gives the same change and so begins the drop too.
  if (old < 0 && role.IsJump && dropSpeed > 0) {
    role.OnBeginDrop();
    SendJumpReport(Position(), Type(MoveReportType::JumpApex), false, false);
  } else if (role.IsDrop) {
    SendJumpReport(Position(), Type(MoveReportType::Falling), true, false);
  }
  return true;
}

Vector3 MainPlayerController::SingleLayerAir(Vector3 P, Vector3 E, Vector3 D, float R) {
  BattleMapSupport& map = Map();
  const Vector3 M = map.Move(P, E, R);
  const bool blocked = std::fabs(E.x - M.x) > 0.001f || std::fabs(E.z - M.z) > 0.001f;
  const float hFull = map.GetHeight(Ground(M + D * R)).y;
  const float hHalf = map.GetHeight(Ground(M + D * R * 0.5f)).y;
  // Samples half a radius and a full radius ahead. With feet at 10, heights of 10.4 and 11.8 are
  // steep, as 1.4 exceeds 1.2.
  const bool steep = hFull - hHalf > kWallStep || hHalf - P.y > kWallStep;
  // Steep ground stops the role only if it reaches above the feet, so a jump high enough clears
  // it. When stopped, the role keeps its x and z and falls towards the ground below it.
  if (blocked || (std::max(hFull, M.y) > P.y && steep)) return map.GetHeight(Ground(P));
  SetPosition(Vector3(M.x, P.y, M.z));
  return M;
}

Vector3 MainPlayerController::MultiLayerAir(Vector3 P, Vector3 E, Vector3 D, float R) {
  ::RoleObject& role = *RoleObject;
  BattleMapSupport& map = Map();
  const float H = role.BodyHeight();
  float hCur = 0, hE = 0, hHalf = 0, hFull = 0;
  Vector3 n = kUp;
  map.GetHeightAndNormalMultiLayer(P, H, hCur, n);
  map.GetHeightAndNormalMultiLayer(E, H, hE, n);
  map.GetHeightAndNormalMultiLayer(E + D * R * 0.5f, H, hHalf, n);
  map.GetHeightAndNormalMultiLayer(E + D * R, H, hFull, n);
  // Set only after the four queries, which need the height in the air to pick the right floor.
  E.y = hE;
  const Vector3 probe = E + D * R;
  const bool out = map.IsPosOutRange(Ground(P), Ground(probe));
  const bool flyOnly = map.GetAreaType(Ground(probe)) == BattleMapSupport::AreaTypeEnum::FlyOnly;
  const bool wall = map.ForwardRayCat(P + kUp * (std::max(1.2f, R) + 0.1f), D, role.MoveSpeed() * FrameTime() + R);
  const bool steep = hFull - hHalf > kWallStep || hHalf - P.y > kWallStep;
  Vector3 G;
  if (flyOnly || hE > hCur + kWallStep || wall || out || (steep && std::max(hFull, hE) > P.y)) {
    G = Vector3(P.x, hCur, P.z);
  } else {
    SetPosition(Vector3(E.x, P.y, E.z));
    G = E;
  }
  if (hCur > Position().y + H) {
    // A floor above the head: the rise turns into a fall at the same speed.
    role.MoveDir = Vector3(0, 0, 0);
    dropSpeed = std::fabs(dropSpeed);
    // Searches from below the feet, so that the lookup finds the floor underneath and not the one
    // overhead.
    G = map.GetHeight(Position() - kUp * 2.3f);
  }
  return G;
}

void MainPlayerController::CheckDrop(Vector3 pos) {
  Vector3 normal = kUp;
  float h = 0;
  Map().GetHeightAndNormal(pos, h, normal);
  // True means the ground holds. On false PreDrop has already begun another drop, so ending it
  // here would cancel that.
  if (PreDrop(h, Vector3::Dot(normal, kUp), pos, normal, false)) {
    CheckDropWaterEffect();
    RoleObject->OnEndDrop();
  }
}

bool MainPlayerController::PreDrop(float h, float anglecos, Vector3 pos, Vector3 normal, bool move) {
  ::RoleObject& role = *RoleObject;
  BattleMapSupport& map = Map();
  const float R = role.BodyRadius();
  const Vector3 at = Position();
  const float Y = at.y;
  const bool lower = h < Y - 0.6f;
  // 0.707 is the cosine of 45 degrees: steeper ground does not hold the role by itself.
  const bool flat = anglecos >= 0.707f;
  if (!lower && flat) return true;
  if (!lower && !flat && move && h > Y) return true;
  // The horizontal part of a slope's normal points downhill, so the role slides that way; on flat
  // ground it keeps its own direction.
  if (!flat) role.MoveDir = Vector3(normal.x, 0, normal.z).normalized();
  const Vector3 probe = at + role.MoveDir * R * 1.1f;
  bool blocked = false;
  float hp = 0;
  if (IsMultiLayer) {
    Vector3 n = kUp;
    map.GetHeightAndNormalMultiLayer(probe, role.BodyHeight(), hp, n);
    const Vector3 right = myTransform->right();
    const bool side = WallRay(at, -1 * right, R, Hit1) || WallRay(at, right, R, Hit1);
    if (side && std::fabs(Y - hp) < kWallStep) return true;
  } else {
    const Vector3 M = map.Move(at, probe, R);
    blocked = std::fabs(probe.x - M.x) > 0.0001f || std::fabs(probe.z - M.z) > 0.0001f;
    hp = map.GetHeight(Ground(probe)).y;
  }
  // Ground ahead less than a body radius below the feet still holds the role, unless the ground
  // under it is already more than 0.6 lower.
  if (!lower && hp > Y - R) return true;
  if ((!lower && blocked) || map.IsPosOutRange(Ground(at), Ground(probe))) return true;
  SetPosition(Vector3(pos.x, Y, pos.z));
  SendJumpReport(Position(), Type(MoveReportType::Walk), false, role.IsMove);
  // Makes the air step follow MoveDir, and also shuts out air steering for this drop.
  IsMoveDrop = true;
  role.OnBeginDrop();
  dropSpeed = kDropSpeed;
  return false;
}

// --- air steering and the land-fly mount ---

void MainPlayerController::UpdateJumpMove() {
  ::RoleObject& role = *RoleObject;
  if (!CanControll() || mPressDir.sqrMagnitude() < 0.0001f || !(role.IsJump || role.IsDrop)) return;
  mWorldDir = mWorldDir + ControlPorts::Camera().GetDirection(mPressDir.normalized(), true);
  JumpMove(mWorldDir.normalized());
}

void MainPlayerController::JumpMove(Vector3 dir) {
  ::RoleObject& role = *RoleObject;
  // IsMoveDrop allows one steer per standing jump; a role that already has a direction keeps it.
  if (role.IsFly() || !(role.IsJump || role.IsDrop) || IsMoveDrop) return;
  IsMoveDrop = true;
  role.MoveDir = dir;
  role.set_TargetRotation(engine::Quaternion::LookRotation(dir));
}

void MainPlayerController::UpdateLandHorseJumpDown() {
  ::RoleObject& role = *RoleObject;
  if (role.IsTeleport() || !role.GetLandHorseUpState()) return;
  // Consumed once per request, while the sky state below is set again on every step with the up
  // state on.
  if (m_bLandHosreJump) {
    m_bLandHosreJump = false;
    role.OnLandHorseJump();
  }
  role.SetLandHorseState(LandState::TypeSkyMove);
  role.IsMove = true;
}

void MainPlayerController::SynLandHorseGroundState(Vector3 pos) {
  ::RoleObject& role = *RoleObject;
  // The setter runs only with the up state off, and its result decides whether a report is sent.
  if (!role.GetLandHorseUpState() && role.SetLandHorseGroundState())
    SendMove(pos, Type(MoveReportType::LandMountGrounded), false);
}

void MainPlayerController::BeginFlyBirdRecord() { ControlPorts::BirdFly().Begin(*gameObject()); }
void MainPlayerController::EndFlyBirdRecord() { ControlPorts::BirdFly().End(*gameObject()); }
