#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Delegate.h"
#include "engine/core/Ref.h"

namespace toolkit {
class UILabel;
class UISprite;
class UITexture;
}  // namespace toolkit

// A countdown on real time (it runs on while the game is paused) that fills or empties the fill
// amount of the sprite or texture widget on its object and shows the time left on a label: whole
// seconds (show type 1), or the largest unit of days, hours, minutes or seconds.
class TexFiller : public engine::Behaviour {
  MM_OBJECT(TexFiller, engine::Behaviour)
 public:
  enum class TimeChangeType { SubTime = 1, AddTime = 2 };
  using OnTimerFinish = engine::Delegate<void(TexFiller*)>;

  TexFiller() = default;

  engine::Ref<toolkit::UISprite> mSpriteCom;
  engine::Ref<toolkit::UITexture> mTexCom;
  engine::Ref<toolkit::UILabel> mTimeLabel;
  float mTotalTime = 0;
  float mTargetTime = 0;  // real time since start-up at which the countdown ends
  TimeChangeType mChangeType = TimeChangeType::AddTime;
  OnTimerFinish mFinishCB;
  int timeShowType = 1;

  // `timer` seconds of `timeOriginal` are already gone.
  void SetValue(float timer, float timeOriginal, OnTimerFinish cb);
  void SetValueAndType(float timer, float timeOriginal, OnTimerFinish cb, TimeChangeType changeType);
  void SetTimeLable(toolkit::UILabel* label);
  float GetOriginalTime() const { return mTotalTime; }
  void SetTimeShowType(int type) { timeShowType = type; }

  // The label's text for `remain` seconds left.
  std::string TimeText(float remain) const;

  void Start() override;
  void LateUpdate() override;

 private:
  void ShowFill(float remain);
  void ShowLabel(float remain);
  void Finish();
};

void ReflectTexFiller();
