/*
 * Replays another player's server actions from one queue. The Add methods append stamped records,
 * Update takes at most one due record a frame, and SetActionData either calls the role directly
 * or, for a move, pushes it onto the three parallel lists that UpdateMove steps through. Arriving
 * moves also pass through OnMoveArrived, which sets the catch-up factor and, when the move is too
 * late, places the role and plays the whole queue at once. The lists must change together, which
 * PushMove, PopHeadMove and ClearMoveData see to.
 */
#include "control/PlayerController.h"

#include <exception>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "roles/RoleObject.h"
#include "roles/BusTab.h"
#include "roles/RolesPending.h"

using engine::Vector2;
using engine::Vector3;

namespace {

// Action codes of the queue.
enum Code : int32_t {
  kWalk = 1, kJumpApex = 2, kFalling = 3, kLanded = 4, kFly = 5, kUseSkill = 6, kSkillStop = 7, kLinkSkill = 8,
  kSpeedChange = 9, kRide = 10, kBlink = 11, kFindDeadBody = 12, kAliveType = 13, kGetOnBus = 14, kGetOffBus = 15,
  kClientSkill = 16, kLandFlyUp = 17, kLandFlyDown = 18, kChainSkill = 19, kGetOnRide = 30, kGetOffRide = 31,
  // The forced moves take a block of their own, 100 plus their type, clear of the ordinary codes.
  kForceFirst = 101, kForceLast = 106,
};

RoleObject* First(const replay::Targets& targets) { return targets.empty() ? nullptr : targets[0].get(); }

}  // namespace

// The field shares its class's name, so the type has to be written with a leading :: here.
void PlayerController::Awake() { RoleObject = gameObject()->GetComponent<::RoleObject>(); }

bool PlayerController::IsMoveRecord(const ActionData& record) {
  const int32_t t = record.Type;
  if ((t >= kWalk && t <= kFly) || t == kLandFlyUp || t == kLandFlyDown) return true;
  // A forced move counts only when it shows walking: code 103 with param_bool false is no move
  // record, though it is still queued and stepped like the others.
  return t >= kForceFirst && t <= kForceLast && record.param_bool;
}

// --- Enqueuers -------------------------------------------------------------------------------

PlayerController::ActionData& PlayerController::Append(int32_t type, double time) {
  // Fields that an enqueuer does not set keep their defaults. The reference stays good while
  // further records are appended, but ends with its record.
  ActionData& record = ActionDatas.emplace_back();
  record.Type = type;
  record.StartTime = time;
  return record;
}

// The type is itself the queue code, so it has to be a move code: 1 to 5, 17 or 18. Any other
// value would be dispatched as a different action or as none.
void PlayerController::AddMove(Vector3 pos, int32_t type, double time) {
  ActionData& record = Append(type, time);
  record.Position = pos;
  OnMoveArrived(record, time);
}

void PlayerController::AddForceMove(Vector3 pos, int32_t type, double time, float speed, float movedir, bool ismove) {
  // Types 1 to 6 become codes 101 to 106; a type of 7 would give 107, which SetActionData passes
  // over.
  ActionData& record = Append(100 + type, time);
  record.Position = pos;
  record.param_float = speed;
  record.param_float2 = movedir;
  record.param_bool = ismove;
  OnMoveArrived(record, time);
}

// Runs after the record is queued, so a flush includes the move that caused it. It does not look
// at HideStop: a late move flushes the queue even while Update stands still.
void PlayerController::OnMoveArrived(const ActionData& record, double time) {
  if (!RoleObject) return;
  // A copy, because the record goes out of the member queue in the flush while the point is still
  // needed.
  const Vector3 point = record.Position;
  // One factor serves the whole controller: each arriving move overwrites it, also for moves
  // queued earlier.
  addSpeed = replay::CatchUpFactor(RoleObject->transform()->position(), point, time, RoleObject->MoveSpeed());
  if (!(replay::ServerNow() > record.StartTime + replay::kLateFlush)) return;
  // Too late to replay: the role goes to the point and everything queued takes effect now.
  ++counts.LateFlushes;
  RoleObject->transform()->set_position(replay::GroundFrom(point));
  // Handlers see an empty member queue while the old records play.
  const std::deque<ActionData> queued = std::exchange(ActionDatas, {});
  replay::PlayAll(queued, "PlayerController", [this](const ActionData& r) { SetActionData(r); });
  // The replay has pushed its moves onto the lists again; the role already stands at the newest
  // point, so they are dropped rather than walked.
  ClearMoveData();
  // Drops whatever a handler queued during the replay.
  ActionDatas.clear();
}

void PlayerController::AddUseSkill(int32_t skill, int32_t action, int32_t actiontype, ::RoleObject* target, Vector2 pos,
                                   bool enemy, double time) {
  replay::SetUseSkill(Append(kUseSkill, time), skill, action, actiontype, target, pos, enemy);
}

void PlayerController::AddSkillStop(int32_t action, double time) { Append(kSkillStop, time).param_int = action; }

void PlayerController::AddUseLinkSkill(int32_t action, const replay::Targets& target, double time) {
  ActionData& record = Append(kLinkSkill, time);
  record.param_int = action;
  record.target = target;
}

void PlayerController::AddSpeedChange(float speed, double time) { Append(kSpeedChange, time).param_float = speed; }

void PlayerController::AddRide(bool ride, double time) { Append(kRide, time).param_bool = ride; }

void PlayerController::AddBlink(Vector2 pos, int32_t type, int32_t action, ::RoleObject* target, double time) {
  replay::SetBlink(Append(kBlink, time), pos, type, action, target);
}

void PlayerController::AddFindDeadBody(::RoleObject* target, double time) {
  Append(kFindDeadBody, time).target = {engine::Ref<::RoleObject>(target)};
}

// The stamp is 0 because the caller gives no time; the record still keeps its place behind earlier
// ones.
void PlayerController::AddAliveType(int32_t type) { Append(kAliveType, 0).param_int = type; }

void PlayerController::AddGetOnBus(::RoleObject* bus, int32_t seatid, bool anim, double time) {
  ActionData& record = Append(kGetOnBus, time);
  record.target = {engine::Ref<::RoleObject>(bus)};
  record.param_int = seatid;
  record.param_bool = anim;
}

void PlayerController::AddGetOffBus(Vector3 pos, bool anim, double time) {
  ActionData& record = Append(kGetOffBus, time);
  // The height is settled when the action arrives, not when it plays.
  record.Position = replay::GroundFrom(pos);
  record.param_bool = anim;
}

void PlayerController::AddClientSkill(Vector3 pos1, Vector3 pos2, int32_t skill, int32_t type, ::RoleObject* target,
                                      double time) {
  ActionData& record = Append(kClientSkill, time);
  record.Position = pos1;
  // The second point travels in Direction and reaches PlayClientSkill as its last argument.
  record.Direction = pos2;
  record.param_int = skill;
  record.param_int2 = type;
  record.target = {engine::Ref<::RoleObject>(target)};
}

void PlayerController::AddUseChainSkill(int32_t action, const replay::Targets& target, double time) {
  ActionData& record = Append(kChainSkill, time);
  record.param_int = action;
  record.target = target;
}

void PlayerController::AddGetOnRide(::RoleObject* passenger, const std::string& strBoneName, bool anim, double time,
                                    const std::string& strAnimName) {
  ActionData& record = Append(kGetOnRide, time);
  record.target = {engine::Ref<::RoleObject>(passenger)};
  record.param_string = strBoneName;
  record.param_string2 = strAnimName;
  record.param_bool = anim;
}

void PlayerController::AddGetOffRide(Vector3 pos, bool anim, double time) {
  ActionData& record = Append(kGetOffRide, time);
  record.Position = replay::GroundFrom(pos);
  record.param_bool = anim;
}

// --- Frame step and dispatch -----------------------------------------------------------------

void PlayerController::Update() {
  // A hidden role stops its queue as well as its moves. Records pile up meanwhile and afterwards
  // drain at one a frame, unless a late move flushes them.
  if (!RoleObject || RoleObject->HideStop) return;
  try {
    UpdateInput();
    // Only the moves wait for a teleport; the queue goes on, so a record can add moves that are
    // stepped later.
    if (!RoleObject->IsTeleport()) UpdateMove();
  } catch (const std::exception& e) {
    replay::LogFailure("PlayerController", e);
  }
}

// The head record leaves the queue before it plays, so a record whose handler fails does not
// hold up the ones behind it.
void PlayerController::UpdateInput() {
  // Only the head is tested: if it is stamped 12 and the next record 11, the second waits until
  // the first has played.
  if (ActionDatas.empty() || !replay::Due(ActionDatas.front().StartTime)) return;
  const ActionData record = std::move(ActionDatas.front());
  ActionDatas.pop_front();
  SetActionData(record);
}

void PlayerController::SetActionData(const ActionData& record) {
  ::RoleObject* role = RoleObject.get();
  // Checked here too, since the late flush calls this directly as well as UpdateInput.
  if (!role) return;
  replay::NoteDispatch(counts, record.StartTime);
  ::RoleObject* target = First(record.target);
  switch (record.Type) {
    case kWalk: case kJumpApex: case kFalling: case kLanded: case kFly: case kLandFlyUp: case kLandFlyDown:
      ++counts.MovesApplied;
      // An ordinary move still fills the force list, with an empty entry, to keep the three lists
      // the same length.
      PushMove(record.Type, record.Position, EmptyForceMove);
      return;
    case kUseSkill: replay::PlayCommon(*role, replay::Common::UseSkill, record); return;
    case kSkillStop: replay::PlayCommon(*role, replay::Common::SkillStop, record); return;
    case kLinkSkill: replay::PlayCommon(*role, replay::Common::LinkSkill, record); return;
    case kSpeedChange: replay::PlayCommon(*role, replay::Common::SpeedChange, record); return;
    case kRide: replay::PlayCommon(*role, replay::Common::Ride, record); return;
    case kBlink:
      OnBlink(Vector2(record.Position.x, record.Position.y), record.param_int, record.param_int2, target);
      return;
    case kFindDeadBody: role->FindDeadBody(target); return;
    case kAliveType: replay::PlayCommon(*role, replay::Common::AliveType, record); return;
    case kGetOnBus: OnGetOnBus(target, record.param_int, record.param_bool); return;
    case kGetOffBus: role->GetOffBus(record.Position, record.param_bool); return;
    case kClientSkill:
      replay::PlayClientSkill(*role, record.param_int, record.param_int2, target, record.Position, record.Direction);
      return;
    case kChainSkill: OnUseChainSkill(record.param_int, record.target); return;
    case kGetOnRide: role->GetOnHorse(target, record.param_string, record.param_bool, record.param_string2); return;
    case kGetOffRide: role->GetOffHorse(record.Position, record.param_bool); return;
    default: break;
  }
  // The forced codes are tested as a range, after the switch has let them through its default;
  // other unknown codes end here without effect.
  if (record.Type >= kForceFirst && record.Type <= kForceLast) {
    ++counts.MovesApplied;
    PushMove(record.Type, record.Position, {record.param_float, record.param_float2, record.param_bool});
  }
}

// --- Handlers --------------------------------------------------------------------------------

void PlayerController::OnBlink(Vector2 pos, int32_t type, int32_t action, ::RoleObject* target) {
  ++counts.BlinksApplied;
  // Cleared before the teleport, so the role does not walk back toward points of the place it
  // left.
  ClearMoveData();
  RoleObject->Teleport(pos, type, action, target);
}

void PlayerController::OnGetOnBus(::RoleObject* bus, int32_t seatid, bool playanim) {
  RoleObject->GetOnBus(bus, seatid, playanim);
  // Comes after GetOnBus, so that the seat is read as that call leaves it.
  ClearBusMoveData();
}

// A first-person seat shows the vehicle's view: the rider's own pending moves no longer apply.
void PlayerController::ClearBusMoveData() {
  if (!RoleObject) return;
  // The cast gives null when there is no seat row or it is of another type, and the pending moves
  // then stay.
  const auto seat = std::dynamic_pointer_cast<BusSeatTab>(RoleObject->BusSeatTab);
  if (seat && seat->ViewType == BusSeatTab::CameraType::FirstPerson) ClearMoveData();
}

void PlayerController::OnUseChainSkill(int32_t action, const replay::Targets& targets) {
  // A chain still running is stopped first, so two never play on the role together.
  if (chainRoutine_) StopCoroutine(chainRoutine_);
  chainRoutine_ = StartCoroutine(replay::SequenceExecuteChainSkill(RoleObject, action, targets, &counts));
}

// --- Move lists ------------------------------------------------------------------------------

void PlayerController::PushMove(int32_t type, Vector3 end, ForceMoveData force) {
  // Index i in all three lists describes one move.
  MoveTypeList.push_back(type);
  MoveEndPositionList.push_back(end);
  ForceMoveList.push_back(force);
}

void PlayerController::PopHeadMove() {
  // Testing one list is enough, as the three have equal length; erasing from an empty vector would
  // be undefined.
  if (MoveTypeList.empty()) return;
  MoveTypeList.erase(MoveTypeList.begin());
  MoveEndPositionList.erase(MoveEndPositionList.begin());
  ForceMoveList.erase(ForceMoveList.begin());
}

void PlayerController::ClearMoveData() {
  MoveTypeList.clear();
  MoveEndPositionList.clear();
  ForceMoveList.clear();
  // Without this reset a glide cut short would still count as running when the next one starts.
  ForceBeginEndBeginTime = replay::kLargest;
}

bool PlayerController::MoveRecordQueued() const {
  // Looks through the whole queue, due or not: a skill at the head does not hide a walk behind it.
  for (const ActionData& record : ActionDatas)
    if (IsMoveRecord(record)) return true;
  return false;
}
