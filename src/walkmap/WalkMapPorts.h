#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

class AutoMoveRole;
class BusWayClientTab;
class MainPlayerFindPathController;
namespace engine {
class Component;
}

// Ports of the walk map: small interfaces the walk map owns and the layers above it implement.
// Each engine holds one slot per port; the implementation installs itself with the setter, tests
// install fakes, null puts the default back.

// The main player and the map of the scene manager (SceneManager.Instance.MainPlayer, a destroyed
// role counting as none; SceneManager.MapId). The scene manager installs it; the default has no
// main player and map 0.
class IMainPlayerLookup {
 public:
  virtual ~IMainPlayerLookup() = default;
  // The main player's world position, or none without a scene manager or main player.
  virtual std::optional<engine::Vector3> MainPlayerPosition() { return std::nullopt; }
  // The id of the current map.
  virtual int32_t MapId() { return 0; }
};

// A fishable-cell map: one bit per unit cell of the map.
class IFishingMap {
 public:
  virtual ~IFishingMap() = default;
  virtual bool GetPosFishing(engine::Vector2 pos) const = 0;
};

// The reader of a map's fishable-cell map, which the gameplay installs. A file it refuses gives
// none, as a failed load does; the default reads nothing, so no map has fishing data.
class IFishingDataReader {
 public:
  virtual ~IFishingDataReader() = default;
  virtual std::shared_ptr<const IFishingMap> LoadData(std::span<const uint8_t> bytes) {
    (void)bytes;
    return nullptr;
  }
};

// The camera as the auto-move drives it: the player's switch that the camera follows automatic
// moves (SystemSetting.cameraAutoFollow) and the follow camera's turn toward the path
// (CameraManager.SetAutoPathRotate, StopAutoRotation). The presentation installs it; the default
// has the switch off and records the calls.
class IAutoMovePresentation {
 public:
  virtual ~IAutoMovePresentation() = default;
  virtual bool cameraAutoFollow() { return AutoFollow; }
  virtual void SetAutoPathRotate(bool state) { Calls.push_back(state ? "SetAutoPathRotate(true)" : "SetAutoPathRotate(false)"); }
  virtual void StopAutoRotation() { Calls.push_back("StopAutoRotation"); }
  bool AutoFollow = false;
  std::vector<std::string> Calls;
};

// The main-player controller as the auto-move drives it (`MainPlayerController.Instance`): its
// frame step, which runs the auto-move's `OnUpdate` first, the world direction pressed for this
// frame, the stop request (`isStop`), the can-move and can-control states, the selection and the
// fly-down button. Character control installs it. The default stands for a run without a
// controller: it steps the auto-move from the auto-move's own frame step and moves the main player
// at once by each pressed direction over the frame's ground step (`GetMoveOffset`): over the walk
// map (`BattleMapSupport.Move`) on foot, straight through the air while a flight path, automatic
// flight or 3D move is under way. It can always move and control, and records the rest.
class IAutoMoveControl {
 public:
  virtual ~IAutoMoveControl() = default;
  virtual void StepFrame(MainPlayerFindPathController& paths);
  virtual void PressMoveWorldDir(MainPlayerFindPathController& paths, engine::Vector3 dir);
  virtual void set_isStop(bool stop) { Stops += stop ? 1 : 0; }
  virtual bool CanMove() { return true; }
  virtual bool CanControll() { return true; }
  virtual AutoMoveRole* SelectTarget();
  virtual bool IsManualSelect() { return ManualSelect; }
  virtual void Select(AutoMoveRole* target, bool manual);
  virtual void set_IsFlyDownButtonPress(bool pressed) { FlyDownPressed = pressed; }

  int32_t Stops = 0;
  int32_t Presses = 0;
  bool FlyDownPressed = false;
  bool ManualSelect = false;
  engine::Ref<engine::Component> Selected;
  // The server unique ids selected, in order (0 for a cleared selection).
  std::vector<uint32_t> Selections;
};

// The client-flown vehicle routes by id (`BusWayClientConfig.GetTab`), which character control
// installs. The default answers the rows a test puts in `rows`, else none.
class IBusWayLines {
 public:
  virtual ~IBusWayLines() = default;
  virtual std::shared_ptr<BusWayClientTab> GetTab(int32_t id) {
    auto it = rows.find(id);
    return it == rows.end() ? nullptr : it->second;
  }
  std::unordered_map<int32_t, std::shared_ptr<BusWayClientTab>> rows;
};

class WalkMapPorts {
 public:
  static IBusWayLines& BusWays();
  static void SetBusWays(IBusWayLines* s);
  static IMainPlayerLookup& MainPlayer();
  static IFishingDataReader& FishingData();
  static IAutoMovePresentation& Presentation();
  static IAutoMoveControl& Control();
  static void SetControl(IAutoMoveControl* s);
  // Not owned: the installer keeps the object alive while it is installed.
  static void SetMainPlayer(IMainPlayerLookup* s);
  static void SetFishingData(IFishingDataReader* s);
  static void SetPresentation(IAutoMovePresentation* s);
};
