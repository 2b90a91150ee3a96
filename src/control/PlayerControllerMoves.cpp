// The move steps of another player's replay: the head of the three move lists is stepped once a
// frame by its code, and arrival takes it off.

#include "control/PlayerController.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "roles/RoleObject.h"

using engine::Vector3;

namespace {

constexpr float kGravity = 15;
constexpr float kJumpSpeed = -7, kDropSpeed = 5;

Vector3 Flat(Vector3 v) { return Vector3(v.x, 0, v.z); }

}  // namespace

// Runs one step of the head move and returns, so a frame advances a single code. The empty test
// keeps index 0 valid for the steps below. Codes above 100 take their speed from ForceMoveList[0]:
// 102 jumps at the forced speed, 2 at the role's own.
void PlayerController::UpdateMove() {
  if (MoveTypeList.empty()) return;
  ::RoleObject& role = *RoleObject;
  const int32_t code = MoveTypeList[0];
  const float speed = code > 100 ? ForceMoveList[0].speed : role.MoveSpeed();
  switch (code) {
    case 1: WalkStep(); return;
    case 2: case 102:
      // While IsJump holds, the launch speed is not set again, so gravity can add up from frame to
      // frame.
      if (!role.IsJump) {
        role.OnBeginJump();
        dropSpeed = kJumpSpeed;
      }
      JumpDropStep(speed, code > 100);
      return;
    case 3: case 4: case 103: case 104:
      if (!role.IsDrop) {
        // A drop out of a jump goes on with the speed the jump had reached. IsJump is therefore
        // read before OnBeginDrop runs.
        if (!role.IsJump) dropSpeed = kDropSpeed;
        role.OnBeginDrop();
      }
      JumpDropStep(speed, code > 100);
      return;
    case 5: FlyStep(); return;
    case 17:
      role.SynLandFlyHorseState();
      OnMoveToPosition(MoveEndPositionList[0]);
      return;
    case 18:
      role.SynLandHorseGroundState();
      OnMoveToPosition(MoveEndPositionList[0]);
      return;
    case 101: ForceWalkStep(); return;
    case 105: case 106: GlideStep(); return;
    // An unknown code is dropped, or it would block the moves behind it.
    default: PopHeadMove(); return;
  }
}

void PlayerController::WalkStep() {
  ::RoleObject& role = *RoleObject;
  if (role.Dead) {
    PopHeadMove();
    return;
  }
  const Vector3 here = role.transform()->position();
  const Vector3 gap = Flat(MoveEndPositionList[0] - here);
  const float step = role.MoveSpeed() * addSpeed * engine::Time::deltaTime();
  // Height is left out of the gap. With a step of 0.11 and 0.10 left the role arrives instead of
  // overshooting. A zero gap also ends here, so no zero vector is normalized.
  if (gap.sqrMagnitude() <= step * step) {
    OnMoveToPosition(MoveEndPositionList[0]);
    return;
  }
  const Vector3 dir = gap.normalized();
  role.transform()->set_position(replay::GroundedStep(here + dir * step));
  role.Move(dir);
}

void PlayerController::JumpDropStep(float speed, bool forced) {
  ::RoleObject& role = *RoleObject;
  const float dt = engine::Time::deltaTime();
  // A copy, because OnMoveToPosition pops the lists and h is still read after that.
  const Vector3 h = MoveEndPositionList[0];
  const Vector3 here = role.transform()->position();
  Vector3 target(h.x, here.y, h.z);
  const Vector3 gap = Flat(target - here);
  const float reach = speed * addSpeed * dt;
  // Once within reach, the role stays over the target point while its height goes on changing.
  if (gap.magnitude() > reach) target = here + gap.normalized() * reach;
  const float oldSpeed = dropSpeed;
  // Gravity is added before the speed is used: a fresh drop with dt 0.02 goes from 5 to 5.3 and
  // falls 0.106.
  dropSpeed += kGravity * dt;
  const Vector3 now = target - Vector3(0, dropSpeed * dt, 0);
  role.transform()->set_position(now);
  auto ground = [forced](Vector3 p) { return forced ? replay::HighestGround(p) : replay::GroundedStep(p); };
  const float g = ground(now).y;
  // The climb ended in this frame: the apex is reached.
  if (oldSpeed < 0 && role.IsJump && dropSpeed > 0) OnMoveToPosition(h);
  if (MoveTypeList.empty()) return;
  if (role.IsJump && role.transform()->position().y < g - 1) {
    role.OnEndDrop();
    OnMoveToPosition(ground(h));
  }
  if (MoveTypeList.empty()) return;
  // Read again, since an arrival above may have moved the role away from `now`.
  const float y = role.transform()->position().y;
  if (role.IsDrop && (y < h.y || y < g)) {
    // A falling report hands the drop on to the next move; a landed report ends it.
    if (MoveTypeList[0] == 4 || MoveTypeList[0] == 104) role.OnEndDrop();
    OnMoveToPosition(h);
  }
}

// Steps along the full gap, height included, and without addSpeed. Facing is left alone within
// about 8 degrees of the vertical.
void PlayerController::FlyStep() {
  ::RoleObject& role = *RoleObject;
  if (role.Dead) {
    PopHeadMove();
    return;
  }
  const Vector3 here = role.transform()->position();
  const Vector3 gap = MoveEndPositionList[0] - here;
  const float length = gap.magnitude();
  // Straight up or down the role keeps its facing.
  if (length > 0 && std::abs(gap.y / length) <= 0.99f) role.Move(gap / length);
  const float step = role.MoveSpeed() * engine::Time::deltaTime();
  // The strict comparison sends a zero gap to arrival, so length is never zero in the division.
  if (gap.sqrMagnitude() > step * step) role.transform()->set_position(here + gap / length * step);
  else OnMoveToPosition(MoveEndPositionList[0]);
}

void PlayerController::ForceWalkStep() {
  ::RoleObject& role = *RoleObject;
  if (role.Dead) {
    PopHeadMove();
    return;
  }
  // Copied because the arrival below takes this entry off, while its ismove is still needed.
  const ForceMoveData f = ForceMoveList[0];
  const Vector3 h = MoveEndPositionList[0];
  const Vector3 here = role.transform()->position();
  const Vector3 gap = Flat(h - here);
  if (gap.sqrMagnitude() > 0.01f && f.speed >= replay::kLeastForceSpeed) {
    const Vector3 step = gap.normalized() * (f.speed * addSpeed * engine::Time::deltaTime());
    // A step of 0.3 with 0.2 left is cut to h. The arrival itself then comes in a later frame,
    // once the gap is 0.1 or less.
    const Vector3 target = step.sqrMagnitude() >= gap.sqrMagnitude() ? h : here + step;
    role.transform()->set_position(replay::HighestGround(target));
    if (f.ismove) role.Move(replay::YawDirection(f.movedir));
    return;
  }
  OnMoveToPosition(h);
  // ForceMoveList[0] is the following move by now; the role stops if that one does not walk.
  if (f.ismove && !ForceMoveList.empty() && !ForceMoveList[0].ismove) role.StopMove();
}

// Places the role by elapsed time instead of adding steps: 6 units at speed 3 take 2 s, so 0.5 s
// in, t is 0.25.
void PlayerController::GlideStep() {
  ::RoleObject& role = *RoleObject;
  if (role.Dead) {
    PopHeadMove();
    ForceBeginEndBeginTime = replay::kLargest;
    return;
  }
  const ForceMoveData f = ForceMoveList[0];
  const Vector3 h = MoveEndPositionList[0];
  const float now = engine::Time::time();
  // kLargest in ForceBeginEndBeginTime means no glide is under way, so the first frame records
  // start point, start time and duration.
  if (now < ForceBeginEndBeginTime) {
    ForceBeginEndBeginpPosition = role.transform()->position();
    ForceBeginEndBeginTime = now;
    // A glide too slow to ever end arrives at once.
    ForceBeginEndTime =
        f.speed >= replay::kLeastForceSpeed ? Flat(h - ForceBeginEndBeginpPosition).magnitude() / f.speed : 0;
  }
  const float t = ForceBeginEndTime > 0 ? (now - ForceBeginEndBeginTime) / ForceBeginEndTime : 1;
  if (t < 1) {
    role.transform()->set_position(Vector3::Lerp(ForceBeginEndBeginpPosition, h, t));
    if (f.ismove && !role.IsJump && !role.IsDrop) role.Move(replay::YawDirection(f.movedir));
    return;
  }
  // Without this reset the next glide would go on from this one's start point and time.
  ForceBeginEndBeginTime = replay::kLargest;
  OnMoveToPosition(h);
}

// Ends the head move at `point`. The code is read before the pop, which changes the head; only the
// walks 1 and 101 are put on the ground, other codes keep the point's height. The role stops only
// when no move and no queued move record follows, so chained moves run on without a halt.
void PlayerController::OnMoveToPosition(Vector3 point) {
  ::RoleObject& role = *RoleObject;
  role.transform()->set_position(point);
  const int32_t code = MoveTypeList.empty() ? 0 : MoveTypeList[0];
  if (code == 1 || code == 101) role.transform()->set_position(replay::GroundedStep(point));
  PopHeadMove();
  if (MoveTypeList.empty() && !MoveRecordQueued()) role.StopMove();
}
