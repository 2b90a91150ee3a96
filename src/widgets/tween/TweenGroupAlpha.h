#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "toolkit/UITween.h"
#include "toolkit/UIWidget.h"

// Tweens the alpha of every widget on its object and under it, inactive ones included, as
// collected on first use (widgets added later are not animated).
class TweenGroupAlpha : public toolkit::UITween {
  MM_OBJECT(TweenGroupAlpha, toolkit::UITween)
 public:
  TweenGroupAlpha() = default;

  float from = 1;
  float to = 1;
  bool mCached = false;
  std::vector<engine::Ref<toolkit::UIWidget>> mWidgetList;

  // The first widget's alpha (1 without widgets); writing keeps each widget's colour.
  float value();
  void set_value(float v);
  float alpha() { return value(); }
  void set_alpha(float v) { set_value(v); }

  // Applies the stored start or end value.
  void SetStartToCurrentValue() { set_value(from); }
  void SetEndToCurrentValue() { set_value(to); }

  // The toolkit's single-widget alpha tween on `go`, from its current value to `alpha`.
  static toolkit::UITween* Begin(engine::GameObject* go, float duration, float alpha);

 protected:
  void OnUpdate(float factor, bool isFinished) override;

 private:
  void Cache();
};

void ReflectTweenGroupAlpha();
