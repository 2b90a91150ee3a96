/*
 * Counts input-free time in two timers: escapeTime leads to dimming, escapeGuideTime decides
 * whether an armed touch is reported. OnUpdate advances them, Reset ends the idle period on input,
 * and SetState reports and wakes without checking either timer. Dim and Wake switch bSleeping,
 * which stops both timers while set.
 */
#include "platform/GameSleep.h"

#include "core/LogManager.h"
#include "core/LuaClient.h"
#include "engine/core/Services.h"
#include "platform/AndroidSDK.h"

GameSleep& GameSleep::Instance() { return engine::Services::Current().Get<GameSleep>(); }

void GameSleep::OnUpdate(float time) {
  if (bSleeping) return;
  if (bFullTrigger) escapeGuideTime += time;
  escapeTime += time;
  if (escapeTime > kSleepAfter) Dim();
}

void GameSleep::Reset() {
  // Reset does not clear escapeGuideTime: 0.2 s idle, a touch, then 0.2 s more makes the next
  // touch report.
  if (bFullTrigger && escapeGuideTime > kGuideDelay) {
    // Disarmed before the report, so a handler that arms again keeps its arming.
    bFullTrigger = false;
    ReportTouch();
  }
  if (bSleeping) Wake();
  escapeTime = 0;
}

void GameSleep::SetState(bool state) {
  (void)state;
  if (bFullTrigger) {
    ReportTouch();
    bFullTrigger = false;
  }
  Wake();
}

void GameSleep::setFullTouchState(bool state) {
  if (state == bFullTrigger) return;
  bFullTrigger = state;
  escapeGuideTime = 0;
}

void GameSleep::Dim() {
  if (!AndroidSDK::OnAndroid()) {
    bSleeping = true;
    ++tally_.dims;
    return;
  }
  AndroidSDK& sdk = AndroidSDK::Instance();
  std::optional<float> brightness = sdk.ScreenBrightness();
  if (!brightness) {
    // Dimming from an unknown brightness would black the screen out: try again after another
    // idle period instead.
    LogManager::LogError("GameSleep: the screen brightness cannot be read; not dimming");
    escapeTime = 0;
    return;
  }
  bSleeping = true;
  // A reading of 204 gives 0.8, so the screen is set to 48.
  curScreenHeightness = *brightness / 255.0f;
  ++tally_.dims;
  tally_.dimmedFrom = *brightness;
  tally_.dimmedTo = curScreenHeightness * kDimFactor;
  sdk.ChangeScreenBrightness(tally_.dimmedTo);
}

void GameSleep::Wake() {
  if (bSleeping) ++tally_.wakes;
  if (AndroidSDK::OnAndroid()) AndroidSDK::Instance().ChangeScreenBrightness(-1.0f);
  escapeTime = 0;
  bSleeping = false;
}

void GameSleep::ReportTouch() {
  if (LuaClient* lua = LuaClient::Instance.get()) lua->CallFunction("SystemCallBackFunction.OnTouchScreen");
}
