#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Renderer;
}
namespace toolkit {
class UIPanel;
}

// Gives the renderers of its object (and, with isInhert, of its active children) a fixed queue:
// the shader's queue, or basePanel's starting queue, plus `queue`. It writes the shared
// materials, so every user of a material follows. Applied on the first frame and again on each
// frame that reUpdateIt asks for it.
class RenderQueueSetter : public engine::Behaviour {
  MM_OBJECT(RenderQueueSetter, engine::Behaviour)
 public:
  RenderQueueSetter() = default;

  bool isInhert = false;
  int queue = 0;
  bool reUpdateIt = false;
  int lastQueue = 0;
  engine::Ref<toolkit::UIPanel> basePanel;

  void ChangeQueue(int q);
  void ChangeRender(engine::Renderer* renderer);

  void Start() override;
  void Update() override;
};

void ReflectRenderQueueSetter();
