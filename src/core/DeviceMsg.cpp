/*
 * Answers device queries by forwarding to the engine's clock, battery and network services, and
 * registers DeviceMsg and Game for the scripts. Both classes keep a shared instance per engine:
 * DeviceMsg makes its own on first request, Game replaces its own on each Create.
 */
#include "core/DeviceMsg.h"

#include <cstdio>

#include "core/CoreModule.h"
#include "core/DevOverlays.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Reflect.h"
#include "engine/sys/DateTime.h"

namespace {
engine::PerEngine<std::shared_ptr<DeviceMsg>> mInstance;
}

std::shared_ptr<DeviceMsg> DeviceMsg::GetInstance() {
  if (!mInstance.value()) mInstance = std::make_shared<DeviceMsg>();
  return mInstance.value();
}

std::string DeviceMsg::GetCurretTime() const {
  const engine::DateTime now = engine::DateTime::Now();
  // "hh:mm" takes five characters and the terminator, which fits in eight.
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", now.Hour(), now.Minute());
  return text;
}

float DeviceMsg::GetBatteryLevel() const { return engine::SystemInfo::batteryLevel(); }

int DeviceMsg::GetBatteryState() const { return static_cast<int>(engine::SystemInfo::batteryStatus()); }

// The number is the engine enum's own value; IsWifiConnect and HasInternetConnect compare it with
// 2 and 0, so a reordered enum would break both.
int DeviceMsg::GetNetType() const { return static_cast<int>(engine::Application::internetReachability()); }

std::shared_ptr<Game> Game::Create() {
  auto game = std::make_shared<Game>();
  // An earlier Game lives on only while someone else still holds it.
  Instance = game;
  return game;
}

void ReflectDeviceMsg() {
  using engine::LuaRead;
  using engine::LuaWrite;
  engine::Reflect<DeviceMsg>()
      .Static("GetInstance", &DeviceMsg::GetInstance)
      .Method("GetCurretTime", &DeviceMsg::GetCurretTime)
      .Method("GetBatteryLevel", &DeviceMsg::GetBatteryLevel)
      .Method("GetBatteryState", &DeviceMsg::GetBatteryState)
      .Method("GetNetType", &DeviceMsg::GetNetType)
      .Method("IsWifiConnect", &DeviceMsg::IsWifiConnect)
      .Method("HasInternetConnect", &DeviceMsg::HasInternetConnect)
      .Method("SetBatteryMonitorState", &DeviceMsg::SetBatteryMonitorState);
  engine::Reflect<Game>()
      .Static("New", &Game::Create)
      .StaticProp("Instance", [] { return Game::Instance.value(); })
      .Field("KeyCode", &Game::KeyCode, LuaRead | LuaWrite)
      .Field("DeviceCode", &Game::DeviceCode, LuaRead | LuaWrite);
}
