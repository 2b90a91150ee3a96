#pragma once

#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace toolkit {
class UIScrollBar;
class UISlider;
class UISprite;
}  // namespace toolkit

// How a contest bar draws a value between -1 (the left camp full) and +1 (the right camp full).
class ResourceSlider {
 public:
  virtual ~ResourceSlider() = default;
  // Finds the bar's parts under its root object.
  virtual void InitObj(engine::GameObject* gameObject) = 0;
  virtual void SetValue(float value) = 0;
  virtual void SetCenterSpriteName(const std::string& spriteName) = 0;
  // Colours the two sides for the viewer's camp.
  virtual void SetMainCamp(bool mainCamp) = 0;
  // The neutral mark's width in pixels.
  virtual void SetCenterWidth(int width) = 0;
};

// Two scroll bars growing from the neutral mark in the middle, one per camp; only the leading
// camp's foreground shows, and the "fdf" effect shows while a side is full.
class LineResourceSlider : public ResourceSlider {
 public:
  void InitObj(engine::GameObject* root) override;
  void SetValue(float value) override;
  void SetCenterSpriteName(const std::string&) override {}
  void SetMainCamp(bool mainCamp) override;
  void SetCenterWidth(int width) override;

  engine::Ref<toolkit::UISprite> centerSprite;
  engine::Ref<toolkit::UIScrollBar> leftBar, rightBar;
  engine::Ref<toolkit::UISprite> leftBg, rightBg;
  engine::Ref<engine::GameObject> leftFg, rightFg;
  engine::Ref<engine::GameObject> fullEffObj;
  int showState = 0;  // 1 the right side showing, -1 the left one, 0 neither yet
};

// Turns a thumb along with a bar's value; the base does nothing.
class ThumbAction {
 public:
  virtual ~ThumbAction() = default;
  virtual void SetRoot(engine::GameObject*) {}
  virtual void SetValue(float) {}
  void SetThubm(engine::Transform* trans);

  engine::Ref<engine::Transform> thumbTrans;
};

// The circular bar's thumb: it turns with the value (a full turn for 1), faces the leading camp's
// side and shows the "mask" only near the top, within 45 degrees of it.
class ThumbRotationAction : public ThumbAction {
 public:
  void SetRoot(engine::GameObject* root) override;
  void SetValue(float value) override;

  engine::Ref<engine::GameObject> maskSprite;
  engine::Ref<toolkit::UISprite> thumSprite;
  bool bMaskShow = true;
  bool bFlip = false;
};

// One slider on the root filled round its circle: the fill runs one way for each camp, in that
// camp's colour, with a thumb at its end.
class circleProgressSlider : public ResourceSlider {
 public:
  void InitObj(engine::GameObject* root) override;
  void SetValue(float value) override;
  void SetCenterSpriteName(const std::string& spriteName) override;
  void SetMainCamp(bool mainCamp) override;
  void SetCenterWidth(int) override {}

  engine::Ref<toolkit::UISprite> centerSprite;
  engine::Ref<toolkit::UISlider> slider;
  engine::Ref<toolkit::UISprite> forgSprite;
  bool bInvert = true;  // the fill direction now set, that of positive values
  std::unique_ptr<ThumbAction> thumbAction;
  engine::Color leftColor{1, 1, 1, 1}, rightColor{1, 1, 1, 1};
};

// A two-camp contest bar on its panel object: from a given progress it moves at a given speed in
// steps of 0.2 s of game time until a side is full. Progress is in units of `fullProgress`, which
// is the value ±1 of the bar.
class ResourceProgressSlider : public engine::Behaviour {
  MM_OBJECT(ResourceProgressSlider, engine::Behaviour)
 public:
  ResourceProgressSlider() = default;

  static constexpr float kStepSeconds = 0.2f;

  float curProgress = 0;
  float escapeDeltaTime = 0;
  float speed = 0;  // progress units a second; 0 stands still
  float fullProgress = 0;
  std::unique_ptr<ResourceSlider> _slider;
  bool bInit = false;

  // A circular bar when `alone`, else the two-bar line.
  void InitObj(bool alone);
  void InitData(float full_progress, float hlod_process, bool bMainCamp);
  void SetCenterSpriteName(const std::string& name);
  // `speed` in progress units a millisecond.
  void DoAction(float curPorgress, float speed);
  void ResetSliderAnim(float speed, float curProgress);

  void Update() override;
  void OnDestroy() override;
};

void ReflectResourceProgressSlider();
