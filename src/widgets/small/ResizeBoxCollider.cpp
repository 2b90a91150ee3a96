/*
 * Sizes a box collider to the widgets below its object and tells a callback about it. Start and
 * Resize request a fit by setting resizeNextFrame and enabling the component; LateUpdate waits for
 * pending widget changes, calls UpdateBoxCollider and disables the component once that succeeds.
 */
#include "widgets/small/ResizeBoxCollider.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/physics/Collider.h"
#include "toolkit/UIMath.h"
#include "toolkit/UIWidget.h"

void ResizeBoxCollider::Start() {
  engine::BoxCollider* box = gameObject()->GetComponent<engine::BoxCollider>();
  if (!box) box = gameObject()->AddComponent<engine::BoxCollider>();
  box->size = engine::Vector3(minSize.x, minSize.y, 0);
  col = box;
  childWidgetList.clear();
  // The list is taken once, here, so a widget added later does not hold back a fit.
  for (toolkit::UIWidget* w : gameObject()->GetComponentsInChildren<toolkit::UIWidget>()) childWidgetList.emplace_back(w);
  resizeNextFrame = true;
  set_enabled(true);
}

void ResizeBoxCollider::Resize() {
  resizeNextFrame = true;
  set_enabled(true);
}

void ResizeBoxCollider::LateUpdate() {
  if (!resizeNextFrame) return;
  for (const engine::Ref<toolkit::UIWidget>& ref : childWidgetList) {
    const toolkit::UIWidget* w = ref.get();
    // One active widget with a pending change postpones the fit to a later frame, because the
    // bounds would still be the old ones. Hidden or destroyed widgets are not waited for.
    if (w && w->gameObject()->activeInHierarchy() && w->hasChanged()) return;
  }
  if (!UpdateBoxCollider()) return;
  resizeNextFrame = false;
  set_enabled(false);
}

bool ResizeBoxCollider::UpdateBoxCollider() {
  engine::BoxCollider* box = col.get();
  if (!box) return false;
  const engine::Bounds b = toolkit::UIMath::CalculateRelativeWidgetBounds(transform());
  // The centre is updated even when the size checks below refuse the fit.
  box->center = b.center;
  const engine::Vector3 size = b.size();
  if ((box->size - size).sqrMagnitude() <= 0.01f) return false;
  // With the default minSize, content 20 high is refused and content 21 high is fitted, giving a
  // collider 26 high with the default extra.
  if (size.y <= minSize.y) return false;
  box->size = size + extra;
  // Called after the size is set, so the callback sees the fitted collider.
  if (mCallBack) mCallBack(gameObject());
  return true;
}

void ReflectResizeBoxCollider() {
  using T = ResizeBoxCollider;
  engine::Reflect<T>()
      .Field("minSize", &T::minSize)
      .Field("extra", &T::extra)
      .Method("UpdateBoxCollider", &T::UpdateBoxCollider)
      .Method("Resize", &T::Resize)
      .Method("SetCallBack", &T::SetCallBack);
}
