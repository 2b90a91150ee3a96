#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector2.h"
#include "toolkit/UITween.h"
#include "toolkit/UIWidget.h"

// Tweens the width and height of the widget on its object, or of its nearest ancestor's, in
// whole units.
class TweenWidgetSize : public toolkit::UITween {
  MM_OBJECT(TweenWidgetSize, toolkit::UITween)
 public:
  TweenWidgetSize() = default;

  engine::Vector2 from{1, 1};
  engine::Vector2 to{1, 1};
  // A flag the scripts keep; cleared when there is no widget to size.
  bool updateWidget = false;

  engine::Transform* cachedTransform();
  // The widget's local size; writing sets the width, then the height, each cut toward zero.
  engine::Vector2 value();
  void set_value(engine::Vector2 v);
  engine::Vector2 size() { return value(); }
  void set_size(engine::Vector2 v) { set_value(v); }

  // Both pairs apply the stored value: start, or end.
  void SetStartToCurrentValue() { set_value(from); }
  void SetCurrentValueToStart() { set_value(from); }
  void SetEndToCurrentValue() { set_value(to); }
  void SetCurrentValueToEnd() { set_value(to); }

  // Starts (or reuses) the tween on `go` from the current size to `size`; a duration of 0 or
  // less lands on `size` at once.
  static TweenWidgetSize* Begin(engine::GameObject* go, float duration, engine::Vector2 size);

 protected:
  void OnUpdate(float factor, bool isFinished) override;

 private:
  toolkit::UIWidget* widget();

  engine::Ref<engine::Transform> mTrans;
  engine::Ref<toolkit::UIWidget> mWidget;
};

void ReflectTweenWidgetSize();
