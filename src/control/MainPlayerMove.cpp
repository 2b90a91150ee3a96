/*
 * Carries the main player one frame forward in a given direction. Move settles the special cases
 * first and then picks one step: pushed by forces, on the ground or in flight, the last two with a
 * variant for multi-layer maps. A step works out a target, checks it against heights, walls or the
 * map's range, and hands an accepted one to MoveToPos or ForceMoveToPos, which report it and then
 * set the position. A blocked ground step leaves a slide direction in lastWallMoveDir, which the
 * next ground step uses up.
 */
#include <algorithm>
#include <cmath>

#include "control/ControlPorts.h"
#include "control/MainPlayerController.h"
#include "control/MoveForceConfig.h"
#include "core/ConstDefine.h"
#include "engine/core/Input.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "roles/RoleObject.h"
#include "roles/RolesPending.h"
#include "scene/SceneManager.h"
#include "walkmap/BattleMapSupport.h"
#include "walkmap/MainPlayerFindPathController.h"

using engine::Vector2;
using engine::Vector3;
using Hit = std::array<engine::RaycastHit, 1>;

namespace {

const Vector3 kUp(0, 1, 0);
// The cosine of 45 degrees: a normal whose dot product with kUp is smaller belongs to a steeper
// slope.
constexpr float kSlopeCos = 0.707f;

Vector3 Cross(Vector3 a, Vector3 b) { return Vector3::Cross(a, b); }
float Dot(Vector3 a, Vector3 b) { return Vector3::Dot(a, b); }
Vector2 Ground(Vector3 v) { return Vector2(v.x, v.z); }
int WallMask() { return ConstDefine::LayerMask::Terrain | ConstDefine::LayerMask::TerrainBuilding; }
BattleMapSupport& Map() { return *BattleMapSupport::Instance(); }

// The side slides of the multi-layer steps: d turned along a wall it runs into.
Vector3 SlideAlongSides(Vector3 d, Vector3 right, const Hit* left, const Hit* rightHit) {
  // Only a wall that d points into turns it. For a unit n the double cross product is right's
  // projection onto the wall, so the slide leads away from the left side. With right (1,0,0), n
  // (0.6,0,-0.8) and d (0,0,1), s is (0.8,0,0.6). Only x and z are taken over, so a climb or
  // descent in d survives.
  if (left) {
    const Vector3 n = (*left)[0].normal;
    if (Dot(d, n) < 0) {
      const Vector3 s = Cross(Cross(-1 * right, n), n).normalized();
      d = Vector3(s.x, d.y, s.z).normalized();
    }
  }
  // The mirror case, projecting the opposite of right. It tests the d that the left wall may
  // already have turned.
  if (rightHit) {
    const Vector3 n = (*rightHit)[0].normal;
    if (Dot(d, n) < 0) {
      const Vector3 s = Cross(Cross(right, n), n).normalized();
      d = Vector3(s.x, d.y, s.z).normalized();
    }
  }
  return d;
}

}  // namespace

bool MainPlayerController::WallRay(Vector3 from, Vector3 dir, float length, Hit& hit) {
  return engine::Physics::RaycastNonAlloc(from, dir, std::span<engine::RaycastHit>(hit), length, WallMask()) > 0;
}

// True in the four path states in which the player is being steered; the flight steps then pull
// the role down towards the ground. Without a path controller the answer is false.
bool MainPlayerController::IsAuto() const {
  const ::MainPlayerFindPathController* paths = MainPlayerFindPathController.get();
  if (!paths) return false;
  using S = ::MainPlayerFindPathController::FindPathType;
  const S s = paths->m_state;
  return s == S::Skill || s == S::Object || s == S::FindPath || s == S::MoveToDest;
}

// The height a flying role keeps above the ground: half its body, but at least 3, so a body of 2
// gives 3 and one of 8 gives 4. In the land horse's fly state it is 0, which lets the role touch
// the ground.
float MainPlayerController::HoverBand() const {
  if (RoleObject->IsLandHorseFlyState()) return 0;
  return std::max(3.0f, RoleObject->BodyHeight() * 0.5f);
}

void MainPlayerController::CameraStep() {
  IControlCamera& camera = ControlPorts::Camera();
  if (camera.bTempDistance()) camera.UseSaveDistance();
}

// The report is rate limited and may be dropped, but the position is set in any case.
void MainPlayerController::MoveToPos(Vector3 pos, bool fly) {
  SendMove(pos, static_cast<int32_t>(fly ? MoveReportType::Fly : MoveReportType::Walk), true);
  SetPosition(pos);
}

void MainPlayerController::ForceMoveToPos(Vector3 pos) {
  SendForceMove(pos, static_cast<int32_t>(ForceMoveReportType::Step), true, Yaw(), RoleObject->IsMove);
  SetPosition(pos);
}

// The order of the cases matters: the passenger's automatic flight returns before any force report
// or map check, and the force reports go out before the map is needed.
void MainPlayerController::Move(Vector3 dir, RoleBusMove* busMove) {
  const SceneManager* scene = SceneManager::Instance.get();
  if ((scene && scene->IsLoading) || isLockFishing || !RoleObject) return;
  ::RoleObject& role = *RoleObject;
  Vector3 d = dir;
  // If both buttons are down, descending wins. The flags are cleared once no finger touches the
  // screen, after this frame has still used them.
  if (role.IsFly() && (IsFlyUpButtonPress || IsFlyDownButtonPress)) {
    d = (IsFlyDownButtonPress ? dir - kUp : dir + kUp).normalized();
    if (engine::Input::touchCount() < 1) IsFlyUpButtonPress = IsFlyDownButtonPress = false;
  }
  if (!role.IsFly() && m_BusMove && !m_BusMove->IsOpenOperationMode()) role.Move(Vector3(dir.x, 0, dir.z));
  const float step = role.MoveSpeed() * FrameTime();
  // Automatic flight follows its direction as it is, with no height, wall or range test.
  if (role.BusMainControll && role.CurBusState == ::RoleObject::BusState::Sit &&
      role.CurBusMode == ::RoleObject::BusMode::FlyClientAuto) {
    MoveToPos(Position() + dir * step, true);
    role.Move(dir);
    return;
  }
  // Entering a force area restarts the averaging: with position and time set to now, SendForceMove
  // finds no distance and reports the role's own speed. Both edge reports pass false for the time
  // limit, so they are not held back.
  if (HasMoveForce && !LastHasMoveForce) {
    lastForceSendPosition = Position();
    lastForceSendTime = ServerFrameTime();
    SendForceMove(Position(), static_cast<int32_t>(ForceMoveReportType::Enter), false, Yaw(), role.IsMove);
  } else if (!HasMoveForce && LastHasMoveForce) {
    SendForceMove(Position(), static_cast<int32_t>(ForceMoveReportType::Leave), false, Yaw(), role.IsMove);
  }
  // Map() dereferences the instance unchecked, so every step below relies on this test.
  if (!BattleMapSupport::Instance()) return;
  if (HasMoveForce && !role.IsFly()) {
    ForceStep(dir, busMove);
    CameraStep();
    return;
  }
  bool stepped;
  if (!IsMultiLayer && !role.IsFly()) stepped = GroundStep(dir, busMove);
  else if (!role.IsFly()) stepped = MultiLayerGroundStep(dir, busMove);
  else if (!IsMultiLayer) stepped = FlightStep(d, dir);
  else stepped = MultiLayerFlightStep(d, dir);
  if (stepped) CameraStep();
}

// Overlapping forces add up as velocities on the ground plane; no force data means no push.
Vector2 MainPlayerController::ForcePush(Vector2 at) const {
  Vector2 push(0, 0);
  if (!MoveForceData) return push;
  for (const MoveForceManager::ForceRef& force : *MoveForceData) push = push + force->GetDir(at) * force->Tab->Speed;
  return push;
}

void MainPlayerController::ForceStep(Vector3 dir, RoleBusMove* busMove) {
  ::RoleObject& role = *RoleObject;
  Vector3 target(0, 0, 0);
  bool normalMove = true;
  // Here the bus can only veto the step; the target it fills in is overwritten below.
  if (busMove && !busMove->GetMovePosition(mPressDir, dir, target, normalMove)) return;
  const Vector3 at = Position();
  // A standing role adds no speed of its own but is still pushed. Walking at 5 against a push of 3
  // leaves 2 units per second, or 0.04 in a frame of 0.02 seconds.
  const Vector2 own = role.IsMove ? Vector2(dir.x, dir.z).normalized() * role.MoveSpeed() : Vector2(0, 0);
  const Vector2 v = own + ForcePush(Ground(at));
  target = at + Vector3(v.x, 0, v.y) * FrameTime();
  const Vector3 end = Map().Move(at, target, role.BodyRadius());
  if (PreMove(end, dir)) ForceMoveToPos(end);
}

bool MainPlayerController::GroundStep(Vector3 dir, RoleBusMove* busMove) {
  ::RoleObject& role = *RoleObject;
  // The slide found by the last blocked step replaces the input once. It is cleared at once, so a
  // step that gets through returns to the player's own direction.
  const Vector3 d = lastWallMoveDir.sqrMagnitude() > 0.0001f ? lastWallMoveDir : dir;
  lastWallMoveDir = Vector3(0, 0, 0);
  Vector3 target(0, 0, 0);
  bool normalMove = true;
  if (busMove && !busMove->GetMovePosition(mPressDir, d, target, normalMove)) return false;
  const Vector3 at = Position();
  // When the bus clears normalMove, its own target stands.
  if (normalMove) {
    ::MainPlayerFindPathController* paths = MainPlayerFindPathController.get();
    target = at + (paths ? paths->GetMoveOffset(d) : d.normalized() * role.MoveSpeed() * FrameTime());
  }
  const Vector3 end = Map().Move(at, target, role.BodyRadius());
  // A blocked step moves nothing this frame; the slide starts with the next one. It still returns
  // true, so the camera step runs.
  if (PreMove(end, d)) MoveToPos(end, false);
  else ProbeWall(d);
  return true;
}

// The ray starts 1.2 above the feet and reaches 1 beyond the body. The slide is MoveDir without
// its part into the wall: MoveDir (0.6,0,0.8) against n (0,0,-1) gives (1,0,0). Taking MoveDir
// rather than the ray's direction keeps repeated slides tied to the role's heading. Without a hit
// lastWallMoveDir stays as the caller cleared it.
void MainPlayerController::ProbeWall(Vector3 along) {
  ::RoleObject& role = *RoleObject;
  Vector3 n = kUp;
  if (Map().ForwardRayCastNormal(Position() + kUp * 1.2f, along, role.BodyRadius() + 1, n))
    lastWallMoveDir = Cross(n, Cross(n, -1 * role.MoveDir)).normalized();
}

// Decides whether the role may stand at pos, judging the ground along 1.2 units that end one body
// radius ahead, for a unit dir.
bool MainPlayerController::PreMove(Vector3 pos, Vector3 dir) {
  ::RoleObject& role = *RoleObject;
  BattleMapSupport& map = Map();
  const float R = role.BodyRadius();
  const Vector3 ahead = pos + dir * R;
  const Vector3 behind = ahead - dir * 1.2f;
  float hA = 0, hB = 0, h = 0;
  Vector3 nA = kUp, nB = kUp, n = kUp;
  map.GetHeightAndNormal(Ground(ahead), hA, nA);
  map.GetHeightAndNormal(Ground(behind), hB, nB);
  if (hA > hB + 1.2f) return false;
  // A rise of more than 0.2 blocks only where both samples are steeper than 45 degrees. A rise of
  // 0.5 onto a flat top therefore passes as a step.
  if (hA > hB + 0.2f && Dot(nA, kUp) < kSlopeCos && Dot(nB, kUp) < kSlopeCos) return false;
  map.GetHeightAndNormal(Ground(pos), h, n);
  if (h - Position().y > 1.2f) return false;
  // A role already dropping or jumping skips PreDrop; for others its answer decides.
  if (role.IsDrop || role.IsJump) return true;
  return PreDrop(h, Dot(n, kUp), pos, n, true);
}

bool MainPlayerController::MultiLayerGroundStep(Vector3 dir, RoleBusMove* busMove) {
  ::RoleObject& role = *RoleObject;
  BattleMapSupport& map = Map();
  const Vector3 dPrime = lastWallMoveDir.sqrMagnitude() > 0.0001f ? lastWallMoveDir : dir;
  lastWallMoveDir = Vector3(0, 0, 0);
  // dPrime stays the unturned direction for the range test and the wall probe, while d may be
  // turned by the side walls.
  Vector3 d = dPrime;
  const Vector3 at = Position();
  ::MainPlayerFindPathController* paths = MainPlayerFindPathController.get();
  const float step = role.MoveSpeed() * FrameTime();
  const Vector3 t0 = at + (paths ? paths->GetMoveOffset(dPrime) : dPrime.normalized() * step);
  const Vector3 ahead = t0 + dPrime * role.BodyRadius();
  if (map.IsPosOutRange(Ground(at), Ground(ahead))) return false;
  if (map.GetAreaType(Ground(ahead)) == BattleMapSupport::AreaTypeEnum::FlyOnly) return false;
  const Vector3 right = myTransform->right();
  // For a forward d the cross product points up, which lifts the side rays to half the body's
  // height.
  const Vector3 centre = at + Cross(d, right) * role.BodyHeight() * 0.5f;
  const bool left = WallRay(centre, -1 * right, role.BodyRadius(), Hit1);
  const bool rightHit = WallRay(centre, right, role.BodyRadius(), Hit2);
  // Between two walls there is no side to slide to: with a radius of 0.5, gaps of 0.2 and 0.2 stop
  // the step, and gaps of 0.3 and 0.3 let it go straight on.
  if (left && rightHit) {
    if (Hit1[0].distance + Hit2[0].distance < role.BodyRadius()) return false;
  } else {
    d = SlideAlongSides(d, right, left ? &Hit1 : nullptr, rightHit ? &Hit2 : nullptr);
  }
  Vector3 target = t0;
  bool normalMove = true;
  if (busMove && !busMove->GetMovePosition(mPressDir, d, target, normalMove)) return false;
  // Recomputed because d may have turned since t0 was made.
  if (normalMove) target = at + d * step;
  float height = 0;
  if (PreMoveMultiLayer(target, d, height)) MoveToPos(Vector3(target.x, height, target.z), false);
  else ProbeWall(dPrime);
  return true;
}

// The multi-layer counterpart of PreMove. On success height is the ground found at pos, which the
// caller takes as the new y; on refusal it is just pos.y.
bool MainPlayerController::PreMoveMultiLayer(Vector3 pos, Vector3 dir, float& height) {
  ::RoleObject& role = *RoleObject;
  BattleMapSupport& map = Map();
  height = pos.y;
  const float R = role.BodyRadius();
  const float step = role.MoveSpeed() * FrameTime();
  const Vector3 at = Position();
  if (map.ForwardRayCat(at + kUp * (std::max(1.2f, R) + 0.1f), dir, step + R)) return false;
  Vector3 ahead = pos + dir * R;
  Vector3 behind = ahead - dir * 1.2f;
  // Both samples start from the height of pos, so a slanted dir does not shift the point from
  // which the layers are searched.
  ahead.y = behind.y = pos.y;
  float hA = 0, hB = 0, hC = 0;
  Vector3 nA = kUp, nB = kUp, nC = kUp;
  map.GetHeightAndNormalMultiLayer(ahead, role.BodyHeight(), hA, nA);
  map.GetHeightAndNormalMultiLayer(behind, role.BodyHeight(), hB, nB);
  if (hA > hB + 1.2f) return false;
  if (hA > hB + 0.2f && Dot(nA, kUp) < kSlopeCos && Dot(nB, kUp) < kSlopeCos) return false;
  map.GetHeightAndNormalMultiLayer(pos, role.BodyHeight(), hC, nC);
  if (hC > at.y + 1.2f) return false;
  if (!role.IsDrop && !role.IsJump && !PreDrop(hC, Dot(nC, kUp), pos, nC, true)) return false;
  height = hC;
  return true;
}

bool MainPlayerController::FlightStep(Vector3 d, Vector3 dir) {
  ::RoleObject& role = *RoleObject;
  BattleMapSupport& map = Map();
  const float dt = FrameTime();
  const float step = role.MoveSpeed() * dt;
  const float G = HoverBand();
  const float R = role.BodyRadius();
  const bool autoMove = IsAuto();
  const Vector3 at = Position();
  Vector3 target = at + d * step;
  // Steered flight follows the map's sideways collision and sinks by 6 units per second.
  if (autoMove) {
    const Vector3 e = map.Move(at, target, R);
    target = Vector3(e.x, target.y - 6 * dt, e.z);
  }
  const Vector3 ground = map.GetHeight(Ground(target));
  // Inside the hover band the role heads for the band's top; below the ground it is lifted there
  // outright. Steered flight above the band goes straight down until it reaches it.
  if (ground.y < target.y && target.y < ground.y + G) {
    d = (ground + kUp * G - at).normalized();
    target = at + d * step;
  } else if (target.y < ground.y) {
    target.y = ground.y + G;
  } else if (autoMove) {
    d = -1 * kUp;
    target = at + d * step;
  }
  target.y = std::min(target.y, FlyLimit);
  if (map.IsPosOutRange(Ground(at), Ground(target + d * R))) return false;
  float hT = 0, hF = 0;
  Vector3 nT = kUp, nF = kUp;
  map.GetHeightAndNormal(target, hT, nT);
  const Vector3 f = Vector3(dir.x, 0, dir.z).normalized();
  map.GetHeightAndNormal(target + f * R, hF, nF);
  // Open flight needs 0.3 of clearance above the band, both at the target and one radius ahead.
  if (target.y > G + hT + 0.3f && target.y > G + hF + 0.3f) {
    // Where the ground drops by more than 1, an extra report skips the time limit. With G at 3,
    // lastFlyHeight 10 and hT 5, a target at 11 sends it.
    if (lastFlyHeight > hT + 1 && target.y < lastFlyHeight + 2)
      SendMove(target, static_cast<int32_t>(MoveReportType::Fly), false);
    lastFlyHeight = hT;
    SynLandHorseGroundState(target);
    MoveToPos(target, true);
    role.Move(dir);
  } else if (hT > G + at.y + 0.3f || hF > G + at.y + 0.3f) {
    target = at + kUp * step * 0.5f;
    target.y = std::min(target.y, FlyLimit);
    role.Move(Vector3(dir.x, 0, dir.z));
    MoveToPos(target, true);
  } else {
    // Near the ground the role follows the higher of the two samples, slowed by the steeper
    // normal: a 45 degree slope leaves about 0.7 of the step.
    const float m = Vector2(dir.x, dir.z).magnitude();
    const float k = std::min(Dot(nF, kUp), Dot(nT, kUp));
    target = at + f * (m * k) * step;
    target.y = role.IsLandHorseFlyState() ? std::max(hT, hF) : G + std::max(hT, hF) + 0.3f;
    target.y = std::min(target.y, FlyLimit);
    // The share of the vertical input passed to role.Move grows as the ground falls away ahead:
    // with hT 5, hF 4.5, R 1 and the hover height added, it is 0.5.
    const float u = std::max(0.0f, (target.y - hF - 0.3f - G) / R);
    role.Move(Vector3(dir.x, dir.y * u, dir.z));
    SynLandHorseGroundState(target);
    MoveToPos(target, true);
  }
  return true;
}

bool MainPlayerController::MultiLayerFlightStep(Vector3 d, Vector3 dir) {
  ::RoleObject& role = *RoleObject;
  BattleMapSupport& map = Map();
  const float dt = FrameTime();
  if (dt == 0) return false;
  const float step = role.MoveSpeed() * dt;
  const float G = HoverBand();
  const float R = role.BodyRadius();
  const bool autoMove = IsAuto();
  const Vector3 at = Position();
  Vector3 target = at + d * step;
  if (autoMove) target.y -= 6 * dt;
  const Vector3 ground = map.GetHeight(target);
  // t is what role.Move receives at the end; the side and ceiling slides turn d alone.
  Vector3 t;
  if (target.y < ground.y + G) {
    d = (ground + kUp * G - at).normalized();
    target = at + d * step;
    t = d;
  } else {
    t = dir;
    if (autoMove) target = at - kUp * dt;
  }
  if (map.IsPosOutRange(Ground(at), Ground(target + t * R))) return false;
  const Vector3 right = myTransform->right();
  const Vector3 centre = at + Cross(d, right) * role.BodyHeight() * 0.5f;
  // A surface within this frame's step takes away the vertical part. d is not normalized again, so
  // the step gets shorter.
  if (WallRay(centre, d, step, Hit1)) {
    d = Vector3(d.x, 0, d.z);
    t = d;
  }
  const bool left = WallRay(centre, -1 * right, role.BodyWidth(), Hit1);
  const bool rightHit = WallRay(centre, right, role.BodyWidth(), Hit2);
  if (left && rightHit) {
    if (Hit1[0].distance + Hit2[0].distance < R) return false;
  } else {
    d = SlideAlongSides(d, right, left ? &Hit1 : nullptr, rightHit ? &Hit2 : nullptr);
  }
  // A surface overhead turns the horizontal part along its slope. With n (0.6,-0.8,0) a straight
  // climb gains an x of 0.8 before d is normalized.
  if (WallRay(centre, myTransform->up(), role.BodyWidth(), Hit1)) {
    const Vector3 n = Hit1[0].normal;
    if (Dot(d, n) < 0) {
      const Vector3 s = Cross(Cross(-1 * kUp, n), n).normalized();
      d = Vector3(s.x, d.y, s.z).normalized();
    }
  }
  // The last test follows the final d and starts half a radius back, so a surface close to the
  // body still lies ahead of the ray.
  if (WallRay(centre - Vector3(d.x * 0.5f, 0, d.z * 0.5f) * R, d, role.BodyWidth() + 0.3f, Hit1)) return false;
  target = at + d * step;
  target.y = std::min(target.y, FlyLimit);
  SynLandHorseGroundState(target);
  MoveToPos(target, true);
  role.Move(t);
  return true;
}
