#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Delegate.h"
#include "engine/core/Ref.h"
#include "toolkit/Tweens.h"

namespace engine {
class GameObject;
}

// Changes the durations of the scale, position and rotation tweens on its object toward
// targets at steady rates, and reports once when the rotation tween's duration is reached.
class TweenDurationChanger : public engine::Behaviour {
  MM_OBJECT(TweenDurationChanger, engine::Behaviour)
 public:
  using OnTSEnd = engine::Delegate<void(engine::GameObject*)>;
  using OnTPEnd = engine::Delegate<void(engine::GameObject*)>;
  using OnTREnd = engine::Delegate<void(engine::GameObject*)>;

  TweenDurationChanger() = default;

  // Target durations and the seconds to reach them in; a change time of 0 or less leaves that
  // tween alone.
  float targetScaleDuration = 0;
  float targetPosDuration = 0;
  float targetRotDuration = 0;
  float scaleChangeTime = 0;
  float posChangeTime = 0;
  float rotChangeTime = 0;
  engine::Ref<toolkit::TweenScale> mTs;
  engine::Ref<toolkit::TweenPosition> mTp;
  engine::Ref<toolkit::TweenRotation> mTr;
  // Seconds of duration per second.
  float deltaTs = 0;
  float deltaTp = 0;
  float deltaTr = 0;
  OnTSEnd mTSEndCb;
  OnTPEnd mTPEndCb;
  OnTREnd mTREndCb;
  bool mTsSame = false;
  bool mTpSame = false;
  bool mTrSame = false;

  // Heads the rotation tween's duration for `targetDur` over `changeTime`, reporting to `trEnd`
  // once it is reached; nothing without a rotation tween.
  void ResetTrDur(float targetDur, float changeTime, OnTREnd trEnd);
  // Reports the rotation target once.
  void OnTrDurSame();

  void Awake() override;
  void Update() override;
};

void ReflectTweenDurationChanger();
