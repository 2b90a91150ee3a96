#pragma once

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

class RoleObject;

namespace editors {

// A performance helper for an editor tool: changes the screen resolution and fills the area
// around (136, 287) with 20 player roles of the five classes, drawn by the run's seeded generator.
class CameraHelper : public engine::Behaviour {
  MM_OBJECT(CameraHelper, engine::Behaviour)
 public:
  static constexpr int kManyRoles = 20;
  static constexpr float kCentreX = 136;
  static constexpr float kCentreZ = 287;

  std::vector<engine::Ref<RoleObject>> oldRoleObjs;

  // Full screen at `height` rows, the width keeping the current aspect (whole-number division).
  void ChangeScreen(int height);
  // A player role from the description path `name`, on the walk-map ground under `pos`.
  RoleObject* CreateRole(const std::string& name, engine::Vector3 pos);
  // Destroys the roles made before (the list keeps them) and makes 20 new ones.
  void CreateManyRoleTest();
  void OutputResourcesLoadCount() {}
};

}  // namespace editors
