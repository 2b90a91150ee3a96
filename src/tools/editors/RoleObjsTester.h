#pragma once

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

class RoleObject;

namespace editors {

// Loads 30 test roles (the five player classes and nine NPCs in turn) around the origin from
// on-screen buttons and removes them again, to try role loading and the role count under load.
// The developer start-up adds it once loading is done; it applies the quality settings first.
class RoleObjsTester : public engine::Behaviour {
  MM_OBJECT(RoleObjsTester, engine::Behaviour)
 public:
  static constexpr int kRoles = 30;

  std::vector<engine::Ref<RoleObject>> oldRoleObjs;

  // The test role descriptions, in the order they are used.
  static const std::vector<std::string>& Descriptions();

  void Start() override;
  void OnGUI() override;

  // An NPC for a path under "Role_Npc", else a player; shown at any distance, user id `index`.
  RoleObject* CreateRole(const std::string& name, engine::Vector3 pos, int index);
  void CreateManyRoleTest();
  void DeleteManyRoleTest();
};

// Prepares a skill-editing scene: the resource manager and then the configuration loader on its
// own object.
class SkillEditorInit : public engine::Behaviour {
  MM_OBJECT(SkillEditorInit, engine::Behaviour)
 public:
  void Awake() override;
};

}  // namespace editors
