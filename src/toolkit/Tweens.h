/*
 * Declares the tween components for widgets and transforms, one animated property to a class. Each
 * class keeps its two ends in from and to and overrides OnUpdate, which receives the progress
 * factor from the UITween side. The static Begin functions are the entry from code: they take the
 * target, a duration and the value to reach. Scale and rotation read and write the tweened
 * transform directly in this header, while the others leave that to their definitions.
 */
#pragma once

#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "toolkit/UITween.h"

namespace toolkit {

class UIRect;
// A forward declaration is enough because widgets appear here only as pointers.
class UIWidget;

// The alpha of the object's widget or panel.
class TweenAlpha : public UITween {
  MM_OBJECT(TweenAlpha, UITween)
 public:
  TweenAlpha() = default;
  // Both ends start at 1, so an unconfigured tween has no alpha change to make.
  float from = 1, to = 1;
  float value() const;
  void set_value(float v);
  static TweenAlpha* Begin(engine::GameObject* go, float duration, float alpha);

 protected:
  void OnUpdate(float factor, bool isFinished) override;
};

class TweenScale : public UITween {
  MM_OBJECT(TweenScale, UITween)
 public:
  TweenScale() = default;
  engine::Vector3 from{1, 1, 1}, to{1, 1, 1};
  // Local scale, so a scaled parent still multiplies what is shown on screen.
  engine::Vector3 value() const { return tweenedTransform()->localScale(); }
  void set_value(const engine::Vector3& v) { tweenedTransform()->set_localScale(v); }
  static TweenScale* Begin(engine::GameObject* go, float duration, engine::Vector3 scale);

 protected:
  void OnUpdate(float factor, bool isFinished) override;
};

class TweenPosition : public UITween {
  MM_OBJECT(TweenPosition, UITween)
 public:
  TweenPosition() = default;
  engine::Vector3 from{0, 0, 0}, to{0, 0, 0};
  bool worldSpace = false;
  engine::Vector3 value() const;
  void set_value(const engine::Vector3& v);
  static TweenPosition* Begin(engine::GameObject* go, float duration, engine::Vector3 pos, bool worldSpace = false);

 protected:
  void OnUpdate(float factor, bool isFinished) override;
};

// Euler angles from and to, turned by a quaternion slerp.
class TweenRotation : public UITween {
  MM_OBJECT(TweenRotation, UITween)
 public:
  TweenRotation() = default;
  // The ends are Euler angles, yet value(), set_value() and Begin() use quaternions. Copying the
  // current rotation into from or to therefore needs a conversion.
  engine::Vector3 from{0, 0, 0}, to{0, 0, 0};
  engine::Quaternion value() const { return tweenedTransform()->localRotation(); }
  void set_value(const engine::Quaternion& q) { tweenedTransform()->set_localRotation(q); }
  static TweenRotation* Begin(engine::GameObject* go, float duration, engine::Quaternion rot);

 protected:
  void OnUpdate(float factor, bool isFinished) override;
};

class TweenColor : public UITween {
  MM_OBJECT(TweenColor, UITween)
 public:
  TweenColor() = default;
  engine::Color from = engine::Color::white(), to = engine::Color::white();
  engine::Color value() const;
  void set_value(const engine::Color& c);
  static TweenColor* Begin(engine::GameObject* go, float duration, engine::Color color);

 protected:
  void OnUpdate(float factor, bool isFinished) override;
};

class TweenWidth : public UITween {
  MM_OBJECT(TweenWidth, UITween)
 public:
  TweenWidth() = default;
  // Whole numbers, unlike the float ends of the other tweens, so intermediate sizes can only land
  // on integers.
  int from = 100, to = 100;
  // Takes the widget itself rather than a game object, since a width belongs to a widget.
  static TweenWidth* Begin(UIWidget* widget, float duration, int width);

 protected:
  void OnUpdate(float factor, bool isFinished) override;
};

class TweenHeight : public UITween {
  MM_OBJECT(TweenHeight, UITween)
 public:
  TweenHeight() = default;
  int from = 100, to = 100;
  static TweenHeight* Begin(UIWidget* widget, float duration, int height);

 protected:
  void OnUpdate(float factor, bool isFinished) override;
};

}  // namespace toolkit
