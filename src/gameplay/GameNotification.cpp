/*
 * Keeps a list of timed messages and tells the Lua scripts when a message's window is near and
 * when it is open. Update drives it: it counts down the activity reset time, then, while isOpen is
 * set, turns the server time into seconds of the day and hands that to CheckWindows. A message
 * gets at most one advance notice per mark in int_showTimes and leaves the list once its opening
 * is reported. Scripts can change the list during these calls, so the loop is written to survive
 * that.
 */
#include "gameplay/GameNotification.h"

#include <algorithm>

#include "core/LogManager.h"
#include "core/LuaClient.h"
#include "engine/core/ArgTraits.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "gameplay/GameplayModule.h"
#include "gameplay/ScriptCalls.h"
#include "ui/UIManager.h"
#include "ui/UITools.h"

namespace {

// Fixes the first argument of CallScripts, so that callers name just the script function and its
// arguments.
template <class... A>
void CallLua(const char* function, const A&... args) {
  gameplay::CallScripts("GameNotification", function, args...);
}

}  // namespace

// A message with a known id takes the old one's place in the list, as a new object with its own
// int_showTimes. Passing 0 there lets the advance notice be sent; any other value suppresses it.
void GameNotification::AddWorldMsg(const std::string& id, int32_t hour, int32_t min, int32_t endH, int32_t endm,
                                   int32_t showTimes) {
  auto msg = std::make_shared<WorldMsg>();
  msg->str_id = id;
  msg->int_hour = hour;
  msg->int_min = min;
  msg->end_hour = endH;
  msg->end_min = endm;
  msg->int_showTimes = showTimes;
  // Times are compared within one day, so a window from 23:00 to 01:00 draws this warning. The
  // message is still stored.
  if (msg->EndSecond() < msg->StartSecond())
    LogManager::LogWarning("GameNotification.AddWorldMsg: the window of \"" + id +
                           "\" closes before it opens and will never open");
  std::vector<std::shared_ptr<WorldMsg>>& list = li_msg.value();
  bool replaced = false;
  for (auto& entry : list) {
    if (entry->str_id != id) continue;
    entry = msg;
    replaced = true;
  }
  if (!replaced) list.push_back(std::move(msg));
}

void GameNotification::ClearWorldMsg() { li_msg.value().clear(); }

void GameNotification::SetActivityResetTime(int32_t resetTime) { ActivityResetTime = static_cast<float>(resetTime); }

float GameNotification::GetActivityResetTime() { return ActivityResetTime.value(); }

// Does nothing without a Lua client.
void GameNotification::StartAllLocalNotification() {
  if (!LuaClient::Instance.get()) return;
  CallLua("UIActivityListPanel.RegisterLocalNotification");
  CallLua("Notification.RegisterLocalNotification");
}

// Pads by length alone, without checking for digits: "7" gives "07", "12" stays "12", and an empty
// text gives a single "0".
std::string GameNotification::FormatMonthORDay(const std::string& time) {
  if (time.empty()) return "0";
  if (time.size() == 1) return "0" + time;
  return time;
}

void GameNotification::RegisterLocalNotification(const std::string&, const std::string&, const std::string&,
                                                 const std::string&, const std::string&, const std::string&,
                                                 const std::string&) {}

void GameNotification::ClearAllLocalNotification() {}

void GameNotification::CheckWindows(int32_t now) {
  std::vector<std::shared_ptr<WorldMsg>>& list = li_msg.value();
  // Walks by index and reads the size anew each round, because a script may add or clear messages
  // during a call and iterators would not survive that.
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::shared_ptr<WorldMsg> msg = list[i];  // alive through the scripts' answers
    const int32_t ahead = msg->StartSecond() - now;
    // At 0 seconds ahead the window is already open, so the notice stops at 1. Without a Lua
    // client the mark stays unset and the notice can still go out later.
    if (ahead >= 1 && ahead <= kNoticeAheadSeconds && msg->int_showTimes == 0 && LuaClient::Instance.get()) {
      // Marked before the call, so that the script already sees the notice as sent and a nested
      // check would not repeat it.
      msg->int_showTimes = 1;
      CallLua("UIActivityListPanel.SendWorldMsg", false, msg->str_id);
    }
    // Both ends count as inside the window. The flag passed to the script tells the two cases
    // apart: false for the notice, true for the opening.
    if (msg->StartSecond() <= now && now <= msg->EndSecond()) {
      CallLua("UIActivityListPanel.SendWorldMsg", true, msg->str_id);
      // Taken out wherever the scripts' answer left it; the window that moves into its place
      // waits for the next frame.
      if (const auto at = std::find(list.begin(), list.end(), msg); at != list.end()) list.erase(at);
    }
  }
}

void GameNotification::Update() {
  float& reset = ActivityResetTime.value();
  // Runs even while isOpen is false. The last step may pass zero: 0.01 left and a frame of 0.016 s
  // give -0.006, where it then rests. The value is static, so each updating instance would
  // subtract from it.
  if (reset > 0) reset -= engine::Time::deltaTime();
  if (!isOpen) return;
  ServerTimeNow = UITools::Instance()->GetDataTimeFromUtc();
  // 12:30:15 becomes 43200 + 1800 + 15 = 45015.
  CheckWindows(ServerTimeNow.Hour() * 3600 + ServerTimeNow.Minute() * 60 + ServerTimeNow.Second());
}

// Both directions clear isOpen, so window checks also stay off after a resume until something sets
// it again; the field is registered below. Going into the pause, the scripts register their
// notifications first.
void GameNotification::OnApplicationPause(bool paused) {
  if (paused) {
    StartAllLocalNotification();
    isOpen = false;
    return;
  }
  isOpen = false;
  UIManager* ui = UIManager::Instance.get();
  if (LuaClient::Instance.get() && ui && ui->IsPanelOpen("UIActivityList"))
    CallLua("UIActivityListPanel.RefreshTableByNatil");
}

void ReflectGameNotification() {
  using engine::Reflect;
  using W = WorldMsg;
  // Of the capitalised properties only ShowTimes has a setter. Setting it back to 0 makes
  // CheckWindows send the notice again if the window is still ahead.
  Reflect<W>()
      .Field("str_id", &W::str_id)
      .Field("int_hour", &W::int_hour)
      .Field("int_min", &W::int_min)
      .Field("end_hour", &W::end_hour)
      .Field("end_min", &W::end_min)
      .Field("int_showTimes", &W::int_showTimes)
      .Prop("Id", [](W& w) { return w.str_id; })
      .Prop("Hour", [](W& w) { return w.int_hour; })
      .Prop("Min", [](W& w) { return w.int_min; })
      .Prop("EndHour", [](W& w) { return w.end_hour; })
      .Prop("EndMin", [](W& w) { return w.end_min; })
      .Prop("ShowTimes", [](W& w) { return w.int_showTimes; }, [](W& w, int32_t v) { w.int_showTimes = v; });
  using G = GameNotification;
  // The li_msg getter returns a copy of the list with shared entries: changing a message takes
  // effect, adding to the copy does not, so additions go through AddWorldMsg.
  Reflect<G>()
      .StaticProp("li_msg", [] { return G::li_msg.value(); })
      .StaticProp("ActivityResetTime", [] { return G::ActivityResetTime.value(); },
                  [](float v) { G::ActivityResetTime = v; })
      .Field("ServerTimeNow", &G::ServerTimeNow, engine::LuaRead | engine::LuaWrite)
      .Field("isOpen", &G::isOpen)
      .Static("AddWorldMsg", &G::AddWorldMsg)
      .Static("ClearWorldMsg", &G::ClearWorldMsg)
      .Static("SetActivityResetTime", &G::SetActivityResetTime)
      .Static("GetActivityResetTime", &G::GetActivityResetTime)
      .Static("StartAllLocalNotification", &G::StartAllLocalNotification)
      .Static("FormatMonthORDay", &G::FormatMonthORDay)
      .Static("RegisterLocalNotification", &G::RegisterLocalNotification)
      .Static("ClearAllLocalNotification", &G::ClearAllLocalNotification);
}
