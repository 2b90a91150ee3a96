#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Matrix4x4.h"

namespace engine {

class Material;

// Projects its material onto the renderers inside its box (orthographic) or frustum, along its
// transform's +z. Rendering is data here: the frame's render step records how many renderers each
// enabled projector reaches (`ProjectorRecord`).
class Projector : public Behaviour {
  MM_OBJECT(Projector, Behaviour)
 public:
  Projector() = default;

  void Awake() override;
  void OnDestroy() override;

  bool orthographic = false;
  float orthographicSize = 10;  // half the box's height
  float nearClipPlane = 0.1f;
  float farClipPlane = 100;
  float fieldOfView = 60;  // vertical degrees
  float aspectRatio = 1;   // width / height
  int ignoreLayers = 0;    // a layer mask
  Ref<Material> material;

  // World to clip space of the projection, GL style, as a camera's.
  Matrix4x4 worldToClipMatrix() const;
};

}  // namespace engine
