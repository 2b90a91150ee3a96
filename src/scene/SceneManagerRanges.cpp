// The scripts' doors into skill presentation: the invisible skill ranges the main player's entering
// and leaving is reported against, ground warnings, buff warning rings around roles, vehicle weapon
// stages, client hit tests of server-announced area skills, the arrow strip of an automatic path
// and plain resource requests on the role scheduler. Ground-plane pairs (x, y) mean world (x, z).
//
// The scripts' coordinate lists are read by target index: a target without both coordinates is
// skipped, and a range row with too few sizes for its shape gives no shape; both are logged once
// per skill.

#include <cmath>
#include <string>
#include <vector>

#include "core/LogManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "net/NetWorkManager.h"
#include "resource/RoleResManager.h"
#include "roles/BuffConfig.h"
#include "roles/RoleObject.h"
#include "roles/RolesPending.h"
#include "roles/RolesPorts.h"
#include "roles/SkillTab.h"
#include "scene/SceneManager.h"
#include "scene/ScenePending.h"
#include "scene/ScenePorts.h"

using engine::Vector2;
using engine::Vector3;

namespace {

// These values are matched against both the skill row's `RangeType` and the `rangeType` the
// scripts pass, so they must stay in step with that data. A value outside 1 to 3 draws nothing in
// either switch.
enum RangeType : int32_t { Ring = 1, Sector = 2, Rect = 3 };
// A ring skill of these fire-target types is placed by an offset from its target role.
constexpr int32_t kOffsetRingTargets[] = {0, 3, 5, 6};
// The turret-turn stage of a vehicle weapon: only the heading changes.
constexpr int32_t kTurretTurn = 10000;

// Gives the unit direction between two ground points, or zero when they coincide, which avoids
// dividing by a zero length. A rectangle built on the zero direction stays centred on its starting
// point.
Vector2 Towards(Vector2 from, Vector2 to) {
  const Vector2 d = to - from;
  const float length = d.magnitude();
  return length > 0 ? d / length : Vector2(0, 0);
}

// The sizes a range shape reads from `RangeParam`.
std::size_t SizesNeeded(int32_t rangeType) {
  switch (rangeType) {
    case Ring:
    case Sector: return 2;
    case Rect: return 3;
    // Zero marks an unknown shape. AddSkillRange leaves on it before the size check, so such a row
    // is passed over without a report.
    default: return 0;
  }
}

// Decides how AddSkillRange reads a ring's point: as an offset from the target role for the listed
// types, as a world position for the others.
bool PlacedByTarget(int32_t fireTargetType) {
  for (int32_t t : kOffsetRingTargets)
    if (t == fireTargetType) return true;
  return false;
}

}  // namespace

// Shape, sizes and duration come from the skill's row; the scripts supply the targets and one
// ground point per target. The caster must be live, since its position is the origin of sectors
// and rectangles.
void SceneManager::AddSkillRange(uint32_t id, const std::optional<std::vector<uint32_t>>& target,
                                 const std::vector<float>& x, const std::vector<float>& y, int32_t skill,
                                 float timeValue) {
  (void)timeValue;  // the row's warning time counts
  RoleObject* caster = Live(allRole, id);
  if (!caster || !target) return;
  const std::shared_ptr<SkillTab> row = RolesPorts::SkillRows().GetSkillTab(skill);
  if (!row) return;
  const std::size_t needed = SizesNeeded(row->RangeType);
  if (needed == 0) return;
  // Points into the row's own list, which the shared `row` keeps alive through the loop.
  const std::vector<float>* p = row->RangeParam ? &*row->RangeParam : nullptr;
  if (!p || p->size() < needed) {
    ReportShortSkill(skill, "its range has too few sizes for its shape");
    return;
  }
  const Vector3 a = caster->transform()->position();
  // Height is dropped so that directions to the points, which also have height 0, stay level.
  const Vector3 origin(a.x, 0, a.z);
  ISceneSkillRanges& ranges = ScenePorts::SkillRanges();
  for (std::size_t i = 0; i < target->size(); ++i) {
    if (i >= x.size() || i >= y.size()) {
      ReportShortSkill(skill, "fewer points than targets");
      continue;
    }
    const Vector3 point(x[i], 0, y[i]);
    switch (row->RangeType) {
      case Rect: {
        // The rectangle is placed by its centre: half its length plus the gap in front of the
        // caster. Sizes {10, 4, 2} put the centre 10 * 0.5 + 2 = 7 units ahead, so it reaches from
        // 2 to 12 units.
        const Vector3 forward = (point - origin).normalized();
        ranges.AddSkillRect(skill, origin + forward * ((*p)[0] * 0.5f + (*p)[2]), forward, (*p)[1], (*p)[0],
                            row->WarningTime);
        break;
      }
      case Sector:
        // The second size goes before the first here, the reverse of the ring call below. The
        // direction is passed at its full length, not normalised.
        ranges.AddSkillSector(0, (*p)[1], (*p)[0], point - origin, skill, origin, row->WarningTime);
        break;
      case Ring: {
        Vector3 at = point;
        // An offset of (1, -2) from a target at (10, 3, 20) gives a centre of (11, 3, 18), so the
        // ring takes the target's height. With no live target the pair stays a world position.
        if (PlacedByTarget(row->FireTargetType)) {
          RoleObject* t = Live(allRole, (*target)[i]);
          at = at + (t ? t->transform()->position() : Vector3(0, 0, 0));
        }
        ranges.AddSkillRing((*p)[0], (*p)[1], skill, at, row->WarningTime);
        break;
      }
      default: break;
    }
  }
}

// Unlike AddSkillRange, this takes shape, sizes, material and duration straight from the caller
// and reads no skill row.
void SceneManager::ShowSkillWarning(uint32_t id, const std::optional<std::vector<uint32_t>>& target,
                                    const std::vector<float>& x, const std::vector<float>& y, int32_t rangeType,
                                    float timeValue, float param1, float param2, const std::string& warningMat) {
  RoleObject* caster = Live(allRole, id);
  if (!caster || !target) return;
  const Vector3 c = caster->transform()->position();
  const Vector2 a(c.x, c.z);
  ISceneSkillWarnings& warnings = ScenePorts::SkillWarnings();
  // Counted and logged once after the loop, so a short list costs one log line per call rather
  // than one per target.
  std::size_t skipped = 0;
  for (std::size_t i = 0; i < target->size(); ++i) {
    if (i >= x.size() || i >= y.size()) {
      ++skipped;
      continue;
    }
    const Vector2 point(x[i], y[i]);
    switch (rangeType) {
      case Ring:
        // The ring is attached to the target role itself and its point goes unused, yet a target
        // without a point has already been skipped above.
        if (RoleObject* ro = Live(allRole, (*target)[i]))
          RolesPorts::SkillWarnings().ShowRoleRing(*ro, param2, param1, warningMat, timeValue);
        break;
      case Sector:
        warnings.ShowSector(a, Towards(a, point), param2, 0, param1, warningMat, timeValue);
        break;
      case Rect: {
        // `param2` is added whole, not halved as in AddSkillRange. From (2, 3) facing (0, 1) with
        // `param2` 4, the centre is (2, 7.5).
        const Vector2 forward = Towards(a, point);
        warnings.ShowRect(a + forward * (param2 + 0.5f), forward, param2, param1, warningMat, timeValue);
        break;
      }
      default: break;
    }
  }
  if (skipped > 0)
    LogManager::LogError("SceneManager.ShowSkillWarning: " + std::to_string(skipped) +
                         " targets without coordinates are skipped");
}

// The main player gets no checker of its own. The radius comes from the buff's row, and nothing
// starts without a live role and a known buff.
void SceneManager::StartBuffRingChecker(uint32_t id, int32_t buffid, int32_t param) {
  if (id == MainPlayerUserId) return;
  RoleObject* ro = Live(allRole, id);
  const std::shared_ptr<BuffConfig>& buffs = BuffConfig::Instance.value();
  const std::shared_ptr<BuffTab> row = buffs ? buffs->GetTab(buffid) : nullptr;
  if (!ro || !row) return;
  ScenePorts::RingCheckers().Start(*ro->gameObject(), 0, row->WarningRadius, id, param);
}

// Finds the checker through the role's game object, the same one StartBuffRingChecker passed, so
// the role must still be live.
void SceneManager::StopBuffRingChecker(uint32_t id) {
  if (RoleObject* ro = Live(allRole, id)) ScenePorts::RingCheckers().Stop(*ro->gameObject());
}

// Takes one of three paths: a turret turn sets the heading at once, other stages are either played
// immediately or queued on the driver's replay with their `time`.
void SceneManager::PlayClientSkillAction(int32_t skill, int32_t type, uint32_t att, uint32_t target, double time,
                                         float x1, float y1, float z1, float x2, float y2, float z2) {
  RoleObject* vehicle = Live(allRole, att);
  if (!vehicle) return;
  if (type == kTurretTurn) {
    // `x1` carries the new yaw in degrees here, not a coordinate. Pitch and roll are kept from the
    // current target rotation.
    const Vector3 euler = vehicle->TargetRotation().eulerAngles();
    vehicle->set_TargetRotation(engine::Quaternion::Euler(euler.x, x1, euler.z));
    return;
  }
  RoleObject* aim = Live(allRole, target);
  const Vector3 p1(x1, y1, z1), p2(x2, y2, z2);
  RoleObject* driver = vehicle->BusController.get();
  // Immediate play ignores `time`. The tests for a driver and its controller must come before the
  // queued call below, which dereferences both.
  if (vehicle->IsSameBus() || !driver || !driver->PlayerController) {
    ScenePorts::WeaponSkills().PlayClientSkillAction(skill, type, att, aim, p1, p2);
    return;
  }
  RolesPorts::Replay().AddClientSkill(*driver->PlayerController, p1, p2, skill, type, aim, time);
}

void SceneManager::OnClientAoeSkill(uint32_t uid, int32_t id, double time, uint32_t seed, uint32_t att, float x1,
                                    float y1, float x2, float y2, uint32_t role1, uint32_t role2, uint32_t param) {
  const std::shared_ptr<NetWorkManager>& net = NetWorkManager::Instance();
  // For a skill stamped 105.0 when the server clock reads 103.5 and local time is 20, the start is
  // 21.5; a stamp already past gives a start before now. The subtraction is done in double because
  // large clock values would lose fractions of a second as floats.
  const double serverNow = net ? net->SeverTime() : 0.0;
  // The server's start moved onto the local clock.
  const float start = static_cast<float>(static_cast<double>(engine::Time::time()) + (time - serverNow));
  ScenePorts::AoeSkills().AddSkill(uid, id, att, start, seed, Vector2(x1, y1), Vector2(x2, y2), role1, role2, param);
}

// `uid` must be the one given to OnClientAoeSkill; the skill's `id` does not identify the
// instance.
void SceneManager::RemoveClientAoeSkill(uint32_t uid) { ScenePorts::AoeSkills().RemoveSkill(uid); }

// Without a scheduler the request is logged and dropped, and `callback` is not called.
void SceneManager::LoadRoleRes(int32_t id, const std::string& path, bool forceload, engine::Variant obj,
                               AsyncLoadCallBack callback) {
  RoleResManager* scheduler = RoleResManager::Instance.get();
  if (!scheduler) {
    LogManager::LogError("SceneManager.LoadRoleRes: no role resource scheduler to load " + path);
    return;
  }
  // `obj` and `callback` are moved into the request, so neither may be used after this call.
  scheduler->LoadRoleRes(id, path, forceload, false, false, 0, false, LoadRequestType::Res, std::move(obj),
                         std::move(callback));
}

void SceneManager::ReleaseRoleRes(const std::string& path) {
  if (RoleResManager* scheduler = RoleResManager::Instance.get()) scheduler->ReleaseRes(path, 1);
}
