#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/input/Touch.h"
#include "engine/math/Vector2.h"

class PlayerAudioListener;
class RoleObject;

namespace engine {
class Component;
}

// Pending stand-ins of the presentation: services of subsystems not built yet. Each engine holds
// one slot per stand-in; tests install fakes, null puts the stand-in back.

// Pending control (QZUIInput): the input model's scene touch record and pinch. The stand-in reads
// the engine's touches: a finger whose press began on a widget is the UI's until it lifts, the
// others are the scene's. The scene's first finger gives a press that began this frame, held, or
// released; while two or more scene fingers touch nothing is pressed, and `DeltaScale` is the
// change this frame of the distance between the first two, in pixels.
class IPresentationInput {
 public:
  struct SceneTouch {
    bool IsClick = false;    // the press began this frame
    bool IsPressed = false;  // held (or began) this frame
    bool IsRaise = false;    // released this frame
    engine::Vector2 Position{0, 0};
    engine::Vector2 ClickPosition{0, 0};  // where the press began
  };
  virtual ~IPresentationInput() = default;
  virtual SceneTouch SceneData();
  virtual float DeltaScale();

 private:
  void Sample();
  int sampledFrame_ = -1;
  SceneTouch touch_;
  engine::Vector2 clickPosition_{0, 0};
  bool wasPressed_ = false;
  std::vector<int> liveFingers_;  // the fingers down last frame
  std::vector<int> uiFingers_;    // of those, the ones whose press began on a widget
  std::vector<engine::Touch> sceneTouches_;
  float pinchDistance_ = -1;  // -1: fewer than two fingers last frame
  float deltaScale_ = 0;
};

// Pending control (MainPlayerController): the main-player controller. The stand-in's controller
// exists while the scene manager's main player carries its "MainPlayerController" part; its role
// is the main player, and it records the fly requests (`FlyUp`/`FlyDown` with their flag). It
// keeps the player's audio listener as the controller does: made when a controller appears, turned
// with the camera each frame while the player lives, enabled with the controller's part and
// released when the controller goes (`UpdateListener`, once a frame from the follow camera).
class IMainPlayerControl {
 public:
  IMainPlayerControl();
  virtual ~IMainPlayerControl();
  // The controller's role, or null when there is no controller.
  virtual RoleObject* Role();
  virtual void FlyUp(bool on) { Calls.push_back(on ? "FlyUp(true)" : "FlyUp(false)"); }
  virtual void FlyDown(bool on) { Calls.push_back(on ? "FlyDown(true)" : "FlyDown(false)"); }
  virtual void UpdateListener();
  PlayerAudioListener* Listener() const { return listener_.get(); }
  std::vector<std::string> Calls;

 private:
  std::unique_ptr<PlayerAudioListener> listener_;
  engine::Ref<engine::Component> listenerOwner_;
  bool listenerEnabled_ = true;
};

// Pending roles (BusTab, BusSeatTab): the vehicle rows' camera flags: the seat's `m_IsLockCamera`
// (the seat keeps the camera behind the player) and the vehicle's `m_IsOpenOperationPattern`. The
// stand-in answers no lock and pattern 0.
class IVehicleCameraRows {
 public:
  virtual ~IVehicleCameraRows() = default;
  virtual bool SeatLocksCamera(const RoleObject& role);
  virtual int32_t OperationPattern(const RoleObject& role);
};

class PresentationPending {
 public:
  static IPresentationInput& Input();
  static IVehicleCameraRows& VehicleRows();
  static void SetVehicleRows(IVehicleCameraRows* s);
  static IMainPlayerControl& MainPlayerControl();

  // Not owned: the installer keeps the object alive while it is installed.
  static void SetInput(IPresentationInput* s);
  static void SetMainPlayerControl(IMainPlayerControl* s);
};
