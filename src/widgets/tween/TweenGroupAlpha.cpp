/*
 * Interpolates one alpha between from and to on each tween step and writes it to a list of widgets
 * gathered once. Reading takes the first live widget as representative of the group.
 */
#include "widgets/tween/TweenGroupAlpha.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/math/Mathf.h"
#include "toolkit/Tweens.h"

void TweenGroupAlpha::Cache() {
  if (mCached) return;
  // An empty result is final too; the search is not repeated.
  mCached = true;
  for (toolkit::UIWidget* w : gameObject()->GetComponentsInChildren<toolkit::UIWidget>(true)) mWidgetList.emplace_back(w);
}

float TweenGroupAlpha::value() {
  Cache();
  for (const auto& ref : mWidgetList)
    if (const toolkit::UIWidget* w = ref.get()) return w->alpha();
  return 1;
}

void TweenGroupAlpha::set_value(float v) {
  Cache();
  for (const auto& ref : mWidgetList) {
    if (toolkit::UIWidget* w = ref.get()) {
      // Only the alpha of the copied colour changes, so widgets with different tints keep them.
      engine::Color c = w->color();
      c.a = v;
      w->set_color(c);
    }
  }
}

void TweenGroupAlpha::OnUpdate(float factor, bool) { set_value(engine::Mathf::Lerp(from, to, factor)); }

// Unlike an instance of this class, the tween started here leaves the widgets below alone.
toolkit::UITween* TweenGroupAlpha::Begin(engine::GameObject* go, float duration, float alpha) {
  return toolkit::TweenAlpha::Begin(go, duration, alpha);
}

void ReflectTweenGroupAlpha() {
  engine::Reflect<TweenGroupAlpha>()
      .Field("from", &TweenGroupAlpha::from)
      .Field("to", &TweenGroupAlpha::to)
      .Prop("value", &TweenGroupAlpha::value, &TweenGroupAlpha::set_value)
      .Method("SetStartToCurrentValue", &TweenGroupAlpha::SetStartToCurrentValue)
      .Method("SetEndToCurrentValue", &TweenGroupAlpha::SetEndToCurrentValue)
      .Static("Begin", &TweenGroupAlpha::Begin);
}
