/*
 * Blends a widget's size between two stored vectors. The base tween drives OnUpdate with a factor,
 * and the blend goes out through set_value to the widget that widget() looks up and keeps.
 */
#include "widgets/tween/TweenWidgetSize.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"

engine::Transform* TweenWidgetSize::cachedTransform() {
  if (!mTrans) mTrans = transform();
  return mTrans.get();
}

toolkit::UIWidget* TweenWidgetSize::widget() {
  // The search runs again on later calls until a widget is found, but a success does not set
  // updateWidget back.
  if (!mWidget) {
    mWidget = gameObject()->GetComponentInParent<toolkit::UIWidget>(true);
    if (!mWidget) updateWidget = false;
  }
  return mWidget.get();
}

engine::Vector2 TweenWidgetSize::value() {
  toolkit::UIWidget* w = widget();
  return w ? w->localSize() : engine::Vector2(0, 0);
}

void TweenWidgetSize::set_value(engine::Vector2 v) {
  if (toolkit::UIWidget* w = widget()) {
    w->set_width(static_cast<int>(v.x));
    w->set_height(static_cast<int>(v.y));
  }
}

// At factor 0.25, from 100 to 200 gives 100 * 0.75 + 200 * 0.25 = 125.
void TweenWidgetSize::OnUpdate(float factor, bool) { set_value(from * (1 - factor) + to * factor); }

TweenWidgetSize* TweenWidgetSize::Begin(engine::GameObject* go, float duration, engine::Vector2 size) {
  TweenWidgetSize* t = toolkit::UITween::Begin<TweenWidgetSize>(go, duration);
  if (!t) return nullptr;
  // Read before the first sample changes the size; without a widget it is (0, 0).
  t->from = t->value();
  t->to = size;
  if (duration <= 0) {
    t->Sample(1, true);
    t->set_enabled(false);
  }
  return t;
}

void ReflectTweenWidgetSize() {
  using T = TweenWidgetSize;
  engine::Reflect<T>()
      .Field("from", &T::from)
      .Field("to", &T::to)
      .Field("updateWidget", &T::updateWidget)
      .Prop("cachedTransform", &T::cachedTransform)
      .Prop("value", &T::value, &T::set_value)
      .Method("SetStartToCurrentValue", &T::SetStartToCurrentValue)
      .Method("SetEndToCurrentValue", &T::SetEndToCurrentValue)
      .Static("Begin", &T::Begin);
}
