/*
 * Drives a factor between 0 and 1 by elapsed time and hands its eased form to OnUpdate, where a
 * derived tween writes its value. The direction lives in the sign of amountPerDelta_, while the
 * speed is derived from `duration` each time. Play, Toggle and BeginInternal set the direction and
 * enable the component; Update then waits out the delay, advances the factor and handles the end
 * according to the style.
 */
#include "toolkit/UITween.h"

#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "toolkit/ToolkitPorts.h"
#include "engine/core/Reflect.h"
#include "toolkit/ToolkitTypes.h"

namespace toolkit {

UITween* UITween::current = nullptr;

namespace {
constexpr float kPi = 3.14159265f;

// Four parabolas: the curve first reaches about 1 near 0.36, then dips to 0.75, 0.9375 and
// 0.984375 before it ends at 1. An input of 0.5 gives about 0.766.
float BounceLogic(float val) {
  if (val < 0.363636f) return 7.5685f * val * val;
  if (val < 0.727272f) {
    val -= 0.545454f;
    return 7.5625f * val * val + 0.75f;
  }
  if (val < 0.909090f) {
    val -= 0.818181f;
    return 7.5625f * val * val + 0.9375f;
  }
  val -= 0.9545454f;
  return 7.5625f * val * val + 0.984375f;
}
}  // namespace

float UITween::AmountPerDeltaSlow() const {
  // With no usable duration the factor moves 1000 per second, so any frame longer than 1 ms
  // crosses the whole range.
  if (duration <= 0) return amountPerDelta_ < 0 ? -1000.0f : 1000.0f;
  if (duration != durationOfReciprocal_) {
    durationOfReciprocal_ = duration;
    reciprocalDuration_ = 1.0f / duration;
  }
  return amountPerDelta_ < 0 ? -reciprocalDuration_ : reciprocalDuration_;
}

// The tweened value follows only at the next Update or Sample.
void UITween::set_tweenFactor(float f) { factor_ = engine::Mathf::Clamp01(f); }

float UITween::Ease(Method method, float val) {
  switch (method) {
    case Method::Linear: return val;
    case Method::EaseIn: return 1.0f - std::sin(0.5f * kPi * (1.0f - val));
    case Method::EaseOut: return std::sin(0.5f * kPi * val);
    // Slow at both ends: 0.25 gives about 0.09, 0.5 stays 0.5.
    case Method::EaseInOut: return val - std::sin(val * 2 * kPi) / (2 * kPi);
    case Method::BounceIn: return BounceLogic(val);
    // BounceIn mirrored in both axes: 0.5 gives about 0.234.
    case Method::BounceOut: return 1.0f - BounceLogic(1.0f - val);
  }
  return val;
}

float UITween::EasedSlow(float factor) const {
  const float val = Ease(method, engine::Mathf::Clamp01(factor));
  // The curve is evaluated at the eased value, so method and curve combine.
  return animationCurve.length() > 0 ? animationCurve.Evaluate(val) : val;
}

void UITween::Sample(float factor, bool isFinished) { OnUpdate(Eased(factor), isFinished); }

// Continues from the current factor, so a tween can turn around midway; a delay already served is
// not repeated.
void UITween::Play(bool forward) {
  float a = std::fabs(amountPerDelta());
  amountPerDelta_ = forward ? a : -a;
  set_enabled(true);
}

void UITween::Toggle() {
  // Anywhere above 0 the direction flips; at 0 the tween can only go forward.
  if (factor_ > 0) amountPerDelta_ = -amountPerDelta();
  else amountPerDelta_ = std::fabs(amountPerDelta());
  set_enabled(true);
}

void UITween::ResetToBeginning() {
  // Makes the next Update count the delay afresh. The component is not enabled here.
  started_ = false;
  factor_ = amountPerDelta() < 0 ? 1.0f : 0.0f;
  Sample(factor_, false);
}

void UITween::BeginInternal(float d) {
  duration = d;
  factor_ = 0;
  amountPerDelta_ = std::fabs(amountPerDelta());
  // Callers that want Loop or PingPong must set the style after Begin.
  style = Style::Once;
  started_ = false;
  if (d <= 0) {
    // Without a duration the end value is written at once, and onFinished is not run.
    Sample(1, true);
    set_enabled(false);
    return;
  }
  set_enabled(true);
}

void UITween::Start() {}

void UITween::Update() {
  float delta;
  double now;
  if (ignoreTimeScale) {  // the common case: the clocks read straight from the run's state
    const engine::TimeState& clock = engine::Engine::Require().time;
    delta = static_cast<float>(clock.unscaledDeltaTime);
    now = clock.realtimeSinceStartup;
  } else {
    delta = engine::Time::deltaTime();
    now = engine::Time::timeAsDouble();
  }
  if (!started_) {
    started_ = true;
    // The delay counts from the first Update, on the same clock that supplies `delta`.
    startTime_ = now + delay;
  }
  if (now < startTime_) return;
  // A duration of 0.5 s and a frame of 0.1 s advance the factor by 0.2.
  factor_ += amountPerDelta() * delta;
  if (style == Style::Loop) {
    // Carries the overshoot into the next round: 1.3 becomes 0.3.
    if (factor_ > 1) factor_ -= std::floor(factor_);
  } else if (style == Style::PingPong) {
    if (factor_ > 1) {
      // Reflects the overshoot at the end: 1.2 becomes 0.8, now moving down. Below 0, -0.2 becomes
      // 0.2, moving up.
      factor_ = 1 - (factor_ - std::floor(factor_));
      amountPerDelta_ = -amountPerDelta();
    } else if (factor_ < 0) {
      factor_ = -factor_;
      factor_ -= std::floor(factor_);
      amountPerDelta_ = -amountPerDelta();
    }
  }
  // The comparisons are strict: a factor of exactly 1 is drawn as a normal frame, and the tween
  // ends on the next one that moves it.
  if (style == Style::Once && (duration == 0 || factor_ > 1 || factor_ < 0)) {
    factor_ = engine::Mathf::Clamp01(factor_);
    Sample(factor_, true);
    // Disabled before the handlers run, so one that calls Play again leaves the tween enabled.
    set_enabled(false);
    // Handlers may finish other tweens, so the outer value is restored. After them no member is
    // touched.
    UITween* previous = current;
    current = this;
    try {
      onFinished.Execute();
    } catch (const std::exception& e) {
      ToolkitPorts::HandlerErrors().Report(std::string("UITween.onFinished: ") + e.what());
    }
    current = previous;
    return;
  }
  OnUpdate(Eased(factor_), false);
}

// The members templates, messages and scripts reach.
void ReflectUITween() {
  using engine::Reflect;
  using engine::Variant;
  Reflect<UITween>()
      .Field("duration", &UITween::duration)
      .Field("delay", &UITween::delay)
      .Field("style", &UITween::style)
      .Field("method", &UITween::method)
      .Field("ignoreTimeScale", &UITween::ignoreTimeScale)
      .Field("tweenGroup", &UITween::tweenGroup)
      .Prop("tweenFactor", &UITween::tweenFactor, &UITween::set_tweenFactor)
      .Prop("amountPerDelta", &UITween::amountPerDelta)
      .Method("Play", &UITween::Play, {Variant(true)})
      .Method("PlayForward", &UITween::PlayForward)
      .Method("PlayReverse", &UITween::PlayReverse)
      .Method("Toggle", &UITween::Toggle)
      .Method("ResetToBeginning", &UITween::ResetToBeginning)
      .Method("Sample", &UITween::Sample)
      .Method("AddOnFinished", [](UITween& t, engine::Delegate<void()> d) { t.onFinished.Add(std::move(d)); })
      .Method("SetOnFinished", [](UITween& t, engine::Delegate<void()> d) { t.onFinished.Set(std::move(d)); })
      .Method("RemoveOnFinished", [](UITween& t, engine::Delegate<void()> d) { t.onFinished.Remove(d); })
      .Enum<UITween::Style>("Style", {{"Once", UITween::Style::Once}, {"Loop", UITween::Style::Loop},
                                      {"PingPong", UITween::Style::PingPong}})
      .Enum<UITween::Method>("Method", {{"Linear", UITween::Method::Linear}, {"EaseIn", UITween::Method::EaseIn},
                                        {"EaseOut", UITween::Method::EaseOut}, {"EaseInOut", UITween::Method::EaseInOut},
                                        {"BounceIn", UITween::Method::BounceIn}, {"BounceOut", UITween::Method::BounceOut}});
}

}  // namespace toolkit
