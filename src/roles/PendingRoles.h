#pragma once

#include <cstdint>

#include "roles/BaseObject.h"
#include "roles/PooledRole.h"

// Pending scene roles (`RoleObject`) and pets (`PetObject`): until they are built, the role
// pool hands out these stand-ins, model bases that count their pool steps. The creation step
// makes nothing yet; the clean-up step releases the loaded model and clears `IsMainPlayer`.
class PendingRoleObject : public BaseObject, public PooledRole {
  MM_OBJECT(PendingRoleObject, BaseObject)
 public:
  bool MainPlayer = false;
  int32_t CreateSteps = 0;
  int32_t CleanUpSteps = 0;
  int32_t ReInits = 0;

  void Awake() override;
  void OnDestroy() override;
  engine::Component& RoleComponent() override { return *this; }
  void ReInit() override;
  void RoleCreate() override { ++CreateSteps; }
  void RoleCleanUp() override;
  bool IsMainPlayer() const override { return MainPlayer; }
};

class PendingPetObject : public PendingRoleObject {
  MM_OBJECT(PendingPetObject, PendingRoleObject)
};
