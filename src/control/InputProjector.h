#pragma once

#include <cstdint>
#include <vector>

#include "core/ConstDefine.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Transform;
}

// A ground marker (a projector object in the scene) that, while the scripts switch it on, follows
// the pointer's ray onto ground the walk map lets the player stand on, and hides elsewhere by
// moving itself and its children to layer 0, which the scene camera does not draw.
class InputProjector : public engine::Behaviour {
  MM_OBJECT(InputProjector, engine::Behaviour)
 public:
  // The farthest the pointer's ray reaches.
  static constexpr float kRayLength = 1000;

  bool followTouch = false;
  // Terrain, TerrainBuilding, TreeFar and TreeNear.
  int32_t castMask = ConstDefine::LayerMask::Terrain | ConstDefine::LayerMask::TerrainBuilding |
                     ConstDefine::LayerMask::TreeFar | ConstDefine::LayerMask::TreeNear;
  int32_t savedMask = 0;
  std::vector<engine::Ref<engine::Transform>> transArr;

  void SetChildVisable(bool visable);

  void Start() override;
  void LateUpdate() override;
};

void ReflectInputProjector();
