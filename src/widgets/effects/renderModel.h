#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Camera;
class RenderTexture;
}  // namespace engine
namespace toolkit {
class UITexture;
}

// Shows what a child camera sees in the texture widget on its object: the camera draws into a
// temporary render target of the widget's size (16-bit depth, 32-bit colour), which the widget
// shows. The target goes back to the pool when the component is destroyed.
class renderModel : public engine::Behaviour {
  MM_OBJECT(renderModel, engine::Behaviour)
 public:
  renderModel() = default;

  engine::Ref<engine::Camera> targetCamera;
  engine::Ref<toolkit::UITexture> uiTex;
  engine::Ref<engine::RenderTexture> rt;

  void Awake() override;
  void OnDestroy() override;
};

void ReflectrenderModel();
