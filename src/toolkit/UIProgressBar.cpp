#include "toolkit/UIProgressBar.h"

#include <cmath>
#include <exception>

#include "engine/camera/Camera.h"
#include "engine/math/Mathf.h"
#include "toolkit/ToolkitPorts.h"
#include "toolkit/UIBasicSprite.h"
#include "toolkit/UIEventCamera.h"
#include "toolkit/UIWidget.h"
#include "engine/core/Reflect.h"
#include "toolkit/ToolkitTypes.h"

namespace toolkit {

UIProgressBar* UIProgressBar::current = nullptr;

void UIProgressBar::set_value(float v) {
  v = engine::Mathf::Clamp01(v);
  if (numberOfSteps > 1) {
    const float steps = static_cast<float>(numberOfSteps - 1);
    v = std::round(v * steps) / steps;
  }
  if (v == value_) return;
  value_ = v;
  ForceUpdate();
  UIProgressBar* previous = current;
  current = this;
  try {
    onChange.Execute();
  } catch (const std::exception& e) {
    ToolkitPorts::HandlerErrors().Report(std::string("UIProgressBar.onChange: ") + e.what());
  }
  current = previous;
}

float UIProgressBar::alpha() const {
  if (UIWidget* f = foregroundWidget.get()) return f->alpha();
  if (UIWidget* b = backgroundWidget.get()) return b->alpha();
  return 1;
}

void UIProgressBar::set_alpha(float a) {
  if (UIWidget* f = foregroundWidget.get()) f->set_alpha(a);
  if (UIWidget* b = backgroundWidget.get()) b->set_alpha(a);
}

void UIProgressBar::Start() { ForceUpdate(); }

void UIProgressBar::ForceUpdate() {
  UIWidget* fg = foregroundWidget.get();
  if (fg) {
    if (!sized_) {
      fullSize_ = fg->localSize();
      sized_ = true;
    }
    const bool horizontal = fillDirection == FillDirection::LeftToRight || fillDirection == FillDirection::RightToLeft;
    auto* sprite = dynamic_cast<UIBasicSprite*>(fg);
    if (sprite && sprite->type() == UIBasicSprite::Type::Filled) {
      sprite->set_fillDirection(horizontal ? UIBasicSprite::FillDirection::Horizontal : UIBasicSprite::FillDirection::Vertical);
      sprite->set_invert(fillDirection == FillDirection::RightToLeft || fillDirection == FillDirection::TopToBottom);
      sprite->set_fillAmount(value_);
    } else if (horizontal) {
      fg->set_width(static_cast<int>(std::lround(fullSize_.x * value_)));
    } else {
      fg->set_height(static_cast<int>(std::lround(fullSize_.y * value_)));
    }
  }
  if (engine::Transform* t = thumb.get()) {
    UIWidget* area = backgroundWidget.get() ? backgroundWidget.get() : fg;
    if (area) {
      auto c = area->worldCorners();
      float f = value_;
      if (fillDirection == FillDirection::RightToLeft || fillDirection == FillDirection::TopToBottom) f = 1 - f;
      engine::Vector3 a, b;
      if (fillDirection == FillDirection::LeftToRight || fillDirection == FillDirection::RightToLeft) {
        a = (c[0] + c[1]) * 0.5f;
        b = (c[2] + c[3]) * 0.5f;
      } else {
        a = (c[0] + c[3]) * 0.5f;
        b = (c[1] + c[2]) * 0.5f;
      }
      t->set_position(a + (b - a) * f);
    }
  }
}

float UIProgressBar::ValueAt(engine::Vector2 screenPos) const {
  UIWidget* area = backgroundWidget.get() ? backgroundWidget.get() : foregroundWidget.get();
  UIEventCamera* cam = UIEventCamera::currentCamera;
  if (!area || !cam || !cam->cachedCamera()) return value_;
  engine::Ray ray = cam->cachedCamera()->ScreenPointToRay(engine::Vector3(screenPos.x, screenPos.y, 0));
  // Where the ray meets the widget's plane, in its space.
  const engine::Transform* t = area->transform();
  engine::Vector3 o = t->InverseTransformPoint(ray.origin);
  engine::Vector3 d = t->InverseTransformPoint(ray.origin + ray.direction) - o;
  if (std::fabs(d.z) < 1e-12f) return value_;
  engine::Vector3 p = o + d * (-o.z / d.z);
  engine::Vector4 dim = area->drawingDimensions();
  float v;
  switch (fillDirection) {
    case FillDirection::LeftToRight: v = (p.x - dim.x) / (dim.z - dim.x); break;
    case FillDirection::RightToLeft: v = (dim.z - p.x) / (dim.z - dim.x); break;
    case FillDirection::BottomToTop: v = (p.y - dim.y) / (dim.w - dim.y); break;
    default: v = (dim.w - p.y) / (dim.w - dim.y); break;
  }
  return engine::Mathf::Clamp01(v);
}

void UIProgressBar::FollowTouch() {
  if (UIEventCamera::currentTouch) set_value(ValueAt(UIEventCamera::currentTouch->pos));
}

void UISlider::OnPress(bool pressed) {
  if (pressed) FollowTouch();
}

void UISlider::OnDrag(engine::Vector2) { FollowTouch(); }

void UIScrollBar::OnPress(bool pressed) {
  if (pressed) FollowTouch();
}

void UIScrollBar::OnDrag(engine::Vector2) { FollowTouch(); }

void UIScrollBar::set_barSize(float s) {
  s = engine::Mathf::Clamp01(s);
  if (s == barSize_) return;
  barSize_ = s;
  ForceUpdate();
}

// The members templates, messages and scripts reach.
void ReflectUIProgressBar() {
  using engine::Reflect;
  Reflect<UIProgressBar>()
      .Field("foregroundWidget", &UIProgressBar::foregroundWidget)
      .Field("backgroundWidget", &UIProgressBar::backgroundWidget)
      .Field("thumb", &UIProgressBar::thumb)
      .Field("fillDirection", &UIProgressBar::fillDirection)
      .Field("numberOfSteps", &UIProgressBar::numberOfSteps)
      .Prop("value", &UIProgressBar::value, &UIProgressBar::set_value)
      .Prop("alpha", &UIProgressBar::alpha, &UIProgressBar::set_alpha)
      .StaticProp("current", [] { return UIProgressBar::current; })
      .Method("ForceUpdate", &UIProgressBar::ForceUpdate)
      .Method("AddOnChange", [](UIProgressBar& p, engine::Delegate<void()> d) { p.onChange.Add(std::move(d)); });
}

// The members templates, messages and scripts reach.
void ReflectUISlider() {
  using engine::Reflect;
  Reflect<UISlider>().Method("OnPress", &UISlider::OnPress).Method("OnDrag", &UISlider::OnDrag);
}

// The members templates, messages and scripts reach.
void ReflectUIScrollBar() {
  using engine::Reflect;
  Reflect<UIScrollBar>()
      .Prop("barSize", &UIScrollBar::barSize, &UIScrollBar::set_barSize)
      .Method("OnPress", &UIScrollBar::OnPress)
      .Method("OnDrag", &UIScrollBar::OnDrag);
}

}  // namespace toolkit
