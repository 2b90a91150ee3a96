/*
 * Holds a bar's value, draws it on the widgets and turns touches into values. Presses, drags and
 * property writes meet in set_value, which limits and snaps the value, prepares the trail, redraws
 * through ForceUpdate and then runs the onChange callbacks. Update moves the trail afterwards and
 * redraws without callbacks. The slider and scroll bar feed touches in through FollowTouch, which
 * depends on the static event camera and touch of the event being handled.
 */
#include "toolkit/UIProgressBar.h"

#include <cmath>
#include <exception>

#include "engine/camera/Camera.h"
#include "engine/core/Time.h"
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
  // Five steps make four intervals, so 0.6 becomes round(2.4) / 4 = 0.5. The test for more than
  // one step also keeps the divisor from being zero.
  if (numberOfSteps > 1) {
    const float steps = static_cast<float>(numberOfSteps - 1);
    v = std::round(v * steps) / steps;
  }
  // Compared after snapping, so a drag that stays within one step neither redraws nor notifies,
  // and a callback that sets the same value again does not recurse.
  if (v == value_) return;
  if (mGG.get()) {
    // A zero time closes the trail at once rather than dividing by it.
    mGradualSpeed = mGradualTime > 0 ? std::fabs(value_ - v) / mGradualTime : 0;
    // A fall from 0.8 to 0.3 with a time of 0.5 gives a speed of 1 per second and starts the trail
    // at 0.8. A further fall while a trail runs restarts it at the value just left. On a rise both
    // fills become equal, which leaves Update nothing to do.
    const bool falls = v < value_ && mGradualTime > 0;
    mGGValue = falls ? value_ : v;
    gradualType = falls ? GradualType::Sub : GradualType::Add;
  }
  value_ = v;
  ForceUpdate();
  // Callbacks read the static current to learn which bar changed. The earlier one is put back
  // afterwards because a callback may set another bar's value and so nest this call; catching and
  // reporting a handler's exception lets that restore still happen.
  UIProgressBar* previous = current;
  current = this;
  try {
    onChange.Execute();
  } catch (const std::exception& e) {
    ToolkitPorts::HandlerErrors().Report(std::string("UIProgressBar.onChange: ") + e.what());
  }
  current = previous;
}

void UIProgressBar::Update() {
  // The exact comparison works as the end test because the max and min below land on the target
  // itself instead of stepping past it.
  if (!mGG.get() || value_ == mGGValue) return;
  const float step = mGradualSpeed * engine::Time::deltaTime();
  if (gradualType == GradualType::Sub) {
    mGGValue = std::max(mGGValue - step, value_);
  } else {
    // A script that raised mGGValue above the value gets a rising fill (no change notification).
    value_ = std::min(value_ + step, mGGValue);
  }
  ForceUpdate();
}

float UIProgressBar::alpha() const {
  // The foreground speaks for both widgets, as set_alpha gives them the same value; a bar with
  // neither counts as opaque.
  if (UIWidget* f = foregroundWidget.get()) return f->alpha();
  if (UIWidget* b = backgroundWidget.get()) return b->alpha();
  return 1;
}

void UIProgressBar::set_alpha(float a) {
  if (UIWidget* f = foregroundWidget.get()) f->set_alpha(a);
  if (UIWidget* b = backgroundWidget.get()) b->set_alpha(a);
}

void UIProgressBar::Start() { ForceUpdate(); }

void UIProgressBar::DrawFill(UIWidget& widget, float fill, engine::Vector2& full, bool& sized) {
  // The full size is measured on the first draw only, since later draws overwrite the width or
  // height with the reduced one and measuring again would shrink the bar further each time. The
  // widget must therefore have its full size by then, and a later resize from outside does not
  // change the size used for fill 1.
  if (!sized) {
    full = widget.localSize();
    sized = true;
  }
  const bool horizontal = fillDirection == FillDirection::LeftToRight || fillDirection == FillDirection::RightToLeft;
  auto* sprite = dynamic_cast<UIBasicSprite*>(&widget);
  // A filled sprite keeps its size and shows only part of itself; other widgets are resized. With
  // a full width of 200, a fill of 0.25 sets the width to 50.
  if (sprite && sprite->type() == UIBasicSprite::Type::Filled) {
    sprite->set_fillDirection(horizontal ? UIBasicSprite::FillDirection::Horizontal : UIBasicSprite::FillDirection::Vertical);
    sprite->set_invert(fillDirection == FillDirection::RightToLeft || fillDirection == FillDirection::TopToBottom);
    sprite->set_fillAmount(fill);
  } else if (horizontal) {
    widget.set_width(static_cast<int>(std::lround(full.x * fill)));
  } else {
    widget.set_height(static_cast<int>(std::lround(full.y * fill)));
  }
}

void UIProgressBar::ForceUpdate() {
  // The trail first: it lies behind the foreground, is drawn even at 0 and keeps its own alpha.
  if (UIWidget* gg = mGG.get()) {
    DrawFill(*gg, mGGValue, gradualFullSize_, gradualSized_);
    if (!gg->enabled()) gg->set_enabled(true);
  }
  UIWidget* fg = foregroundWidget.get();
  if (fg) DrawFill(*fg, value_, fullSize_, sized_);
  if (engine::Transform* t = thumb.get()) {
    // The background is preferred as the thumb's track because the foreground may just have been
    // resized to the fill by DrawFill.
    UIWidget* area = backgroundWidget.get() ? backgroundWidget.get() : fg;
    if (area) {
      auto c = area->worldCorners();
      float f = value_;
      if (fillDirection == FillDirection::RightToLeft || fillDirection == FillDirection::TopToBottom) f = 1 - f;
      engine::Vector3 a, b;
      // Corners run bottom-left, top-left, top-right, bottom-right, so a and b are the midpoints
      // of the left and right sides, or of the bottom and top ones. The reversed directions flip f
      // instead: a value of 0.2 from right to left puts the thumb 0.8 of the way from the left.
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
  // A touch that cannot be mapped falls back to the present value.
  if (!area || !cam || !cam->cachedCamera()) return value_;
  engine::Ray ray = cam->cachedCamera()->ScreenPointToRay(engine::Vector3(screenPos.x, screenPos.y, 0));
  // Where the ray meets the widget's plane, in its space.
  const engine::Transform* t = area->transform();
  engine::Vector3 o = t->InverseTransformPoint(ray.origin);
  // Transforming a second point on the ray and subtracting gives the direction in the widget's
  // space with its rotation and scale included.
  engine::Vector3 d = t->InverseTransformPoint(ray.origin + ray.direction) - o;
  // The widget's plane is z = 0 in its own space. A ray parallel to it never meets it and would
  // divide by zero; otherwise an origin at z = -10 with d.z = 2 meets it after 5 directions.
  if (std::fabs(d.z) < 1e-12f) return value_;
  engine::Vector3 p = o + d * (-o.z / d.z);
  // Used as left, bottom, right, top in x, y, z, w. With sides at -100 and 100, a hit at x = 50
  // gives 0.75 from left to right and 0.25 from right to left.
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

void UISlider::Awake() {
  // A gradual widget set directly in mGG wins over the one named by transform.
  if (!mGG.get())
    if (engine::Transform* t = gradualground.get()) mGG = t->gameObject()->GetComponent<UIWidget>();
}

void UISlider::OnPress(bool pressed) {
  // A release is ignored, so the value stays where the last press or drag put it.
  if (pressed) FollowTouch();
}

// The drag's delta is not used: the value comes from the touch's absolute position, so rounding
// and snapping do not add up over a long drag.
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
  // The value is exposed as a property so that script writes are limited, snapped and announced.
  // mGGValue is a bare field, and on a bar with a gradual widget Update picks up a write to it.
  Reflect<UIProgressBar>()
      .Field("foregroundWidget", &UIProgressBar::foregroundWidget)
      .Field("backgroundWidget", &UIProgressBar::backgroundWidget)
      .Field("thumb", &UIProgressBar::thumb)
      .Field("fillDirection", &UIProgressBar::fillDirection)
      .Field("numberOfSteps", &UIProgressBar::numberOfSteps)
      .Field("mGG", &UIProgressBar::mGG)
      .Field("mGradualSpeed", &UIProgressBar::mGradualSpeed)
      .Field("mGradualTime", &UIProgressBar::mGradualTime)
      .Field("mGGValue", &UIProgressBar::mGGValue)
      .Field("gradualType", &UIProgressBar::gradualType)
      .Enum<UIProgressBar::GradualType>("GradualType", {{"Add", UIProgressBar::GradualType::Add},
                                                        {"Sub", UIProgressBar::GradualType::Sub}})
      .Prop("value", &UIProgressBar::value, &UIProgressBar::set_value)
      .Prop("alpha", &UIProgressBar::alpha, &UIProgressBar::set_alpha)
      .StaticProp("current", [] { return UIProgressBar::current; })
      .Method("ForceUpdate", &UIProgressBar::ForceUpdate)
      .Method("AddOnChange", [](UIProgressBar& p, engine::Delegate<void()> d) { p.onChange.Add(std::move(d)); });
}

// The members templates, messages and scripts reach.
void ReflectUISlider() {
  using engine::Reflect;
  Reflect<UISlider>()
      .Field("gradualground", &UISlider::gradualground)
      .Method("OnPress", &UISlider::OnPress)
      .Method("OnDrag", &UISlider::OnDrag);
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
