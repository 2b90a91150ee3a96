#pragma once

#include <memory>
#include <string>

#include "engine/core/ClassInfo.h"
#include "engine/core/Services.h"

// The device facts the scripts show: the clock, the battery and the network.
class DeviceMsg {
  MM_SHARED(DeviceMsg)
 public:
  // Made on the first call, one for the run.
  static std::shared_ptr<DeviceMsg> GetInstance();

  // Local wall-clock time as "hh:mm".
  std::string GetCurretTime() const;
  // 0..1, or the engine's own value when it cannot tell.
  float GetBatteryLevel() const;
  // 0 undetermined, 1 charging, 2 discharging, 3 not charging, 4 full.
  int GetBatteryState() const;
  // 0 not reachable, 1 carrier data network, 2 local-area (Wi-Fi) network.
  int GetNetType() const;
  bool IsWifiConnect() const { return GetNetType() == 2; }
  bool HasInternetConnect() const { return GetNetType() != 0; }
  void SetBatteryMonitorState(bool state) { (void)state; }
};

// A holder of two codes; nothing in the client makes one.
class Game {
  MM_SHARED(Game)
 public:
  // The last one made (Create, or Game.New from the scripts).
  static inline engine::PerEngine<std::shared_ptr<Game>> Instance;
  std::string KeyCode;
  std::string DeviceCode;
  static std::shared_ptr<Game> Create();
};
