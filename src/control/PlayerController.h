#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "control/ReplaySupport.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

class RoleObject;

// The component that replays what the server says another player did, a fixed delay behind the
// server clock: each server action becomes a stamped record in the queue, at most one record
// starts per frame once due, and moves (walks, jumps and drops, flights, land-fly mount changes,
// forced walks and glides) are stepped from three parallel lists over the walk map. A move that
// arrives more than a second late puts the role at its point and plays the whole queue at once.
//
// PlayerController.cpp: the enqueuers, the frame step, the dispatch and the handlers.
// PlayerControllerMoves.cpp: the move steps and the arrival. Main thread only.
class PlayerController : public engine::Behaviour {
  MM_OBJECT(PlayerController, engine::Behaviour)
 public:
  using Vector2 = engine::Vector2;
  using Vector3 = engine::Vector3;

  // One queued server action: the shared fields, the strings of a shared mount's seat and a
  // forced move's shown direction.
  struct ActionData : replay::ActionRecord {
    std::string param_string;
    std::string param_string2;
    float param_float2 = 0;
  };

  // A forced move's speed, the yaw the role shows while it moves and whether it shows walking.
  struct ForceMoveData {
    float speed = 0;
    float movedir = 0;
    bool ismove = false;
  };

  // --- fields (declaration order of the component) ---
  std::deque<ActionData> ActionDatas;
  engine::Ref<::RoleObject> RoleObject;
  // Vertical speed of a replayed jump or drop, positive downward.
  float dropSpeed = 0;
  std::vector<int32_t> MoveTypeList;
  std::vector<Vector3> MoveEndPositionList;
  std::vector<ForceMoveData> ForceMoveList;
  ForceMoveData EmptyForceMove;
  float addSpeed = 1;
  // Game time at which the running glide began; the largest float while none runs.
  float ForceBeginEndBeginTime = replay::kLargest;
  float ForceBeginEndTime = 0;
  Vector3 ForceBeginEndBeginpPosition{0, 0, 0};

  replay::Counts counts;

  void Awake() override;
  void Update() override;

  // --- enqueuers ---
  void AddMove(Vector3 pos, int32_t type, double time);
  void AddForceMove(Vector3 pos, int32_t type, double time, float speed, float movedir, bool ismove);
  void AddUseSkill(int32_t skill, int32_t action, int32_t actiontype, ::RoleObject* target, Vector2 pos, bool enemy,
                   double time);
  void AddSkillStop(int32_t action, double time);
  void AddUseLinkSkill(int32_t action, const replay::Targets& target, double time);
  void AddSpeedChange(float speed, double time);
  void AddRide(bool ride, double time);
  void AddBlink(Vector2 pos, int32_t type, int32_t action, ::RoleObject* target, double time);
  void AddFindDeadBody(::RoleObject* target, double time);
  void AddAliveType(int32_t type);
  void AddGetOnBus(::RoleObject* bus, int32_t seatid, bool anim, double time);
  void AddGetOffBus(Vector3 pos, bool anim, double time);
  void AddClientSkill(Vector3 pos1, Vector3 pos2, int32_t skill, int32_t type, ::RoleObject* target, double time);
  void AddUseChainSkill(int32_t action, const replay::Targets& target, double time);
  void AddGetOnRide(::RoleObject* passenger, const std::string& strBoneName, bool anim, double time,
                    const std::string& strAnimName);
  void AddGetOffRide(Vector3 pos, bool anim, double time);

  // Empties the three move lists together; a glide that ran is over.
  void ClearMoveData();
  // A record of a move the role walks on to: codes 1 to 5, 17, 18, or a forced move that walks.
  static bool IsMoveRecord(const ActionData& record);

 private:
  ActionData& Append(int32_t type, double time);
  // The catch-up factor and the late flush of an arriving move.
  void OnMoveArrived(const ActionData& record, double time);
  void UpdateInput();
  void SetActionData(const ActionData& record);
  void PushMove(int32_t type, Vector3 end, ForceMoveData force);
  void PopHeadMove();

  // --- handlers ---
  void OnBlink(Vector2 pos, int32_t type, int32_t action, ::RoleObject* target);
  void OnGetOnBus(::RoleObject* bus, int32_t seatid, bool playanim);
  void ClearBusMoveData();
  void OnUseChainSkill(int32_t action, const replay::Targets& targets);

  // --- moves (PlayerControllerMoves.cpp) ---
  void UpdateMove();
  void WalkStep();
  void JumpDropStep(float speed, bool forced);
  void FlyStep();
  void ForceWalkStep();
  void GlideStep();
  void OnMoveToPosition(Vector3 point);
  // A queued record keeps the role walking after its last move.
  bool MoveRecordQueued() const;

  engine::RoutineHandle chainRoutine_;
};

void ReflectReplayControllers();
