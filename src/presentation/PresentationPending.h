#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/input/Touch.h"
#include "engine/math/Vector2.h"

class RoleObject;

namespace engine {
class Component;
class GameObject;
}  // namespace engine

// Pending stand-ins of the presentation: services of subsystems not built yet. Each engine holds
// one slot per stand-in; tests install fakes, null puts the stand-in back.

// The touch input model's scene record and pinch (QZUIInput.SceneData, DeltaScale), as the
// follow camera and the star chest read them, and its general pointer record (InputData) that
// the first-person view turns with: the model of the control module by default; tests install
// their own pointer.
class IPresentationInput {
 public:
  struct SceneTouch {
    bool IsClick = false;    // the press began this frame
    bool IsPressed = false;  // held this frame
    bool IsRaise = false;    // released this frame
    engine::Vector2 Position{0, 0};
    engine::Vector2 ClickPosition{0, 0};  // where the press began
  };
  virtual ~IPresentationInput() = default;
  virtual SceneTouch SceneData();
  // Not pressed before the model's first step has made the record.
  virtual SceneTouch InputData();
  virtual float DeltaScale();
};

// Pending roles (BusTab, BusSeatTab): the vehicle rows' camera flags: the seat's `m_IsLockCamera`
// (the seat keeps the camera behind the player) and the vehicle's `m_IsOpenOperationPattern`, and
// the seat's water check for the aiming circle (`m_ECheckWarter`: TypeDefault 0, TypeWater 1,
// TypeOther 2; nothing without a seat description). The stand-in answers no lock, pattern 0 and
// no seat description.
class IVehicleCameraRows {
 public:
  virtual ~IVehicleCameraRows() = default;
  virtual bool SeatLocksCamera(const RoleObject& role);
  virtual int32_t OperationPattern(const RoleObject& role);
  virtual std::optional<int32_t> SeatWaterCheck(const RoleObject& role) {
    (void)role;
    return std::nullopt;
  }
};

class PresentationPending {
 public:
  static IPresentationInput& Input();
  static IVehicleCameraRows& VehicleRows();
  static void SetVehicleRows(IVehicleCameraRows* s);

  // Not owned: the installer keeps the object alive while it is installed.
  static void SetInput(IPresentationInput* s);
};
