/*
 * Turns a start call into a fixed end time on the real-time clock and, in LateUpdate, redraws the
 * fill and the label from the distance to that time, so frame errors do not add up. SetValue arms
 * the countdown and enables the component; Finish disables it and reports. The fill goes to the
 * widgets Start finds, the text to the label handed to SetTimeLable, and a missing one is skipped.
 */
#include "widgets/progress/TexFiller.h"

#include <cmath>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/text/NumberFormat.h"
#include "toolkit/UILabel.h"
#include "toolkit/UISprite.h"
#include "toolkit/UITexture.h"
#include "ui/UITools.h"

namespace {

constexpr float kDay = 86400, kHour = 3600, kMinute = 60;

std::string Ceiling(float x) { return engine::FormatGeneral(std::ceil(x)); }

}  // namespace

void TexFiller::SetValue(float timer, float timeOriginal, OnTimerFinish cb) {
  mTotalTime = timeOriginal;
  // With 3 of 10 seconds gone the end lies 7 seconds ahead, while mTotalTime keeps the full 10 so
  // that the fill starts part-way.
  mTargetTime = engine::Time::realtimeSinceStartup() + timeOriginal - timer;
  mFinishCB = std::move(cb);
  set_enabled(true);
}

void TexFiller::SetValueAndType(float timer, float timeOriginal, OnTimerFinish cb, TimeChangeType changeType) {
  // The type outlives this countdown: a later plain SetValue keeps it.
  mChangeType = changeType;
  SetValue(timer, timeOriginal, std::move(cb));
}

void TexFiller::SetTimeLable(toolkit::UILabel* label) { mTimeLabel = label; }

void TexFiller::Start() {
  mSpriteCom = gameObject()->GetComponent<toolkit::UISprite>();
  mTexCom = gameObject()->GetComponent<toolkit::UITexture>();
}

std::string TexFiller::TimeText(float r) const {
  if (timeShowType == 1) return Ceiling(r);
  // Units round up: 90 s reads 2 minutes and 3601 s reads 2 hours. Exactly 86400 s is not above a
  // day, so it reads 24 hours.
  if (r > kDay) return Ceiling(r / kDay) + UITools::GetString("Time_day");
  if (r >= kHour) return Ceiling(r / kHour) + UITools::GetString("Time_hour");
  if (r < kMinute) return Ceiling(r);
  return Ceiling(r / kMinute) + UITools::GetString("Time_minute");
}

void TexFiller::ShowFill(float remain) {
  // A countdown of no length has nothing left of it: it shows its end.
  const float f = mTotalTime > 0 ? remain / mTotalTime : 0;
  // With 3 of 10 seconds left, f is 0.3: SubTime shows 0.3, AddTime 0.7.
  const float fill = mChangeType == TimeChangeType::AddTime ? 1 - f : f;
  if (toolkit::UISprite* s = mSpriteCom.get()) s->set_fillAmount(fill);
  if (toolkit::UITexture* t = mTexCom.get()) t->set_fillAmount(fill);
}

void TexFiller::ShowLabel(float remain) {
  if (toolkit::UILabel* label = mTimeLabel.get()) label->set_text(TimeText(remain));
}

// Off before the callback, so that a callback may start the countdown again.
void TexFiller::Finish() {
  set_enabled(false);
  if (mFinishCB) mFinishCB(this);
}

void TexFiller::LateUpdate() {
  const float now = engine::Time::realtimeSinceStartup();
  if (now >= mTargetTime) {
    // A countdown of no length is over before the drawing below can run, so its end state is drawn
    // here.
    if (mTotalTime <= 0) {
      ShowFill(0);
      ShowLabel(0);
    }
    Finish();
    return;
  }
  const float remain = mTargetTime - now;
  ShowFill(remain);
  if (remain < engine::Mathf::Epsilon && mFinishCB) Finish();
  ShowLabel(remain);
}

void ReflectTexFiller() {
  using T = TexFiller;
  engine::Reflect<T>()
      .Enum("TimeChangeType", {std::pair{"SubTime", T::TimeChangeType::SubTime}, std::pair{"AddTime", T::TimeChangeType::AddTime}})
      .Method("SetValueAndType", &T::SetValueAndType)
      .Method("SetValue", &T::SetValue)
      .Method("SetTimeLable", &T::SetTimeLable)
      .Method("GetOriginalTime", &T::GetOriginalTime)
      .Method("SetTimeShowType", &T::SetTimeShowType);
}
