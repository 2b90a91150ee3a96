#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "toolkit/UICallbackList.h"

namespace toolkit {

class UIWidget;

// A value from 0 to 1 shown by a foreground widget over a background one. A bar with a gradual
// widget (mGG, drawn behind the foreground) shows a trail: a fall leaves the gradual widget at the
// old value and it closes on the new one in mGradualTime seconds of game time; a rise moves both
// at once.
class UIProgressBar : public engine::Behaviour {
  MM_OBJECT(UIProgressBar, engine::Behaviour)
 public:
  enum class FillDirection { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };
  enum class GradualType { Add = 0, Sub = 1 };

  UIProgressBar() = default;

  engine::Ref<UIWidget> foregroundWidget, backgroundWidget;
  engine::Ref<engine::Transform> thumb;
  FillDirection fillDirection = FillDirection::LeftToRight;
  int numberOfSteps = 0;  // 0: continuous
  UICallbackList onChange;

  engine::Ref<UIWidget> mGG;
  float mGradualSpeed = 0.1f;  // fill per second of the running trail
  float mGradualTime = 0.5f;   // seconds a trail takes to close
  float mGGValue = 1;          // the gradual widget's fill
  GradualType gradualType = GradualType::Add;

  float value() const { return value_; }
  void set_value(float v);
  float alpha() const;
  void set_alpha(float a);
  // Shows the value on the widgets.
  virtual void ForceUpdate();

  static UIProgressBar* current;

  void Start() override;
  // Moves a running trail on, before the bar is drawn.
  void Update() override;

 protected:
  // Sizes one widget to a fill the way the foreground is drawn; `full` is its size at fill 1.
  void DrawFill(UIWidget& widget, float fill, engine::Vector2& full, bool& sized);
  // The value at a screen point (along the fill direction over the background).
  float ValueAt(engine::Vector2 screenPos) const;
  // Takes the value under the current touch (a press or drag on the bar).
  void FollowTouch();
  float value_ = 1;
  engine::Vector2 fullSize_{0, 0};
  bool sized_ = false;
  engine::Vector2 gradualFullSize_{0, 0};
  bool gradualSized_ = false;
};

// A bar whose value follows a press and drag on it.
class UISlider : public UIProgressBar {
  MM_OBJECT(UISlider, UIProgressBar)
 public:
  UISlider() = default;
  // The gradual widget's object in layouts that name it by its transform; taken into mGG.
  engine::Ref<engine::Transform> gradualground;
  void Awake() override;
  void OnPress(bool pressed);
  void OnDrag(engine::Vector2 delta);
};

// A bar that shows and drives a scroll view's position; barSize is the visible fraction. A press
// or drag on it puts the thumb under the finger, and the view it belongs to follows the value.
class UIScrollBar : public UIProgressBar {
  MM_OBJECT(UIScrollBar, UIProgressBar)
 public:
  UIScrollBar() = default;
  float barSize() const { return barSize_; }
  void set_barSize(float s);
  void OnPress(bool pressed);
  void OnDrag(engine::Vector2 delta);

 private:
  float barSize_ = 1;
};

}  // namespace toolkit
