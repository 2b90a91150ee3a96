#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/math/Vector2.h"

// Pending stand-ins of the walk map: services of subsystems not built yet. Each names its
// subsystem and the classes it waits for ("Pending <subsystem> (<Class>, ...):") and goes when
// those classes land in src/<subsystem>, which then installs the real service; until then the
// stand-in behaves as if the service did not exist.
// Each engine holds one slot per stand-in; tests install fakes, null puts the stand-in back.

// A fishable-cell map: one bit per unit cell of the map.
class IFishingMap {
 public:
  virtual ~IFishingMap() = default;
  virtual bool GetPosFishing(engine::Vector2 pos) const = 0;
};

// Pending gameplay (FishingData): FishingData, the reader of a map's fishable-cell map. It refuses a file
// shorter than its header announces (none, as for a failed load). The stand-in reads nothing:
// no map has fishing data.
class IFishingDataReader {
 public:
  virtual ~IFishingDataReader() = default;
  virtual std::shared_ptr<const IFishingMap> LoadData(std::span<const uint8_t> bytes) {
    (void)bytes;
    return nullptr;
  }
};

// The main player's auto-move controller (MainPlayerFindPathController.Instance and its state),
// a later part of this module that the main player controller adds to the main player. Until it
// is built the stand-in reports a controller in state None.
class IAutoMoveState {
 public:
  // The controller's FindPathType values read here.
  static constexpr int32_t None = 0;
  static constexpr int32_t FlyFindPath = 6;

  virtual ~IAutoMoveState() = default;
  // The controller's state, or none when there is no controller.
  virtual std::optional<int32_t> State() { return None; }
};

class WalkMapPending {
 public:
  static IFishingDataReader& FishingData();
  static IAutoMoveState& AutoMove();

  // Not owned: the installer keeps the object alive while it is installed.
  static void SetFishingData(IFishingDataReader* s);
  static void SetAutoMove(IAutoMoveState* s);
};
