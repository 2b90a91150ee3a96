#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"

namespace engine {
class Transform;
}
namespace toolkit {
class UISprite;
}

// Keeps the background sprite on its own object fitted around the enabled widgets under
// `target` (leaving out the sprite itself and scroll-view contents), with padding, an offset of
// its top-left corner and a minimum size; a background held at its minimum is centred on the
// content.
class UIContainerBack : public engine::Behaviour {
  MM_OBJECT(UIContainerBack, engine::Behaviour)
 public:
  UIContainerBack() = default;

  engine::Ref<engine::Transform> target;
  engine::Ref<toolkit::UISprite> scaleSprite;
  engine::Vector2 padding{1, 1};
  engine::Vector2 offset{0, 0};
  engine::Vector2 minSize{1, 1};

  void Start() override;
  void Update() override;
};

void ReflectUIContainerBack();
