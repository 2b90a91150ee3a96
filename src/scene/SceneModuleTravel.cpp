// The scripts' members of the scene manager for vehicles, dungeon teleports, look-ups, target
// selection, path requests and the main player's movement checks.

#include <optional>
#include <string>

#include "engine/core/Reflect.h"
#include "engine/core/Variant.h"
#include "scene/SceneBindings.h"
#include "scene/SceneManager.h"

using engine::Vector2;

namespace {

// A name the scripts see as nil when there is none.
engine::Variant NameOrNil(const std::optional<std::string>& name) {
  // Only a missing name becomes the default Variant. A name that is present but empty goes out as
  // an empty string, so scripts can tell "no such role" from "role with an empty name".
  return name ? engine::Variant(*name) : engine::Variant();
}

}  // namespace

// GetEntryName and GetRoleName go through NameOrNil because the manager returns an optional
// string. They take different keys: the first a 32-bit user id, the second a 64-bit role id, so
// one cannot stand in for the other.
void RegisterSceneManagerTravel() {
  using S = SceneManager;
  // Sample accepts a bool and a string and does nothing with them; the entry only keeps the name
  // callable.
  engine::Reflect<S>()
      .Method("GetOnBus", &S::GetOnBus)
      .Method("GetOffBus", &S::GetOffBus)
      .Method("BeginBusAutoFly", &S::BeginBusAutoFly)
      .Method("EndBusAutoFly", &S::EndBusAutoFly)
      .Method("GetInDupTeleportIndex", &S::GetInDupTeleportIndex)
      .Method("GetPosDupTeleportIndex", &S::GetPosDupTeleportIndex)
      .Method("ResetDupTeleportState", &S::ResetDupTeleportState)
      .Method("GetEntryName", [](S& s, uint32_t userid) { return NameOrNil(s.GetEntryName(userid)); })
      .Method("GetEntryTabId", &S::GetEntryTabId)
      .Method("GetRoleName", [](S& s, uint64_t roleId) { return NameOrNil(s.GetRoleName(roleId)); })
      .Method("IsQMode", &S::IsQMode)
      .Method("GetAroundMonsterCount", &S::GetAroundMonsterCount)
      .Method("IsManualMove", &S::IsManualMove)
      .Method("IsStopFollowTarget", &S::IsStopFollowTarget)
      .Method("GetMapHeight", &S::GetMapHeight)
      .Method("CanMoveTo", &S::CanMoveTo)
      .Method("RoleObjPlayAudio", &S::RoleObjPlayAudio)
      .Method("ChangeRoleMaterial", &S::ChangeRoleMaterial)
      .Method("Sample", [](S&, bool, const std::string&) {});
}

// FindPath is bound once for a position alone and once for a position with a map. Both lambdas
// discard what the manager returns, so a script that wants an answer beforehand has to ask one of
// the check members, such as CanFindPath.
void RegisterSceneManagerChecks() {
  using S = SceneManager;
  // The members bound by pointer pass their results through unchanged, unlike the two FindPath
  // lambdas.
  engine::Reflect<S>()
      .Method("Select", &S::Select)
      .Method("ownSideFlagChange", &S::ownSideFlagChange)
      .Method("enemySideFlagChange", &S::enemySideFlagChange)
      .Method("TargetLength", &S::TargetLength)
      .Method("FindPath", [](S& s, Vector2 pos) { s.FindPath(pos); })
      .Method("FindPath", [](S& s, Vector2 pos, int32_t map) { s.FindPath(pos, map); })
      .Method("ChangeMapFindPath", &S::ChangeMapFindPath)
      .Method("JumpMapFindPath", &S::JumpMapFindPath)
      .Method("SkillFindPath", &S::SkillFindPath)
      .Method("CanRideHorse", &S::CanRideHorse)
      .Method("CanDownHorse", &S::CanDownHorse)
      .Method("CanFindPath", &S::CanFindPath)
      .Method("PlayerStateCanFindPath", &S::PlayerStateCanFindPath)
      .Method("GetIsMultiLayer", &S::GetIsMultiLayer)
      .Method("CanUseSkill", &S::CanUseSkill)
      .Method("CanUseMoveSkill", &S::CanUseMoveSkill)
      .Method("BlinkEnd", &S::BlinkEnd)
      .Method("SkillDirctionPosition", &S::SkillDirctionPosition);
}
