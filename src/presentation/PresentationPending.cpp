#include "presentation/PresentationPending.h"

#include <cmath>

#include "engine/core/Input.h"
#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"
#include "engine/core/Time.h"
#include "roles/RoleObject.h"
#include "scene/SceneManager.h"
#include "toolkit/UIEventCamera.h"

namespace {

struct Slots {
  engine::ServiceSlot<IPresentationInput> input;
  engine::ServiceSlot<IMainPlayerControl> mainPlayerControl;
  engine::ServiceSlot<IHeadNameFov> headNameFov;
  engine::ServiceSlot<IVehicleCameraRows> vehicleRows;
};

Slots& Pending() { return engine::Services::Current().Get<Slots>(); }

}  // namespace

void IPresentationInput::Sample() {
  const int frame = engine::Time::frameCount();
  if (frame == sampledFrame_) return;
  sampledFrame_ = frame;
  const auto touches = engine::Input::touches();
  touch_ = SceneTouch{};
  deltaScale_ = 0;
  if (touches.size() >= 2) {
    const float d = (touches[0].position - touches[1].position).magnitude();
    if (pinchDistance_ >= 0) deltaScale_ = d - pinchDistance_;
    pinchDistance_ = d;
    // A pinch hides the press; its end is a release.
    touch_.IsRaise = wasPressed_;
    wasPressed_ = false;
    return;
  }
  pinchDistance_ = -1;
  if (touches.empty()) {
    uiPress_ = false;
    touch_.IsRaise = wasPressed_;
    wasPressed_ = false;
    return;
  }
  const engine::Touch& t = touches[0];
  const bool ended = t.phase == engine::TouchPhase::Ended || t.phase == engine::TouchPhase::Canceled;
  // A press that began on a widget belongs to the UI until it ends.
  if (!wasPressed_ && !uiPress_ && !ended && toolkit::UIEventCamera::RaycastAll(t.position)) uiPress_ = true;
  if (uiPress_) {
    if (ended) uiPress_ = false;
    return;
  }
  touch_.Position = t.position;
  if (t.phase == engine::TouchPhase::Began || (!wasPressed_ && !ended)) {
    touch_.IsClick = true;
    clickPosition_ = t.position;
  }
  touch_.ClickPosition = clickPosition_;
  if (ended) {
    touch_.IsRaise = wasPressed_;
    wasPressed_ = false;
  } else {
    touch_.IsPressed = true;
    wasPressed_ = true;
  }
}

IPresentationInput::SceneTouch IPresentationInput::SceneData() {
  Sample();
  return touch_;
}

float IPresentationInput::DeltaScale() {
  Sample();
  return deltaScale_;
}

RoleObject* IMainPlayerControl::Role() {
  SceneManager* scene = SceneManager::Instance.get();
  RoleObject* main = scene ? scene->MainPlayer.get() : nullptr;
  return main && main->MainPlayerController ? main : nullptr;
}

bool IVehicleCameraRows::SeatLocksCamera(const RoleObject& role) {
  (void)role;
  return false;
}

int32_t IVehicleCameraRows::OperationPattern(const RoleObject& role) {
  (void)role;
  return 0;
}

IVehicleCameraRows& PresentationPending::VehicleRows() { return Pending().vehicleRows.get(); }
void PresentationPending::SetVehicleRows(IVehicleCameraRows* s) { Pending().vehicleRows.set(s); }
IPresentationInput& PresentationPending::Input() { return Pending().input.get(); }
IMainPlayerControl& PresentationPending::MainPlayerControl() { return Pending().mainPlayerControl.get(); }
IHeadNameFov& PresentationPending::HeadNameFov() { return Pending().headNameFov.get(); }
void PresentationPending::SetInput(IPresentationInput* s) { Pending().input.set(s); }
void PresentationPending::SetMainPlayerControl(IMainPlayerControl* s) { Pending().mainPlayerControl.set(s); }
void PresentationPending::SetHeadNameFov(IHeadNameFov* s) { Pending().headNameFov.set(s); }
