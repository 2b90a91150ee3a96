/*
 * Awake turns each target and change time into a steady rate, and Update adds that rate to the
 * tween's duration until it is close to the target. Rotation can also be given a new target at run
 * time through ResetTrDur, and it alone reports its arrival.
 */
#include "widgets/tween/TweenDurationChanger.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"

namespace {

// Durations are not snapped to the target: one growing from 1 to 2 may stop at 1.9.
constexpr float kCloseEnough = 0.1f;

// Moves one tween's duration toward its target; true once it lies within reach.
bool StepDuration(toolkit::UITween* tween, float target, float changeTime, float rate, float dt) {
  if (!tween || changeTime <= 0 || rate == 0) return false;
  if (std::fabs(tween->duration - target) > kCloseEnough) tween->duration += rate * dt;
  return std::fabs(tween->duration - target) <= kCloseEnough;
}

}  // namespace

void TweenDurationChanger::Awake() {
  mTs = gameObject()->GetComponent<toolkit::TweenScale>();
  mTp = gameObject()->GetComponent<toolkit::TweenPosition>();
  mTr = gameObject()->GetComponent<toolkit::TweenRotation>();
  // The rate comes from the duration at this moment: from 1 to 3 over 4 seconds gives 0.5 per
  // second.
  if (scaleChangeTime > 0 && mTs) {
    deltaTs = (targetScaleDuration - mTs->duration) / scaleChangeTime;
    mTsSame = false;
  }
  if (posChangeTime > 0 && mTp) {
    deltaTp = (targetPosDuration - mTp->duration) / posChangeTime;
    mTpSame = false;
  }
  if (rotChangeTime > 0 && mTr) {
    deltaTr = (targetRotDuration - mTr->duration) / rotChangeTime;
    mTrSame = false;
  }
}

void TweenDurationChanger::ResetTrDur(float targetDur, float changeTime, OnTREnd trEnd) {
  if (!mTr) mTr = gameObject()->GetComponent<toolkit::TweenRotation>();
  toolkit::TweenRotation* rotation = mTr.get();
  if (!rotation) return;
  targetRotDuration = targetDur;
  rotChangeTime = changeTime;
  // Measured from the current duration, so a new target in mid-change continues without a jump.
  deltaTr = changeTime > 0 ? (targetDur - rotation->duration) / changeTime : 0;
  mTrSame = false;
  mTREndCb = std::move(trEnd);
}

void TweenDurationChanger::OnTrDurSame() {
  if (mTrSame) return;
  // Set before the call, so a callback that leads back here does not report twice.
  mTrSame = true;
  if (mTREndCb) mTREndCb(gameObject());
}

void TweenDurationChanger::Update() {
  const float dt = engine::Time::deltaTime();
  StepDuration(mTs.get(), targetScaleDuration, scaleChangeTime, deltaTs, dt);
  StepDuration(mTp.get(), targetPosDuration, posChangeTime, deltaTp, dt);
  // The step stays true on later frames while the duration is in reach; mTrSame limits that to one
  // report.
  if (StepDuration(mTr.get(), targetRotDuration, rotChangeTime, deltaTr, dt)) OnTrDurSame();
}

void ReflectTweenDurationChanger() {
  using T = TweenDurationChanger;
  engine::Reflect<T>()
      .Field("targetScaleDuration", &T::targetScaleDuration)
      .Field("targetPosDuration", &T::targetPosDuration)
      .Field("targetRotDuration", &T::targetRotDuration)
      .Field("scaleChangeTime", &T::scaleChangeTime)
      .Field("posChangeTime", &T::posChangeTime)
      .Field("rotChangeTime", &T::rotChangeTime)
      .Method("ResetTrDur", &T::ResetTrDur)
      .Method("OnTrDurSame", &T::OnTrDurSame);
}
