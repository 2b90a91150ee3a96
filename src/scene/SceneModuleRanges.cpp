// The scripts' members of the scene manager for skill ranges, ground warnings, buff rings, vehicle
// weapon stages, client area skills, the path arrow strip and role resources.

#include <optional>
#include <vector>

#include "engine/core/ArgTraits.h"
#include "engine/core/Reflect.h"
#include "engine/core/Variant.h"
#include "scene/SceneBindings.h"
#include "scene/SceneManager.h"
#include "scene/ScenePending.h"

// The two skill entries take their target as a Variant, unlike x and y, which are declared as
// float lists. ListOrNil turns it into the form the manager expects before the call.
void RegisterSceneManagerRanges() {
  using S = SceneManager;
  using V = engine::Variant;
  // mPathMesh has a getter and no setter: scripts can work on the strip but cannot swap it through
  // this binding.
  engine::Reflect<S>()
      .Method("AddSkillRange",
              [](S& s, uint32_t id, const V& target, const std::vector<float>& x, const std::vector<float>& y,
                 int32_t skill, float timeValue) { s.AddSkillRange(id, ListOrNil<uint32_t>(target), x, y, skill, timeValue); })
      .Method("ShowSkillWarning",
              [](S& s, uint32_t id, const V& target, const std::vector<float>& x, const std::vector<float>& y,
                 int32_t rangeType, float timeValue, float param1, float param2, const std::string& mat) {
                // timeValue, param1 and param2 are neighbouring floats, so swapping two of them
                // would still compile. Keep the order equal to the manager's parameter list.
                s.ShowSkillWarning(id, ListOrNil<uint32_t>(target), x, y, rangeType, timeValue, param1, param2, mat);
              })
      .Method("StartBuffRingChecker", &S::StartBuffRingChecker)
      .Method("StopBuffRingChecker", &S::StopBuffRingChecker)
      .Method("PlayClientSkillAction", &S::PlayClientSkillAction)
      .Method("OnClientAoeSkill", &S::OnClientAoeSkill)
      .Method("RemoveClientAoeSkill", &S::RemoveClientAoeSkill)
      .Method("ShowPathMesh", &S::ShowPathMesh)
      .Method("DestroyPathMesh", &S::DestroyPathMesh)
      .Method("LoadRoleRes", &S::LoadRoleRes)
      .Method("ReleaseRoleRes", &S::ReleaseRoleRes)
      .Prop("mPathMesh", [](S& s) { return s.mPathMesh.get(); });
}
