/*
 * Animates one property of an object, such as its alpha, position or width, between two stored
 * ends. Begin obtains the tween component from UITween, reads the property's present value into
 * from and stores the target in to; OnUpdate then turns a progress factor into a blended value and
 * writes it. A duration of zero or less samples the end at once. The linear blends do not clamp
 * the factor, so one outside 0..1 carries the property past its ends.
 */
#include "toolkit/Tweens.h"

#include <cmath>

#include "engine/math/Mathf.h"
#include "toolkit/UIRect.h"
#include "toolkit/UIWidget.h"
#include "engine/core/Reflect.h"
#include "toolkit/ToolkitTypes.h"

namespace toolkit {

using engine::Vector3;

// Without a UIRect the alpha reads as 1 and writes are dropped, so the tween can run on such an
// object with no effect.
float TweenAlpha::value() const {
  auto* r = gameObject()->GetComponent<UIRect>();
  return r ? r->alpha() : 1.0f;
}

void TweenAlpha::set_value(float v) {
  if (auto* r = gameObject()->GetComponent<UIRect>()) r->set_alpha(v);
}

// Unclamped: from 0.2 to 1 with a factor of 1.1 passes 1.08 to the rect.
void TweenAlpha::OnUpdate(float f, bool) { set_value(engine::Mathf::LerpUnclamped(from, to, f)); }

TweenAlpha* TweenAlpha::Begin(engine::GameObject* go, float duration, float alpha) {
  TweenAlpha* t = UITween::Begin<TweenAlpha>(go, duration);
  if (!t) return nullptr;
  // Starting from the live value avoids a jump when an earlier fade is cut short: a rect at 0.4
  // fades on from 0.4.
  t->from = t->value();
  t->to = alpha;
  // Both ends have to be stored before this, since the sample is blended from them.
  if (duration <= 0) t->Sample(1, true);
  return t;
}

// Weights both ends by the factor: from 1 to 2, a factor of 0.25 gives 1.25 and 1.1 gives 2.1.
void TweenScale::OnUpdate(float f, bool) { set_value(from * (1 - f) + to * f); }

TweenScale* TweenScale::Begin(engine::GameObject* go, float duration, Vector3 scale) {
  TweenScale* t = UITween::Begin<TweenScale>(go, duration);
  if (!t) return nullptr;
  t->from = t->value();
  t->to = scale;
  if (duration <= 0) t->Sample(1, true);
  return t;
}

// Reading and writing follow the same flag, so from and to must be given in the space that
// worldSpace selects.
Vector3 TweenPosition::value() const {
  return worldSpace ? tweenedTransform()->position() : tweenedTransform()->localPosition();
}

void TweenPosition::set_value(const Vector3& v) {
  if (worldSpace) tweenedTransform()->set_position(v);
  else tweenedTransform()->set_localPosition(v);
}

void TweenPosition::OnUpdate(float f, bool) { set_value(from * (1 - f) + to * f); }

TweenPosition* TweenPosition::Begin(engine::GameObject* go, float duration, Vector3 pos, bool worldSpace) {
  TweenPosition* t = UITween::Begin<TweenPosition>(go, duration);
  if (!t) return nullptr;
  // Has to precede the read below, because value() chooses world or local position by this flag;
  // otherwise from could be in a different space than pos.
  t->worldSpace = worldSpace;
  t->from = t->value();
  t->to = pos;
  if (duration <= 0) t->Sample(1, true);
  return t;
}

// The ends are Euler angles, but the blend runs on quaternions, so the angles in between are not a
// per-axis blend. Ends a full turn apart, such as 0 and 360, name the same orientation.
void TweenRotation::OnUpdate(float f, bool) {
  set_value(engine::Quaternion::Slerp(engine::Quaternion::Euler(from), engine::Quaternion::Euler(to), f));
}

TweenRotation* TweenRotation::Begin(engine::GameObject* go, float duration, engine::Quaternion rot) {
  TweenRotation* t = UITween::Begin<TweenRotation>(go, duration);
  if (!t) return nullptr;
  // Both rotations are turned into angles to match the fields; OnUpdate converts them back at each
  // step.
  t->from = t->value().eulerAngles();
  t->to = rot.eulerAngles();
  if (duration <= 0) t->Sample(1, true);
  return t;
}

// Needs a UIWidget, where the alpha tween accepts a UIRect. Without one the colour reads as white
// and writes are dropped.
engine::Color TweenColor::value() const {
  auto* w = gameObject()->GetComponent<UIWidget>();
  return w ? w->color() : engine::Color::white();
}

void TweenColor::set_value(const engine::Color& c) {
  if (auto* w = gameObject()->GetComponent<UIWidget>()) w->set_color(c);
}

void TweenColor::OnUpdate(float f, bool) { set_value(engine::Color::LerpUnclamped(from, to, f)); }

TweenColor* TweenColor::Begin(engine::GameObject* go, float duration, engine::Color color) {
  TweenColor* t = UITween::Begin<TweenColor>(go, duration);
  if (!t) return nullptr;
  t->from = t->value();
  t->to = color;
  if (duration <= 0) t->Sample(1, true);
  return t;
}

// Blended in floating point, then rounded to whole units with halves going away from zero: from
// 100 to 105 at 0.5 is 102.5, which becomes 103. A plain cast would cut it to 102.
void TweenWidth::OnUpdate(float f, bool) {
  if (auto* w = gameObject()->GetComponent<UIWidget>())
    w->set_width(static_cast<int>(std::lround(static_cast<float>(from) * (1 - f) + static_cast<float>(to) * f)));
}

// Takes the widget itself, so the starting width comes straight from it, and a null widget yields
// null.
TweenWidth* TweenWidth::Begin(UIWidget* widget, float duration, int width) {
  if (!widget) return nullptr;
  TweenWidth* t = UITween::Begin<TweenWidth>(widget->gameObject(), duration);
  t->from = widget->width();
  t->to = width;
  if (duration <= 0) t->Sample(1, true);
  return t;
}

// Same rounding as the width: from 50 to 41 at 0.5 is 45.5, which becomes 46.
void TweenHeight::OnUpdate(float f, bool) {
  if (auto* w = gameObject()->GetComponent<UIWidget>())
    w->set_height(static_cast<int>(std::lround(static_cast<float>(from) * (1 - f) + static_cast<float>(to) * f)));
}

TweenHeight* TweenHeight::Begin(UIWidget* widget, float duration, int height) {
  if (!widget) return nullptr;
  TweenHeight* t = UITween::Begin<TweenHeight>(widget->gameObject(), duration);
  t->from = widget->height();
  t->to = height;
  if (duration <= 0) t->Sample(1, true);
  return t;
}

// The members templates, messages and scripts reach.
void ReflectTweenAlpha() {
  using engine::Reflect;
  Reflect<TweenAlpha>()
      .Field("from", &TweenAlpha::from)
      .Field("to", &TweenAlpha::to)
      .Prop("value", &TweenAlpha::value, &TweenAlpha::set_value)
      .Static("Begin", [](engine::GameObject* go, float d, float a) { return TweenAlpha::Begin(go, d, a); });
}

// The members templates, messages and scripts reach.
void ReflectTweenScale() {
  using engine::Reflect;
  Reflect<TweenScale>()
      .Field("from", &TweenScale::from)
      .Field("to", &TweenScale::to)
      .Static("Begin", [](engine::GameObject* go, float d, engine::Vector3 s) { return TweenScale::Begin(go, d, s); });
}

// The members templates, messages and scripts reach.
void ReflectTweenPosition() {
  using engine::Reflect;
  // Begin is called without a worldSpace argument, so its declared default applies. Changing the
  // field afterwards does not read from again.
  Reflect<TweenPosition>()
      .Field("from", &TweenPosition::from)
      .Field("to", &TweenPosition::to)
      .Field("worldSpace", &TweenPosition::worldSpace)
      .Static("Begin", [](engine::GameObject* go, float d, engine::Vector3 p) { return TweenPosition::Begin(go, d, p); });
}

// The members templates, messages and scripts reach.
void ReflectTweenRotation() {
  using engine::Reflect;
  Reflect<TweenRotation>()
      .Field("from", &TweenRotation::from)
      .Field("to", &TweenRotation::to)
      .Static("Begin",
              [](engine::GameObject* go, float d, engine::Quaternion q) { return TweenRotation::Begin(go, d, q); });
}

// The members templates, messages and scripts reach.
void ReflectTweenColor() {
  using engine::Reflect;
  Reflect<TweenColor>()
      .Field("from", &TweenColor::from)
      .Field("to", &TweenColor::to)
      .Static("Begin", [](engine::GameObject* go, float d, engine::Color c) { return TweenColor::Begin(go, d, c); });
}

// The members templates, messages and scripts reach.
void ReflectTweenWidth() {
  using engine::Reflect;
  // Registered without Begin: the C++ one takes a widget, not a game object as in the
  // registrations above. The height tween does the same.
  Reflect<TweenWidth>().Field("from", &TweenWidth::from).Field("to", &TweenWidth::to);
}

// The members templates, messages and scripts reach.
void ReflectTweenHeight() {
  using engine::Reflect;
  Reflect<TweenHeight>().Field("from", &TweenHeight::from).Field("to", &TweenHeight::to);
}

}  // namespace toolkit
