#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/ClassInfo.h"
#include "engine/core/Delegate.h"
#include "engine/text/SlotDictionary.h"

// The host-callback type of a timer.
using ScheduleEvent = engine::Delegate<void(std::string)>;

struct ActionCallBackEntry {
  float expiredTime = 0;  // real time since start-up at which the entry is next due
  ScheduleEvent cb;
  int32_t repeat = 0;     // calls left; -1 for no end
  float repeatTime = 0;
  std::string param;
};

struct ScriptCallBackEntry {
  float expiredTime = 0;
  std::string funcName;
  std::string param;
  int32_t repeat = 0;
  float repeatTime = 0;
};

// Repeating and one-shot timers on real time (not scaled, not paused), calling host callbacks or
// Lua functions by name. One table for the whole run; the main loop steps it once per frame.
// Calls of a step are collected before any runs, so callbacks may register and unregister freely.
class ScheduleMgr {
  MM_SHARED(ScheduleMgr)
 public:
  static std::shared_ptr<ScheduleMgr> Instance();

  ScheduleMgr() = default;

  void RegisterSchedule(ScheduleEvent cb, float timeDelay, int repeat, float repeatTime);
  void RegisterScriptSchedule(const std::string& funcName, float timeDelay, int repeat, float repeatTime);
  void RegisterScriptScheduleParam(const std::string& funcName, float timeDelay, int repeat, float repeatTime,
                                   const std::string& param);
  void UnregisterSchedule(const ScheduleEvent& cb);
  void UnregisterScriptSchedule(const std::string& funcName);
  // The script entry gets one more call, at its next due time, and is then removed.
  void RemoveAtCallBack(const std::string& funcName);

  void Update();
  bool Init() { return true; }
  void Destroy() {}

  struct DelegateHash {
    std::size_t operator()(const ScheduleEvent& d) const { return d.script() ? d.script()->Hash() : 0; }
  };

  // Table order is registration order, with freed places taken again last-in, first-out.
  engine::SlotDictionary<ScheduleEvent, ActionCallBackEntry, DelegateHash> actionList;
  engine::SlotDictionary<std::string, ScriptCallBackEntry> scriptList;
  std::vector<ScheduleEvent> keyArr;
  std::vector<std::string> strList;
  std::vector<std::pair<ScheduleEvent, std::string>> actionCallBackList;
  std::vector<std::pair<std::string, std::string>> scriptCallBackList;

 private:
  static float Now();
  // No entry of the list is due before this time: a frame before it skips the list's walk.
  // Lowered by every registration, recomputed by every walk.
  float actionsDueFrom_ = std::numeric_limits<float>::infinity();
  float scriptsDueFrom_ = std::numeric_limits<float>::infinity();
  bool updating_ = false;
};
