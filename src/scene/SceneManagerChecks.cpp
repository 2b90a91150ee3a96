// The scene manager's target selection, path requests and the main player's movement checks on
// the walk map. They keep no state of their own.

#include <cmath>
#include <limits>

#include "core/LogManager.h"
#include "core/LuaClient.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "roles/MonsterTab.h"
#include "roles/RoleObject.h"
#include "scene/SceneManager.h"
#include "scene/ScenePending.h"
#include "scene/ScenePorts.h"
#include "walkmap/BattleMapSupport.h"
#include "walkmap/MainPlayerFindPathController.h"

using engine::Vector2;
using engine::Vector3;

namespace {

using Area = BattleMapSupport::AreaTypeEnum;

// The skill reach over the ground: range, sample spacing, and the largest step up and drop
// between two samples.
constexpr float kSkillRange = 50;
constexpr float kSkillSample = 0.5f;
constexpr float kSkillStepUp = 1.2f;
constexpr float kSkillDrop = 5.0f;
// A blink stops one unit before a step up of more than 0.7.
constexpr float kBlinkRadius = 0.5f;
constexpr float kBlinkStepUp = 0.7f;
// A moving skill on a multi-layer structure: only this near the lowest floor.
constexpr float kLowestFloorMargin = 2.4f;

// World x and z become the 2D x and y, so the y of a ground vector is world z, not a height.
Vector2 Ground(const Vector3& p) { return Vector2(p.x, p.z); }

// The scripts' message for a path that cannot be found.
void TellNoPath() {
  // The message is best effort: without a script client nothing is said, and a script error is
  // logged here so that it does not reach the path request.
  LuaClient* lua = LuaClient::Instance.get();
  if (!lua) return;
  try {
    lua->CallFunction("VerticalMsgPanel.ShowMsg", std::string("NoAutoFindPath"));
  } catch (const std::exception& e) {
    LogManager::LogError(std::string("SceneManager: Lua VerticalMsgPanel.ShowMsg failed: ") + e.what());
  }
}

}  // namespace

void SceneManager::Select(uint32_t id, bool manual) {
  // The id is recorded even when there is no main player controller; only the forwarding below
  // depends on one.
  MainPlayerSelectId = id;
  ISceneControl& control = ScenePorts::Control();
  if (control.HasMainPlayerController()) control.Select(id, manual);
}

void SceneManager::ownSideFlagChange(uint64_t roleId, bool state) {
  ISceneControl& control = ScenePorts::Control();
  RoleObject* player = Live(allPlayersRoleId, roleId);
  if (player && control.HasMainPlayerController()) control.ownSideFlagChange(*player, state);
}

void SceneManager::enemySideFlagChange(uint64_t roleId, bool state) {
  ISceneControl& control = ScenePorts::Control();
  RoleObject* player = Live(allPlayersRoleId, roleId);
  if (player && control.HasMainPlayerController()) control.enemySideFlagChange(*player, state);
}

float SceneManager::TargetLength() const {
  ISceneControl& control = ScenePorts::Control();
  // Two answers stand for no distance: the largest float when there is no controller, and 0 when
  // there is one but the target or the main player is missing.
  if (!control.HasMainPlayerController()) return std::numeric_limits<float>::max();
  RoleObject* target = control.SelectTarget();
  RoleObject* main = MainPlayer.get();
  if (!target || !main) return 0;
  Vector3 apart = target->transform()->position() - main->transform()->position();
  // Height does not count: a target 3 along x, 4 along z and 10 higher is 5 away.
  apart.y = 0;
  return apart.magnitude();
}

bool SceneManager::MainPlayerFlies() const {
  RoleObject* main = MainPlayer.get();
  if (!main) return false;
  using Bus = RoleObject::BusMode;
  // One of three conditions is enough; the last needs the player to be seated and the bus to be in
  // one of the two flying modes.
  return main->isHorseFly || main->m_eHorseLandFly == RoleObject::ELandHorseFlyState::TypeSkyMove ||
         (main->CurBusState == RoleObject::BusState::Sit &&
          (main->CurBusMode == Bus::Fly || main->CurBusMode == Bus::FlyClientAuto));
}

void SceneManager::FindPath(Vector2 pos) {
  MainPlayerFindPathController* paths = MainPlayerFindPathController::Instance.get();
  if (!paths || !MainPlayer.get()) return;
  // A result that is not above 0 counts as no path and is reported; a missing controller or player
  // has already returned without a message.
  if (!(paths->FindPath(pos, MainPlayerFlies()) > 0)) TellNoPath();
}

void SceneManager::FindPath(Vector2 pos, int32_t map) {
  MainPlayerFindPathController* paths = MainPlayerFindPathController::Instance.get();
  if (!paths || !MainPlayer.get()) return;
  // This differs from ChangeMapFindPath only in the fourth argument, false here and true there.
  if (!(paths->FindPath(pos, map, MainPlayerFlies(), false, 0) > 0)) TellNoPath();
}

void SceneManager::ChangeMapFindPath(Vector2 pos, int32_t map) {
  MainPlayerFindPathController* paths = MainPlayerFindPathController::Instance.get();
  if (!paths || !MainPlayer.get()) return;
  if (!(paths->FindPath(pos, map, MainPlayerFlies(), true, 0) > 0)) TellNoPath();
}

void SceneManager::JumpMapFindPath(Vector2 end, int32_t map, float radius) {
  // The player is not tested here. MainPlayerFlies answers false without one, and the request's
  // outcome is not reported to the scripts.
  if (MainPlayerFindPathController* paths = MainPlayerFindPathController::Instance.get())
    paths->JumpMapFindPath(end, map, MainPlayerFlies(), radius);
}

void SceneManager::SkillFindPath(int32_t skill, float range, uint32_t id) {
  MainPlayerFindPathController* paths = MainPlayerFindPathController::Instance.get();
  // The target must still be alive in allRole; an unknown id starts nothing.
  RoleObject* target = Live(allRole, id);
  if (paths && target) paths->SkillFindPath(target, skill, range);
}

bool SceneManager::CanRideHorse() const {
  RoleObject* main = MainPlayer.get();
  // The order matters: the player pointer is tested before its flags, and the walk map is asked
  // only for a player who is neither dropping nor jumping.
  return main && !main->IsDrop && !main->IsJump &&
         BattleMapSupport::Instance()->PosCanRideHorse(main->transform()->position());
}

bool SceneManager::CanDownHorse() const {
  RoleObject* main = MainPlayer.get();
  // Dropping and jumping are not considered here, unlike in CanRideHorse; only a FlyOnly area
  // under the player refuses.
  return main && BattleMapSupport::Instance()->GetAreaType(Ground(main->transform()->position())) != Area::FlyOnly;
}

bool SceneManager::CanFindPath() const {
  RoleObject* main = MainPlayer.get();
  return main && !main->IsDrop && !main->IsJump &&
         BattleMapSupport::Instance()->PosCanFindPath(main->transform()->position());
}

bool SceneManager::PlayerStateCanFindPath() const {
  RoleObject* main = MainPlayer.get();
  // This is CanFindPath without the walk map's opinion of the position.
  return main && !main->IsDrop && !main->IsJump;
}

bool SceneManager::GetIsMultiLayer(Vector2 pos) const { return BattleMapSupport::Instance()->GetIsMultiLayer(pos); }

bool SceneManager::CanUseSkill(uint32_t targetId) const {
  RoleObject* target = Live(allRole, targetId);
  RoleObject* main = MainPlayer.get();
  if (!target || !main) return false;
  const Vector3 from = main->transform()->position();
  const Vector3 to = target->transform()->position();
  // Squares are compared, which saves a root. A target 30 and 40 away on the two axes gives 2500,
  // which is not above 50 * 50, so exactly 50 is still in range.
  if ((Ground(to) - Ground(from)).sqrMagnitude() > kSkillRange * kSkillRange) return false;
  BattleMapSupport& walk = *BattleMapSupport::Instance();
  // Both ends go through the same height query as the samples below, so the step test compares
  // heights of one kind.
  const Vector3 s = walk.GetHeightLowest(from);
  const Vector3 e = walk.GetHeightLowest(to);
  Vector3 d = e - s;
  d.y = 0;
  const float length = d.magnitude();
  // With both ends on one ground point there is no direction to divide out, so the step test is
  // skipped and only the ray test remains.
  if (length > 0) {
    d = d / length;
    float previous = s.y;
    // A length of 1.2 is sampled at 0, 0.5 and 1.0.
    for (float t = 0; t < length; t += kSkillSample) {
      const float h = walk.GetHeightLowest(s + d * t).y;
      // Each sample is compared with the one before it, not with the start: a slope rising 1 per
      // sample passes however high it climbs, while a single rise from 2.0 to 3.3 fails.
      if (h - previous > kSkillStepUp || previous - h > kSkillDrop) return false;
      previous = h;
    }
  }
  // The table flag spares a monster only the ray test; range and steps have already been checked.
  // Players do not get this exemption.
  if (!target->IsPlayer && target->monsterTab && target->monsterTab->IgnoreCollider) return true;
  return !walk.IsRayCastWithDoor(s, e);
}

bool SceneManager::CanUseMoveSkill() const {
  RoleObject* main = MainPlayer.get();
  if (!main) return false;
  BattleMapSupport& walk = *BattleMapSupport::Instance();
  const Vector3 at = main->transform()->position();
  if (!walk.GetIsMultiLayer(Ground(at))) return true;
  // With the lowest floor at 10 the player must stand below 12.4; on an upper floor the skill is
  // refused.
  return at.y < walk.GetHeightLowest(Ground(at)).y + kLowestFloorMargin;
}

Vector2 SceneManager::BlinkEnd(float length) const {
  RoleObject* main = MainPlayer.get();
  if (!main) return Vector2(0, 0);
  BattleMapSupport& walk = *BattleMapSupport::Instance();
  const Vector3 s = main->transform()->position();
  // A moving player blinks along the movement, a standing one along the facing.
  const Vector3 direction = main->IsMove ? main->MoveDir : main->transform()->forward();
  const Vector3 m = walk.Move(s, s + direction * length, kBlinkRadius);
  const float distance = Vector3::Distance(s, m);
  // Such a short move is accepted without sampling. The return also keeps the division below away
  // from a zero distance.
  if (distance <= kBlinkRadius) return Ground(m);
  // The direction is taken again from the point that Move returned, so the samples follow the line
  // to that point and not to the requested one.
  const Vector3 d = (m - s) / distance;
  const float bodyHeight = main->BodyHeight();
  float previous = s.y;
  for (float t = kBlinkRadius;;) {
    const Vector3 sample = s + d * t;
    float h = 0;
    // The choice between the two height queries is made at the start position and holds for every
    // sample.
    if (walk.GetIsMultiLayer(Ground(s))) {
      // The start height is the value that stands if the query does not write one.
      h = s.y;
      Vector3 normal;
      walk.GetHeightAndNormalMultiLayer(sample, bodyHeight, h, normal);
    } else {
      h = walk.GetHeight(sample).y;
    }
    // Only rises are tested, so a drop never shortens the blink. A step found at t = 3 ends it 2
    // units from the start.
    if (h > previous + kBlinkStepUp) return Ground(s + d * (t - 1));
    t += kBlinkRadius;
    // The loop header has no condition; this is the exit when no step was found.
    if (t >= distance) return Ground(m);
    previous = h;
  }
}

Vector2 SceneManager::SkillDirctionPosition() const {
  RoleObject* main = MainPlayer.get();
  if (!main || !main->gameObject()) return Vector2(0, 0);
  const Vector3 ahead = main->transform()->position() + main->transform()->forward();
  return Ground(ahead);
}
