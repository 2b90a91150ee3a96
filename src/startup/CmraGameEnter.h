#pragma once

#include "engine/core/Behaviour.h"

// The entry of the camera tool's scene: builds, in one step and without a server, the managers
// a scene with roles, UI and Lua needs, with the scene manager in simulation mode.
class CmraGameEnter : public engine::Behaviour {
  MM_OBJECT(CmraGameEnter, engine::Behaviour)
 public:
  CmraGameEnter() = default;

  void Awake() override;
};
