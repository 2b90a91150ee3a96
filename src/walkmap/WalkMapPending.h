#pragma once

#include <cstdint>
#include <optional>

// Pending stand-ins of the walk map: services of subsystems not built yet. Each names its
// subsystem and the classes it waits for ("Pending <subsystem> (<Class>, ...):") and goes when
// those classes land in src/<subsystem>, which then installs the real service; until then the
// stand-in behaves as if the service did not exist.
// Each engine holds one slot per stand-in; tests install fakes, null puts the stand-in back.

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
  static IAutoMoveState& AutoMove();

  // Not owned: the installer keeps the object alive while it is installed.
  static void SetAutoMove(IAutoMoveState* s);
};
