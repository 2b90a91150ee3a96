#pragma once

#include <cstdint>
#include <exception>
#include <limits>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

class RoleObject;

// What the server-driven controllers of players and of monsters share: the server clock and the
// replay delay they read, the catch-up factor of an arriving move, the handlers that hand a due
// record on to the role, and the chain skill's hops.
namespace replay {

constexpr float kLargest = std::numeric_limits<float>::max();
// A move that arrives more than this late (server seconds) puts its role at its point and plays
// the whole queue at once.
constexpr double kLateFlush = 1.0;
// A forced move slower than this arrives at once: it would never arrive, and hold up every move
// behind it.
constexpr float kLeastForceSpeed = 1e-4f;

// What one controller did, for the run's summary and the scripts' report.
struct Counts {
  int64_t MovesApplied = 0;
  int64_t BlinksApplied = 0;
  int64_t RecordsDispatched = 0;
  int64_t LateFlushes = 0;
  int64_t ChainHops = 0;
  // The largest time between a timed record falling due and its dispatch, seconds.
  double LargestLag = 0;
};

// `NetWorkManager.SeverTime`, 0 without a connection.
double ServerNow();
// The scene manager's replay delay (`SetMoveDataSpaceTime`), 0.3 s without one.
float ReplayDelay();
// A record stamped `stamp` is due: the server clock passed the stamp plus the replay delay.
bool Due(double stamp);
// Notes the dispatch of a record stamped `stamp` (0: untimed) in `counts`.
void NoteDispatch(Counts& counts, double stamp);

// The catch-up factor of a move to `pos` stamped `time` for a role standing at `here`: 1.1 when
// the role is farther from the point (on the ground plane) than it walks in the time left until
// the move is due plus 0.2 s, else 0.95.
float CatchUpFactor(engine::Vector3 here, engine::Vector3 pos, double time, float moveSpeed);

// The ground under `p`: the floor under p's own height in a multi-layer zone, else the highest
// surface; `p` itself without a walk map.
engine::Vector3 GroundedStep(engine::Vector3 p);
// The highest surface under (p.x, p.z).
engine::Vector3 HighestGround(engine::Vector3 p);
// The walk map's ground under the world position `p` (searching down from its height).
engine::Vector3 GroundFrom(engine::Vector3 p);
// The lowest floor under a ground-plane point in multi-layer zones, else the highest surface.
engine::Vector3 GroundMultilayer(engine::Vector2 p);
// The unit direction of a yaw of `degrees` about the vertical axis (0 faces +z, 90 faces +x).
engine::Vector3 YawDirection(float degrees);

using Targets = std::vector<engine::Ref<RoleObject>>;

// What the records of both controllers' queues hold.
struct ActionRecord {
  // Server seconds at which the server performed the action; 0 when the enqueuer has none.
  double StartTime = 0;
  engine::Vector3 Position{0, 0, 0};
  engine::Vector3 Direction{0, 0, 0};
  int32_t Type = 0;
  int32_t param_int = 0;
  int32_t param_int2 = 0;
  int32_t param_int3 = 0;
  bool param_bool = false;
  float param_float = 0;
  Targets target;
};

// The fields of a skill use and of a blink (ground-plane points in the first two components).
void SetUseSkill(ActionRecord& record, int32_t skill, int32_t action, int32_t actiontype, RoleObject* target,
                 engine::Vector2 pos, bool enemy);
void SetBlink(ActionRecord& record, engine::Vector2 pos, int32_t type, int32_t action, RoleObject* target);

// The handlers both controllers share, under their own codes.
enum class Common { UseSkill, SkillStop, LinkSkill, SpeedChange, Ride, AliveType };
void PlayCommon(RoleObject& role, Common kind, const ActionRecord& record);

// Plays every record of `queued` in order; a failing one is logged under `who` and the rest go on.
template <class Queue, class Play>
void PlayAll(const Queue& queued, const char* who, Play&& play);

// Each neighbouring pair of live roles plays the link action from the first to the second.
void PlayLinkSkill(int32_t action, const Targets& targets);
// The vehicle weapon stage replay of `role` toward `target` (its id 0 without one).
void PlayClientSkill(RoleObject& role, int32_t skill, int32_t type, RoleObject* target, engine::Vector3 pos1,
                     engine::Vector3 pos2);

// The chain skill's hops: the caster throws to targets[0], then each target throws to the next,
// each hop after the previous one's flight (distance over the row's fire-ball speed) and with its
// own damage time. Plays nothing without the action's row or with fewer than two targets.
engine::Routine SequenceExecuteChainSkill(engine::Ref<RoleObject> caster, int32_t action, Targets targets,
                                          Counts* counts);

void LogFailure(const char* who, const std::exception& e);

template <class Queue, class Play>
void PlayAll(const Queue& queued, const char* who, Play&& play) {
  for (const auto& record : queued) {
    try {
      play(record);
    } catch (const std::exception& e) {
      LogFailure(who, e);
    }
  }
}

}  // namespace replay
