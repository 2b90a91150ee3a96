/*
 * Supplies the timing, ground lookup and record playback that replay controllers build on. Records
 * are filled by the Set functions and read back by PlayCommon, so both sides must agree on which
 * parameter holds what. Due and CatchUpFactor measure against the same server clock and delay.
 * Where the connection, scene or walk map is absent, fallback values are used. The chain skill is
 * a routine that waits between hops and so runs on over several frames.
 */
#include "control/ReplaySupport.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "control/ControlPorts.h"
#include "core/LogManager.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "net/NetWorkManager.h"
#include "roles/RoleObject.h"
#include "scene/SceneManager.h"
#include "walkmap/BattleMapSupport.h"

using engine::Vector2;
using engine::Vector3;

namespace replay {

double ServerNow() {
  const std::shared_ptr<NetWorkManager>& net = NetWorkManager::Instance();
  // With a clock of 0 and the default delay, even a record stamped 0 is not due.
  return net ? net->SeverTime() : 0.0;
}

float ReplayDelay() {
  SceneManager* scene = SceneManager::Instance.get();
  return scene ? scene->SetMoveDataSpaceTime : 0.3f;
}

// With a delay of 0.3, a stamp of 100.0 falls due once the clock is past 100.3; equal is not
// enough.
bool Due(double stamp) { return ServerNow() > stamp + ReplayDelay(); }

void NoteDispatch(Counts& counts, double stamp) {
  ++counts.RecordsDispatched;
  // Untimed records are counted but have no lag. Stamp 100.0, delay 0.3 and clock 100.5 give 0.2;
  // an early dispatch is negative and leaves the maximum alone.
  if (stamp > 0) counts.LargestLag = std::max(counts.LargestLag, ServerNow() - (stamp + ReplayDelay()));
}

float CatchUpFactor(Vector3 here, Vector3 pos, double time, float moveSpeed) {
  const double d = Vector2(pos.x - here.x, pos.z - here.z).magnitude();
  // With delay 0.3, a stamp 0.1 s old and speed 5, the allowance is 0.4 * 5 = 2 units: 3 units
  // away gives 1.1, 1 unit gives 0.95. A move more than 0.2 s past due has a negative allowance at
  // positive speed, so it gets 1.1.
  const double allowance = (static_cast<double>(ReplayDelay()) + time - ServerNow() + static_cast<double>(0.2f)) *
                           static_cast<double>(moveSpeed);
  return d > allowance ? 1.1f : 0.95f;
}

Vector3 GroundedStep(Vector3 p) {
  const std::shared_ptr<BattleMapSupport>& map = BattleMapSupport::Instance();
  if (!map) return p;
  // The argument type picks the floor: a Vector3 is searched from its own height, a Vector2 gives
  // the highest surface.
  return map->GetIsMultiLayer(p) ? map->GetHeight(p) : map->GetHeight(Vector2(p.x, p.z));
}

Vector3 HighestGround(Vector3 p) {
  const std::shared_ptr<BattleMapSupport>& map = BattleMapSupport::Instance();
  return map ? map->GetHeight(Vector2(p.x, p.z)) : p;
}

Vector3 GroundFrom(Vector3 p) {
  const std::shared_ptr<BattleMapSupport>& map = BattleMapSupport::Instance();
  return map ? map->GetHeight(p) : p;
}

Vector3 GroundMultilayer(Vector2 p) {
  const std::shared_ptr<BattleMapSupport>& map = BattleMapSupport::Instance();
  // The second component of p is the world z, so without a map the point lies at height 0.
  return map ? map->GetHeightMutilayer(p) : Vector3(p.x, 0, p.y);
}

Vector3 YawDirection(float degrees) {
  const float rad = degrees * 0.017453292f;
  return Vector3(std::sin(rad), 0, std::cos(rad));
}

void SetUseSkill(ActionRecord& record, int32_t skill, int32_t action, int32_t actiontype, RoleObject* target,
                 Vector2 pos, bool enemy) {
  // The ground point's second component goes into y, not z, and PlayCommon reads it back from
  // there.
  record.Position = Vector3(pos.x, pos.y, 0);
  record.param_int = skill;
  record.param_int2 = action;
  record.param_int3 = actiontype;
  record.param_bool = enemy;
  // The list gets one entry even when target is null, so readers must test the entry as well as
  // the size.
  record.target = {engine::Ref<RoleObject>(target)};
}

void SetBlink(ActionRecord& record, Vector2 pos, int32_t type, int32_t action, RoleObject* target) {
  // StartTime and Type are not set here; they stay as the caller left them.
  record.Position = Vector3(pos.x, pos.y, 0);
  record.param_int = type;
  record.param_int2 = action;
  record.target = {engine::Ref<RoleObject>(target)};
}

void PlayCommon(RoleObject& role, Common kind, const ActionRecord& record) {
  RoleObject* target = record.target.empty() ? nullptr : record.target[0].get();
  switch (kind) {
    case Common::UseSkill:
      role.UseSkill(record.param_int, record.param_int2, record.param_int3, target,
                    Vector2(record.Position.x, record.Position.y), record.param_bool);
      return;
    case Common::SkillStop: role.SkillStop(record.param_int); return;
    // Plays between the listed roles and does not use `role`.
    case Common::LinkSkill: PlayLinkSkill(record.param_int, record.target); return;
    case Common::SpeedChange: role.OnMoveSpeedChange(record.param_float); return;
    case Common::Ride: role.RideHorse(record.param_bool, false); return;
    case Common::AliveType: role.SetAliveType(record.param_int); return;
  }
}

void LogFailure(const char* who, const std::exception& e) { LogManager::LogError(std::string(who) + ": " + e.what()); }

void PlayLinkSkill(int32_t action, const Targets& targets) {
  // Adding to i avoids size() - 1, which would wrap on an empty list. Targets A, B, C play A to B
  // and B to C; a null B drops both.
  for (std::size_t i = 0; i + 1 < targets.size(); ++i)
    if (targets[i] && targets[i + 1]) targets[i]->UseLinkSkill(action, targets[i + 1].get());
}

void PlayClientSkill(RoleObject& role, int32_t skill, int32_t type, RoleObject* target, Vector3 pos1, Vector3 pos2) {
  ControlPorts::WeaponStages().PlayAction(skill, type, role.UserId, target ? target->UserId : 0, pos1, pos2);
}

// Caster and targets are taken by value because the routine outlives the call. `counts` is a bare
// pointer and must stay valid until the last hop.
engine::Routine SequenceExecuteChainSkill(engine::Ref<RoleObject> caster, int32_t action, Targets targets,
                                          Counts* counts) {
  const std::optional<float> speed = ControlPorts::SkillActions().FireBallMoveSpeed(action);
  if (!speed || targets.size() < 2) co_return;
  // A row whose projectile does not move reaches its target at once.
  auto flight = [s = *speed](RoleObject& from, RoleObject& to) {
    const float distance = (to.transform()->position() - from.transform()->position()).magnitude();
    return s > 0 ? distance / s : 0.0f;
  };
  // Each hop plays with its own damage time: the shared row is never written.
  if (caster && targets[0]) {
    // 12 units at speed 8 give 1.5 s, used both as the damage time and as the wait before the next
    // hop.
    const float t = flight(*caster, *targets[0]);
    caster->UseChainSkill(action, targets[0].get(), t);
    targets[0]->set_ChainSkillAttackUserID(caster->UserId);
    if (counts) ++counts->ChainHops;
    co_await engine::WaitForSeconds{t};
  }
  for (std::size_t i = 0; i + 1 < targets.size(); ++i) {
    RoleObject* from = targets[i].get();
    RoleObject* to = targets[i + 1].get();
    // Checked anew for each hop, since roles can go away during a wait. A missing target skips the
    // hop to it and the hop from it, without waiting.
    if (!from || !to || !caster) continue;
    const float t = flight(*from, *to);
    to->set_ChainSkillAttackUserID(caster->UserId);
    from->UseChainSkill(action, to, t);
    if (counts) ++counts->ChainHops;
    co_await engine::WaitForSeconds{t};
  }
}

}  // namespace replay
