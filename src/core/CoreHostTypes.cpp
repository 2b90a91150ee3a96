/*
 * Declares to the script layer which members of the Lua host, its helpers and the timers can be
 * reached by name. RegisterCoreHostTypes is the single entry: its first call runs RegisterHost and
 * then RegisterTimers, and later calls return at once. Singletons are exposed as getters that run
 * on each read, so a script gets the current instance, not one captured at registration.
 */
#include "core/CoreHostTypes.h"

#include "core/Delay.h"
#include "core/DelayTimeMgr.h"
#include "core/GameDebug.h"
#include "core/GameObjectCallLuaFunc.h"
#include "core/LuaManager.h"
#include "core/LuaTool.h"
#include "core/LuaZip.h"
#include "core/ScheduleMgr.h"
#include "engine/core/Reflect.h"

namespace {

// Empty tag type for classes with nothing but static functions. LuaZip and GameDebug both use it,
// so what separates them is the result of DeclareStaticClass, not the C++ type.
struct StaticOnly {};

void RegisterHost() {
  engine::Reflect<LuaClient>()
      .StaticProp("Instance", [] { return LuaClient::Instance.get(); })
      .Method("GetLooper", [](LuaClient& c) { return c.GetLooper(); })
      .Method("ReInit", &LuaClient::ReInit);
  engine::Reflect<LuaManager>()
      .Static("DoStringByFolder", &LuaManager::DoStringByFolder)
      .Static("DoStringByFolderMulityConfig", &LuaManager::DoStringByFolderMulityConfig)
      .Static("DoString", &LuaManager::DoString)
      .Static("DoFileMulityConfig", &LuaManager::DoFileMulityConfig)
      .Static("Log", &LuaManager::Log)
      .Static("LogWarning", &LuaManager::LogWarning)
      .Static("LogError", &LuaManager::LogError)
      .Static("LogMemory", &LuaManager::LogMemory);
  engine::Reflect<LuaTool>()
      .StaticProp("Instance", [] { return LuaTool::Instance(); })
      .Method("BitAnd", &LuaTool::BitAnd)
      .Method("BitOr", &LuaTool::BitOr)
      .Method("And", &LuaTool::And)
      .Method("Or", &LuaTool::Or)
      .Method("LowHighOr", &LuaTool::LowHighOr)
      .Method("HotFixLuaConfig", &LuaTool::HotFixLuaConfig);
  // Zip's own result is dropped and the script gets back the buffer it passed in, while ZipSrc
  // hands nothing back.
  engine::Reflect<StaticOnly>(engine::DeclareStaticClass("LuaZip"))
      .Static("Zip",
              [](engine::Bytes src) {
                LuaZip::Zip(src);
                return src;
              })
      .Static("ZipSrc", [](engine::Bytes src) { LuaZip::ZipSrc(src); });
  // Declared without members of its own.
  engine::Reflect<GameObjectCallLuaFunc>();
  engine::Reflect<StaticOnly>(engine::DeclareStaticClass("GameDebug"))
      .Static("log", &GameDebug::log)
      .Static("logWarning", &GameDebug::logWarning)
      .Static("logError", &GameDebug::logError);
}

void RegisterTimers() {
  // Scripts can construct their own ScheduleMgr as well as use the shared Instance.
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
  engine::Reflect<DelayTimeEvent>()
      .Field("startTime", &DelayTimeEvent::startTime, engine::LuaRead | engine::LuaWrite)
      .Field("duration", &DelayTimeEvent::duration, engine::LuaRead | engine::LuaWrite)
      .Field("endTime", &DelayTimeEvent::endTime, engine::LuaRead | engine::LuaWrite)
      .Field("delayCbMsg", &DelayTimeEvent::delayCbMsg, engine::LuaRead | engine::LuaWrite)
      .Field("isFinish", &DelayTimeEvent::isFinish, engine::LuaRead | engine::LuaWrite);
  // The delayList getter returns the vector by value: its elements still point to the manager's
  // own events, but the manager's list is not the one handed out.
  engine::Reflect<DelayTimeMgr>()
      .StaticProp("Instance", [] { return DelayTimeMgr::Instance.get(); })
      .Prop("delayList", [](DelayTimeMgr& m) { return m.delayList; })
      .Method("AddDelayEvent", &DelayTimeMgr::AddDelayEvent);
  // DelayFunc has to stay declared under exactly this name, because Delay::Init schedules it with
  // Invoke("DelayFunc", delayTime) and the call is looked up by that string.
  engine::Reflect<Delay>()
      .Field("delayTime", &Delay::delayTime)
      .Method("Init", &Delay::Init)
      .Method("DelayFunc", &Delay::DelayFunc);
}

}  // namespace

void RegisterCoreHostTypes() {
  // Set before the work starts, so a call made during registration also returns early.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterHost();
  RegisterTimers();
}
