#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/ClassInfo.h"
#include "engine/core/Services.h"
#include "engine/sys/DateTime.h"

// One daily activity window: its id, opening and closing time of day, and whether its advance
// notice went out.
class WorldMsg {
  MM_SHARED(WorldMsg)
 public:
  std::string str_id;
  int32_t int_hour = 0, int_min = 0;
  int32_t end_hour = 0, end_min = 0;
  int32_t int_showTimes = 0;  // 1 once the advance notice was sent

  int32_t StartSecond() const { return int_hour * 3600 + int_min * 60; }
  int32_t EndSecond() const { return end_hour * 3600 + end_min * 60; }
};

// The world notices of the daily activities: each frame the server's time of day is held against
// the registered windows; the scripts hear once when an activity opens in less than five minutes
// ("UIActivityListPanel.SendWorldMsg"(false, id)) and once when its window has opened (true),
// after which the window goes. The list is the run's and outlives the component; the panel
// manager adds the component to the UI root. On pause the scripts register the phone's local
// notifications; after a pause or resume the check waits until the scripts set isOpen again.
class GameNotification : public engine::Behaviour {
  MM_OBJECT(GameNotification, engine::Behaviour)
 public:
  static constexpr int32_t kNoticeAheadSeconds = 299;

  static inline engine::PerEngine<std::vector<std::shared_ptr<WorldMsg>>> li_msg;
  static inline engine::PerEngine<float> ActivityResetTime;

  engine::DateTime ServerTimeNow;
  bool isOpen = true;

  // Every window under the same id is replaced by the new one (its notice not sent, unless
  // `showTimes` says so); appended when the id is new. A window that closes before it opens
  // (across midnight) never opens: it is logged once here.
  static void AddWorldMsg(const std::string& id, int32_t hour, int32_t min, int32_t endH, int32_t endm,
                          int32_t showTimes);
  static void ClearWorldMsg();
  static void SetActivityResetTime(int32_t resetTime);
  static float GetActivityResetTime();
  static void StartAllLocalNotification();
  // "0" for "", "0" + the text for one character, else the text.
  static std::string FormatMonthORDay(const std::string& time);
  // The registering is the scripts' (StartAllLocalNotification calls them): these do nothing.
  static void RegisterLocalNotification(const std::string& year, const std::string& month, const std::string& day,
                                        const std::string& h, const std::string& m, const std::string& title,
                                        const std::string& message);
  static void ClearAllLocalNotification();

  void Update() override;
  void OnApplicationPause(bool paused) override;

  // One check of the windows against `now` seconds since midnight.
  static void CheckWindows(int32_t now);
};
