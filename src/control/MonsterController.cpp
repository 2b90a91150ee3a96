/*
 * Turns queued server actions into a monster's movement and skills. The Add methods append stamped
 * records; each frame Update plays at most one due record through SetActionData, then steps toward
 * the head of MoveEndPositionList and toward the task point. Both walks share StepToward and
 * addSpeed, and UpdatePositon does the placing so that riders come along. A move that arrives too
 * late skips this path: AddMove places the role at once and plays the whole queue on the spot.
 * Without a RoleObject nothing plays and records stay queued.
 */
#include "control/MonsterController.h"

#include <exception>
#include <string>
#include <utility>

#include "control/ControlPorts.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "roles/RoleObject.h"

using engine::Vector2;
using engine::Vector3;

namespace {

// Action codes of a monster's queue.
enum Code : int32_t {
  // OnMoveToPosition counts every code below 4 as a move, which here holds for kMove alone; a new
  // code in that range would keep the role walking.
  kMove = 1, kUseSkill = 5, kSkillStop = 6, kLinkSkill = 7, kSpeedChange = 8, kRide = 9, kBlink = 10, kAliveType = 11,
  kTaskMove = 12, kSetDir = 13, kChainSkill = 14,
};

RoleObject* First(const replay::Targets& targets) { return targets.empty() ? nullptr : targets[0].get(); }

// Drops the height, so that slopes do not count toward the distance still to walk.
Vector3 Flat(Vector3 v) { return Vector3(v.x, 0, v.z); }

}  // namespace

void MonsterController::Awake() { RoleObject = gameObject()->GetComponent<::RoleObject>(); }

// Records stay in arrival order and are not sorted by time. The reference survives further
// appends, since a deque's push at the end moves no element, but not the removal of its record.
MonsterController::ActionData& MonsterController::Append(int32_t type, double time) {
  ActionData& record = ActionDatas.emplace_back();
  record.Type = type;
  record.StartTime = time;
  return record;
}

void MonsterController::AddMove(Vector2 pos, double time) {
  ActionData& record = Append(kMove, time);
  record.Position = replay::GroundMultilayer(pos);
  if (!RoleObject) return;
  // Copied out, since the flush below takes away the queue that holds the record.
  const Vector3 point = record.Position;
  addSpeed = replay::CatchUpFactor(RoleObject->transform()->position(), point, time, RoleObject->MoveSpeed());
  if (!(replay::ServerNow() > time + replay::kLateFlush)) return;
  ++counts.LateFlushes;
  UpdatePositon(replay::GroundFrom(point));
  // The member is emptied first, so handlers run against an empty queue; the local copy includes
  // the move that has just arrived.
  const std::deque<ActionData> queued = std::exchange(ActionDatas, {});
  replay::PlayAll(queued, "MonsterController", [this](const ActionData& r) { SetActionData(r); });
  // The replayed moves have filled this list again, though the role already stands at the newest
  // point; keeping them would walk it back.
  MoveEndPositionList.clear();
  ActionDatas.clear();
}

void MonsterController::AddUseSkill(int32_t skill, int32_t action, int32_t actiontype, ::RoleObject* target,
                                    Vector2 pos, bool enemy, double time) {
  replay::SetUseSkill(Append(kUseSkill, time), skill, action, actiontype, target, pos, enemy);
}

void MonsterController::AddSkillStop(int32_t action, double time) { Append(kSkillStop, time).param_int = action; }

void MonsterController::AddUseLinkSkill(int32_t action, const replay::Targets& target, double time) {
  ActionData& record = Append(kLinkSkill, time);
  record.param_int = action;
  record.target = target;
}

void MonsterController::AddSpeedChange(float speed, double time) { Append(kSpeedChange, time).param_float = speed; }

void MonsterController::AddRide(bool ride, double time) { Append(kRide, time).param_bool = ride; }

void MonsterController::AddBlink(Vector2 pos, int32_t type, int32_t action, ::RoleObject* target, double time) {
  replay::SetBlink(Append(kBlink, time), pos, type, action, target);
}

// Carries no server time: the stamp is 0, yet the record still waits for those queued before it.
void MonsterController::AddAliveType(int32_t type) { Append(kAliveType, 0).param_int = type; }

void MonsterController::AddTaskMove(float x, float y, bool finishhide) {
  ActionData& record = Append(kTaskMove, replay::ServerNow());
  record.Position = replay::GroundMultilayer(Vector2(x, y));
  record.param_bool = finishhide;
}

void MonsterController::AddSetDir(float dir, double time) { Append(kSetDir, time).param_float = dir; }

void MonsterController::AddUseChainSkill(int32_t action, const replay::Targets& target, double time) {
  ActionData& record = Append(kChainSkill, time);
  record.param_int = action;
  record.target = target;
}

// --- Frame step and dispatch -----------------------------------------------------------------

void MonsterController::Update() {
  if (!RoleObject) return;
  try {
    UpdateInput();
    // Tested after the input, so records go on playing during a teleport, and one begun by this
    // frame's record already holds back the walk.
    if (RoleObject->IsTeleport()) return;
    if (!MoveEndPositionList.empty()) WalkStep();
    if (IsTaskMove) TaskMoveStep();
  } catch (const std::exception& e) {
    replay::LogFailure("MonsterController", e);
  }
}

void MonsterController::UpdateInput() {
  if (ActionDatas.empty() || !replay::Due(ActionDatas.front().StartTime)) return;
  const ActionData record = std::move(ActionDatas.front());
  ActionDatas.pop_front();
  SetActionData(record);
}

void MonsterController::SetActionData(const ActionData& record) {
  ::RoleObject* role = RoleObject.get();
  if (!role) return;
  replay::NoteDispatch(counts, record.StartTime);
  ::RoleObject* target = First(record.target);
  switch (record.Type) {
    case kMove:
      ++counts.MovesApplied;
      MoveEndPositionList.push_back(record.Position);
      return;
    case kUseSkill: replay::PlayCommon(*role, replay::Common::UseSkill, record); return;
    case kSkillStop: replay::PlayCommon(*role, replay::Common::SkillStop, record); return;
    case kLinkSkill: replay::PlayCommon(*role, replay::Common::LinkSkill, record); return;
    case kSpeedChange: replay::PlayCommon(*role, replay::Common::SpeedChange, record); return;
    case kRide: replay::PlayCommon(*role, replay::Common::Ride, record); return;
    case kBlink:
      ++counts.BlinksApplied;
      // The pending points belong to the old place and would pull the role back after the blink.
      MoveEndPositionList.clear();
      role->Teleport(Vector2(record.Position.x, record.Position.y), record.param_int, record.param_int2, target);
      return;
    case kAliveType: replay::PlayCommon(*role, replay::Common::AliveType, record); return;
    case kTaskMove:
      // A new task replaces a running one, its hide flag included; pending walk points are left
      // alone.
      IsTaskMove = true;
      TaskMovePosition = record.Position;
      TaskMoveFinishHide = record.param_bool;
      return;
    case kSetDir: OnSetDir(record.param_float); return;
    case kChainSkill:
      // One chain runs at a time: a new one stops its predecessor.
      if (chainRoutine_) StopCoroutine(chainRoutine_);
      chainRoutine_ = StartCoroutine(replay::SequenceExecuteChainSkill(RoleObject, record.param_int, record.target, &counts));
      return;
    default: return;
  }
}

void MonsterController::OnSetDir(float dir) { RoleObject->set_TargetRotation(engine::Quaternion::Euler(0, dir, 0)); }

// --- Moves -----------------------------------------------------------------------------------

bool MonsterController::StepToward(Vector3 point) {
  ::RoleObject& role = *RoleObject;
  const Vector3 here = role.transform()->position();
  const Vector3 gap = Flat(point - here);
  const float step = role.MoveSpeed() * addSpeed * engine::Time::deltaTime();
  // With speed 4, addSpeed 1.5 and a frame of 0.05 s the step is 0.3: a gap of 1 advances by 0.3,
  // while a gap of 0.25 returns false and the caller snaps to the point, so the role never
  // overshoots. The test also keeps a zero gap away from normalized().
  if (gap.sqrMagnitude() <= step * step) return false;
  const Vector3 dir = gap.normalized();
  UpdatePositon(replay::GroundFrom(here + dir * step));
  role.Move(dir);
  return true;
}

void MonsterController::WalkStep() {
  if (RoleObject->Dead) {
    // A dead role sheds one point a frame without moving.
    MoveEndPositionList.erase(MoveEndPositionList.begin());
    return;
  }
  if (!StepToward(MoveEndPositionList[0])) OnMoveToPosition();
}

void MonsterController::OnMoveToPosition() {
  const Vector3 point = MoveEndPositionList[0];
  MoveEndPositionList.erase(MoveEndPositionList.begin());
  UpdatePositon(point);
  if (!MoveEndPositionList.empty()) return;
  // The role keeps its walk while another move waits in the queue, due or not, so that it does not
  // halt between two points.
  for (const ActionData& record : ActionDatas)
    if (record.Type < 4) return;
  RoleObject->StopMove();
}

void MonsterController::TaskMoveStep() {
  if (RoleObject->Dead) {
    // Death cancels the task: the role is neither placed at its end nor hidden.
    IsTaskMove = false;
    return;
  }
  if (!StepToward(TaskMovePosition)) OnTaskMoveEnd();
}

void MonsterController::OnTaskMoveEnd() {
  UpdatePositon(TaskMovePosition);
  RoleObject->StopMove();
  if (TaskMoveFinishHide) RoleObject->SetHideType(3);
  IsTaskMove = false;
  TaskMoveFinishHide = false;
}

void MonsterController::UpdatePositon(Vector3 pos) {
  ::RoleObject& role = *RoleObject;
  if (role.CurBusMode == ::RoleObject::BusMode::Server && !role.BusSeater.empty()) {
    // Read before the vehicle moves, so riders trail by one placement: when it goes from x 10 to
    // 10.3, they are put at 10.
    const Vector3 before = role.transform()->position();
    IControlCamera& camera = ControlPorts::Camera();
    for (const engine::Ref<::RoleObject>& rider : role.BusSeater) {
      if (!rider || rider->CurBusState == ::RoleObject::BusState::None) continue;
      rider->transform()->set_position(before);
      if (rider->IsMainPlayer && camera.cameraAutoFollow()) camera.SetAutoPathRotate(true);
    }
  }
  role.transform()->set_position(pos);
}
