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

// Pending control (MainPlayerController): MainPlayerController.Instance as the auto-move drives it:
// its frame step, which runs the auto-move's `OnUpdate` first, the world direction pressed for this
// frame, the stop request (`isStop`), the can-move and can-control states, the selection and the
// fly-down button. The stand-in steps the auto-move from the auto-move's own frame step and moves
// the main player at once by each pressed direction over the frame's ground step (`GetMoveOffset`):
// over the walk map (`BattleMapSupport.Move`) on foot, straight through the air while a flight
// path, automatic flight or 3D move is under way. It can always move and control, and records the
// rest.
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
  static IAutoMoveControl& Control();
  static IBusWayLines& BusWays();

  // Not owned: the installer keeps the object alive while it is installed.
  static void SetControl(IAutoMoveControl* s);
  static void SetBusWays(IBusWayLines* s);
};
