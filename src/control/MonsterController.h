#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "control/ReplaySupport.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

class RoleObject;

// The component that replays the server's actions of a monster or NPC (multi-seat vehicles are
// monsters too) on the same queue, delay, catch-up factor and late flush as another player's: it
// walks one list of ground points, runs a scripted task move with an optional vanish at its end,
// turns to a server facing, and carries the riders of a server-driven vehicle with every placement.
// Unlike a player it goes on while fully hidden. Main thread only.
class MonsterController : public engine::Behaviour {
  MM_OBJECT(MonsterController, engine::Behaviour)
 public:
  using Vector2 = engine::Vector2;
  using Vector3 = engine::Vector3;

  struct ActionData : replay::ActionRecord {};


  // --- fields (declaration order of the component) ---
  std::deque<ActionData> ActionDatas;
  engine::Ref<::RoleObject> RoleObject;
  // Pending walk points, already on the ground; the head is being walked to.
  std::vector<Vector3> MoveEndPositionList;
  float addSpeed = 1;
  bool IsTaskMove = false;
  Vector3 TaskMovePosition{0, 0, 0};
  bool TaskMoveFinishHide = false;

  replay::Counts counts;

  void Awake() override;
  void Update() override;

  // --- enqueuers ---
  void AddMove(Vector2 pos, double time);
  void AddUseSkill(int32_t skill, int32_t action, int32_t actiontype, ::RoleObject* target, Vector2 pos, bool enemy,
                   double time);
  void AddSkillStop(int32_t action, double time);
  void AddUseLinkSkill(int32_t action, const replay::Targets& target, double time);
  void AddSpeedChange(float speed, double time);
  void AddRide(bool ride, double time);
  void AddBlink(Vector2 pos, int32_t type, int32_t action, ::RoleObject* target, double time);
  void AddAliveType(int32_t type);
  void AddTaskMove(float x, float y, bool finishhide);
  void AddSetDir(float dir, double time);
  void AddUseChainSkill(int32_t action, const replay::Targets& target, double time);

  // Puts the role at `pos`; the riders of a server-driven vehicle take the place it leaves.
  void UpdatePositon(Vector3 pos);
  void OnSetDir(float dir);

 private:
  ActionData& Append(int32_t type, double time);
  void UpdateInput();
  void SetActionData(const ActionData& record);
  void WalkStep();
  void TaskMoveStep();
  void OnMoveToPosition();
  void OnTaskMoveEnd();
  // A step of one frame toward `point`: false once the role is within the step of it.
  bool StepToward(Vector3 point);

  engine::RoutineHandle chainRoutine_;
};
