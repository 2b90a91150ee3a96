/*
 * Steps two timer tables, one of host delegates and one of Lua function names, against the
 * real-time clock. Registration stores an entry under its callback or name and lowers that table's
 * earliest due time, which lets Update skip the walk on frames where nothing is due. A step walks
 * a table, copies the due calls aside, runs them, then removes the entries that are used up; host
 * timers go first, script timers second.
 */
#include "core/ScheduleMgr.h"

#include <cmath>

#include "core/CoreModule.h"
#include "core/LogManager.h"
#include "core/LuaClient.h"
#include "engine/core/Reflect.h"
#include "engine/core/Services.h"
#include "engine/core/Time.h"

namespace {

// The report of a failed timer call: the error's full text, with the Lua traceback if any.
void ReportFailure(const std::string& what, const std::exception& e) {
  std::string text = "ScheduleMgr " + what + ": " + e.what();
  if (const auto* le = dynamic_cast<const lua::LuaError*>(&e); le && !le->traceback().empty())
    text += "\n" + le->traceback();
  LogManager::LogError(text);
}

// Lowers a list's earliest due time to `due`. An entry due at NaN is due at every frame (it never
// compares later than the clock), so its list is walked every frame.
void NoteDue(float& dueFrom, float due) {
  if (std::isnan(due)) dueFrom = -std::numeric_limits<float>::infinity();
  else if (due < dueFrom) dueFrom = due;
}

}  // namespace

std::shared_ptr<ScheduleMgr> ScheduleMgr::Instance() {
  // The instance belongs to the current Services object and is made on first request.
  auto& instance = engine::Services::Current().Get<std::shared_ptr<ScheduleMgr>>();
  if (!instance) instance = std::make_shared<ScheduleMgr>();
  return instance;
}

float ScheduleMgr::Now() { return engine::Time::realtimeSinceStartup(); }

void ScheduleMgr::RegisterSchedule(ScheduleEvent cb, float timeDelay, int repeat, float repeatTime) {
  // A callback that is already registered keeps its first timing; the second registration is
  // dropped, not merged.
  if (actionList.ContainsKey(cb)) return;
  ActionCallBackEntry e;
  e.expiredTime = Now() + timeDelay;
  e.cb = cb;
  e.repeat = repeat;
  e.repeatTime = repeatTime;
  NoteDue(actionsDueFrom_, e.expiredTime);
  actionList.TryAdd(cb, std::move(e));
}

void ScheduleMgr::RegisterScriptSchedule(const std::string& funcName, float timeDelay, int repeat, float repeatTime) {
  RegisterScriptScheduleParam(funcName, timeDelay, repeat, repeatTime, "");
}

void ScheduleMgr::RegisterScriptScheduleParam(const std::string& funcName, float timeDelay, int repeat,
                                              float repeatTime, const std::string& param) {
  if (scriptList.ContainsKey(funcName)) return;
  ScriptCallBackEntry e;
  e.expiredTime = Now() + timeDelay;
  e.funcName = funcName;
  e.param = param;
  e.repeat = repeat;
  e.repeatTime = repeatTime;
  NoteDue(scriptsDueFrom_, e.expiredTime);
  scriptList.TryAdd(funcName, std::move(e));
}

// The earliest due time is not raised here; at worst one later walk finds nothing due and
// recomputes it. A call already collected in the current step still runs.
void ScheduleMgr::UnregisterSchedule(const ScheduleEvent& cb) { actionList.Remove(cb); }

void ScheduleMgr::UnregisterScriptSchedule(const std::string& funcName) { scriptList.Remove(funcName); }

void ScheduleMgr::RemoveAtCallBack(const std::string& funcName) {
  // With 0 calls left, the countdown in Update still collects the entry once and then marks it for
  // removal.
  if (ScriptCallBackEntry* e = scriptList.Find(funcName)) e->repeat = 0;
}

void ScheduleMgr::Update() {
  // A callback that steps the table again would pull the collected lists from under this step.
  if (updating_) return;
  updating_ = true;
  // The frame's clock: it does not move while the due entries are collected.
  float now = Now();
  // Host timers: collect, call, then drop the finished ones.
  if (actionsDueFrom_ <= now) {
    // Starts from infinity so that the walk can rebuild the minimum from the entries' new due
    // times.
    actionsDueFrom_ = std::numeric_limits<float>::infinity();
    for (auto& [cb, e] : actionList) {
      // Written as a negation so that a NaN due time counts as due.
      if (!(e.expiredTime > now)) {
        // Counted from this frame, not from the missed due time, so late calls are not made up:
        // due at 10.0 with a repeat of 1, run at 10.3, next due at 11.3.
        e.expiredTime = e.repeatTime + now;
        if (e.cb) actionCallBackList.emplace_back(e.cb, e.param);
        // A count of 3 goes 3, 2, 1 and is marked for removal as the third call is collected; 0
        // also gives one call, and -1 never counts down.
        if (e.repeat != -1 && e.repeat-- <= 1) keyArr.push_back(cb);
      }
      NoteDue(actionsDueFrom_, e.expiredTime);
    }
  }
  for (std::size_t i = 0; i < actionCallBackList.size(); ++i) {
    auto& [cb, param] = actionCallBackList[i];
    try {
      cb(param);
    } catch (const std::exception& ex) {
      ReportFailure("callback", ex);
    } catch (...) {
      LogManager::LogError("ScheduleMgr callback: unknown error");
    }
  }
  actionCallBackList.clear();
  // Removal waits until here so the table is not changed while it is being walked.
  for (const ScheduleEvent& cb : keyArr) actionList.Remove(cb);
  keyArr.clear();

  // Script timers, the same way.
  now = Now();
  // The clock was read again after the host callbacks, so a script timer they registered with no
  // delay can run in this same step.
  if (scriptsDueFrom_ <= now) {
    scriptsDueFrom_ = std::numeric_limits<float>::infinity();
    for (auto& [name, e] : scriptList) {
      if (!(e.expiredTime > now)) {
        e.expiredTime = e.repeatTime + now;
        scriptCallBackList.emplace_back(e.funcName, e.param);
        if (e.repeat != -1 && e.repeat-- <= 1) strList.push_back(name);
      }
      NoteDue(scriptsDueFrom_, e.expiredTime);
    }
  }
  for (std::size_t i = 0; i < scriptCallBackList.size(); ++i) {
    const auto& [funcName, param] = scriptCallBackList[i];
    LuaClient* host = LuaClient::Instance.get();
    // Without a host the call is dropped, though its repeat has already been counted.
    if (!host) continue;
    try {
      host->CallFunction(funcName, param);
    } catch (const std::exception& ex) {
      ReportFailure(funcName, ex);
    } catch (...) {
      LogManager::LogError("ScheduleMgr " + funcName + ": unknown error");
    }
  }
  scriptCallBackList.clear();
  for (const std::string& name : strList) scriptList.Remove(name);
  strList.clear();
  updating_ = false;
}

void ReflectScheduleMgr() {
  engine::Reflect<ScheduleMgr>()
      .Constructor<>()
      .StaticProp("Instance", [] { return ScheduleMgr::Instance(); })
      .Method("RegisterSchedule", &ScheduleMgr::RegisterSchedule)
      .Method("RegisterScriptSchedule", &ScheduleMgr::RegisterScriptSchedule)
      .Method("RegisterScriptScheduleParam", &ScheduleMgr::RegisterScriptScheduleParam)
      .Method("UnregisterSchedule", &ScheduleMgr::UnregisterSchedule)
      .Method("UnregisterScriptSchedule", &ScheduleMgr::UnregisterScriptSchedule)
      .Method("RemoveAtCallBack", &ScheduleMgr::RemoveAtCallBack)
      .Method("Update", &ScheduleMgr::Update)
      .Method("Init", &ScheduleMgr::Init)
      .Method("Destroy", &ScheduleMgr::Destroy);
}
