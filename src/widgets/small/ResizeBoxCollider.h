#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Delegate.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {
class BoxCollider;
class GameObject;
}  // namespace engine
namespace toolkit {
class UIWidget;
}

// Fits the box collider of its object to the widgets under it, plus `extra`, once their changes
// have settled (late in a frame in which none of them is pending). Content no taller than
// minSize.y is not fitted yet: the component keeps trying each frame, so content that grows
// later is still fitted. Enabled only while a fit is pending.
class ResizeBoxCollider : public engine::Behaviour {
  MM_OBJECT(ResizeBoxCollider, engine::Behaviour)
 public:
  using OnResetBoxCollider = engine::Delegate<void(engine::GameObject*)>;

  ResizeBoxCollider() = default;

  engine::Ref<engine::BoxCollider> col;
  engine::Vector2 minSize{200, 20};
  engine::Vector3 extra{0, 5, 0};
  OnResetBoxCollider mCallBack;
  bool resizeNextFrame = false;
  std::vector<engine::Ref<toolkit::UIWidget>> childWidgetList;

  // Fits the collider now; false when there was nothing to fit (no collider, no change, content
  // no taller than minSize.y).
  bool UpdateBoxCollider();
  void Resize();
  void SetCallBack(OnResetBoxCollider callback) { mCallBack = std::move(callback); }

  void Start() override;
  void LateUpdate() override;
};

void ReflectResizeBoxCollider();
