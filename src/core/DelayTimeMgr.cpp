#include "core/DelayTimeMgr.h"

#include <algorithm>
#include <cmath>

#include "core/CoreModule.h"
#include "core/GameDebug.h"
#include "core/LogManager.h"
#include "core/LuaClient.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"

namespace {

// Lowers the earliest end time to `due`. An event ending at NaN ends at every frame (it never
// compares later than the clock), so its list is walked every frame.
void NoteDue(float& dueFrom, float due) {
  if (std::isnan(due)) dueFrom = -std::numeric_limits<float>::infinity();
  else if (due < dueFrom) dueFrom = due;
}

}  // namespace

void DelayTimeMgr::Awake() { Instance = this; }

void DelayTimeMgr::OnDestroy() {
  if (Instance.get() == this) Instance.reset();
}

void DelayTimeMgr::AddDelayEvent(float duration, const std::string& delayCbMsg) {
  if (duration <= 0 || delayCbMsg.empty()) {
    GameDebug::log("DelayTimeMgr AddDelayEvent error  duration is zero or delayCbMsg is empty");
    return;
  }
  for (const auto& e : delayList)
    if (!e->isFinish && e->delayCbMsg == delayCbMsg) return;
  auto e = std::make_shared<DelayTimeEvent>();
  e->startTime = engine::Time::time();
  e->duration = duration;
  e->endTime = e->startTime + duration;
  e->delayCbMsg = delayCbMsg;
  NoteDue(dueFrom_, e->endTime);
  delayList.push_back(std::move(e));
}

void DelayTimeMgr::Update() {
  if (delayList.empty()) return;
  const float now = engine::Time::time();
  const uint64_t edits = eventEdits.value();
  if (now < dueFrom_ && edits == seenEdits_) return;
  seenEdits_ = edits;
  dueFrom_ = std::numeric_limits<float>::infinity();
  // The called script may destroy this component; its list is gone with it.
  const engine::Ref<DelayTimeMgr> self(this);
  // By index: the called script may append timers, which this pass examines too.
  for (std::size_t i = 0; i < delayList.size();) {
    if (const DelayTimeEvent& pending = *delayList[i]; pending.isFinish || pending.endTime > now) {
      if (!pending.isFinish) NoteDue(dueFrom_, pending.endTime);
      ++i;
      continue;
    }
    // Held across the call: the script may remove it from the list.
    std::shared_ptr<DelayTimeEvent> e = delayList[i];
    if (LuaClient* host = LuaClient::Instance.get()) {
      // A failing script must not stall this timer and every one after it.
      try {
        host->CallFunction("DelayTimeFinish", e->delayCbMsg);
      } catch (const std::exception& ex) {
        std::string text = "DelayTimeFinish(" + e->delayCbMsg + "): " + ex.what();
        if (const auto* le = dynamic_cast<const lua::LuaError*>(&ex); le && !le->traceback().empty())
          text += "\n" + le->traceback();
        LogManager::LogError(text);
      }
      if (!self) return;
    }
    e->isFinish = true;
    auto it = std::find(delayList.begin(), delayList.end(), e);
    if (it != delayList.end()) {
      i = static_cast<std::size_t>(it - delayList.begin());
      delayList.erase(it);
    }
  }
}

void ReflectDelayTimeMgr() {
  engine::Reflect<DelayTimeEvent>()
      .Field("startTime", &DelayTimeEvent::startTime, engine::LuaRead | engine::LuaWrite)
      .Field("duration", &DelayTimeEvent::duration, engine::LuaRead | engine::LuaWrite)
      .Prop(
          "endTime", [](DelayTimeEvent& e) { return e.endTime; },
          [](DelayTimeEvent& e, float v) {
            e.endTime = v;
            ++DelayTimeMgr::eventEdits.value();
          })
      .Field("delayCbMsg", &DelayTimeEvent::delayCbMsg, engine::LuaRead | engine::LuaWrite)
      .Prop(
          "isFinish", [](DelayTimeEvent& e) { return e.isFinish; },
          [](DelayTimeEvent& e, bool v) {
            e.isFinish = v;
            ++DelayTimeMgr::eventEdits.value();
          });
  engine::Reflect<DelayTimeMgr>()
      .StaticProp("Instance", [] { return DelayTimeMgr::Instance.get(); })
      .Prop("delayList", [](DelayTimeMgr& m) { return m.delayList; })
      .Method("AddDelayEvent", &DelayTimeMgr::AddDelayEvent);
}
