#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Mathf.h"
#include "toolkit/UICallbackList.h"

namespace toolkit {

// The base of the toolkit's tweens: a factor from 0 to 1 over `duration`, eased, and sampled
// into the tweened value each frame while enabled. A Once tween calls onFinished at the end and
// disables itself; Loop starts over; PingPong turns around at each end.
class UITween : public engine::Behaviour {
  MM_OBJECT(UITween, engine::Behaviour)
 public:
  enum class Style { Once = 0, Loop = 1, PingPong = 2 };
  enum class Method { Linear = 0, EaseIn = 1, EaseOut = 2, EaseInOut = 3, BounceIn = 4, BounceOut = 5 };
  enum class Direction { Reverse = -1, Toggle = 0, Forward = 1 };

  float duration = 1;
  float delay = 0;
  Style style = Style::Once;
  Method method = Method::Linear;
  engine::AnimationCurve animationCurve;  // no keys: the eased factor as it is
  bool ignoreTimeScale = true;
  int tweenGroup = 0;
  UICallbackList onFinished;

  float tweenFactor() const { return factor_; }
  void set_tweenFactor(float f);
  float amountPerDelta() const {
    if (duration > 0 && duration == durationOfReciprocal_)  // the per-frame case, kept inline
      return amountPerDelta_ < 0 ? -reciprocalDuration_ : reciprocalDuration_;
    return AmountPerDeltaSlow();
  }
  Direction direction() const { return amountPerDelta() < 0 ? Direction::Reverse : Direction::Forward; }

  void Play(bool forward = true);
  void PlayForward() { Play(true); }
  void PlayReverse() { Play(false); }
  void Toggle();
  // Back to the start of the current direction, sampled there.
  void ResetToBeginning();
  // The eased factor written into the value.
  void Sample(float factor, bool isFinished);
  static float Ease(Method method, float factor);

  // The tween of type T on the object (added when missing), playing forward from 0.
  template <class T>
  static T* Begin(engine::GameObject* go, float duration);

  // The tween whose onFinished is running.
  static UITween* current;

  void Start() override;
  void Update() override;

 protected:
  UITween() = default;
  virtual void OnUpdate(float factor, bool isFinished) = 0;
  void BeginInternal(float duration);
  // The factor clamped, eased and run through the curve: what Sample hands to OnUpdate.
  float Eased(float factor) const {
    if (method == Method::Linear && animationCurve.length() == 0)  // most tweens: the factor as it is
      return engine::Mathf::Clamp01(factor);
    return EasedSlow(factor);
  }
  // The object's transform, which stays its own for the tween's whole life: looked up once.
  engine::Transform* tweenedTransform() const {
    if (!transform_) transform_ = transform();
    return transform_;
  }

 private:
  float AmountPerDeltaSlow() const;
  float EasedSlow(float factor) const;

  float factor_ = 0;
  float amountPerDelta_ = 1000;  // only its sign counts: the amount comes from `duration`
  // 1 / duration, for the duration it was taken of (scripts may change `duration` at any time).
  mutable float durationOfReciprocal_ = 1;
  mutable float reciprocalDuration_ = 1;
  bool started_ = false;
  double startTime_ = 0;
  mutable engine::Transform* transform_ = nullptr;
};

template <class T>
T* UITween::Begin(engine::GameObject* go, float duration) {
  if (!go) return nullptr;
  T* t = go->GetComponent<T>();
  if (!t) t = go->AddComponent<T>();
  t->BeginInternal(duration);
  return t;
}

}  // namespace toolkit
