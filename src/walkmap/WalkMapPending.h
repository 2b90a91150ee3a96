#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

class AutoMoveRole;
class MainPlayerFindPathController;
namespace engine {
class Component;
}

// Pending stand-ins of the walk map: services of subsystems not built yet. Each names its
// subsystem and the classes it waits for ("Pending <subsystem> (<Class>, ...):") and goes when
// those classes land in src/<subsystem>, which then installs the real service; until then the
// stand-in behaves as described on it.
// Each engine holds one slot per stand-in; tests install fakes, null puts the stand-in back.

// A vehicle way line: row of "Config/bus_way_client.txt". `FlyLoop` is switched at run time and
// kept on the row, so every later use of the way line sees it.
struct PendingBusWayClientTab {
  int32_t Id = 0;
  std::vector<engine::Vector3> Points;
  int32_t TargetMapId = 0;
  int32_t LoopStartIndex = 0;
  int32_t LoopEndIndex = 0;
  bool FlyLoop = false;
};

// Pending control (BusWayClientConfig): BusWayClientConfig.GetTab, the vehicle way lines. The
// stand-in reads the run's generic rows of "Config/bus_way_client.txt" by their column titles, once
// per row, so the loop switch stays with the row; a test may put rows in `rows`.
class IBusWayLines {
 public:
  virtual ~IBusWayLines() = default;
  virtual std::shared_ptr<PendingBusWayClientTab> GetTab(int32_t id);
  // Rows read so far by id, with the generic row each was read from; a test's rows have none.
  struct Entry {
    std::weak_ptr<const void> source;
    std::shared_ptr<PendingBusWayClientTab> tab;
    bool fromTable = false;
  };
  std::unordered_map<int32_t, Entry> rows;
};

class WalkMapPending {
 public:
  static IBusWayLines& BusWays();

  // Not owned: the installer keeps the object alive while it is installed.
  static void SetBusWays(IBusWayLines* s);
};
