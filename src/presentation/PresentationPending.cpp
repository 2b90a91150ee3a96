#include "presentation/PresentationPending.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Input.h"
#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"
#include "engine/core/Time.h"
#include "presentation/PlayerAudioListener.h"
#include "roles/RoleObject.h"
#include "scene/SceneManager.h"
#include "toolkit/UIEventCamera.h"

namespace {

struct Slots {
  engine::ServiceSlot<IPresentationInput> input;
  engine::ServiceSlot<IMainPlayerControl> mainPlayerControl;
  engine::ServiceSlot<IVehicleCameraRows> vehicleRows;
};

Slots& Pending() { return engine::Services::Current().Get<Slots>(); }

}  // namespace

void IPresentationInput::Sample() {
  const int frame = engine::Time::frameCount();
  if (frame == sampledFrame_) return;
  sampledFrame_ = frame;
  const auto touches = engine::Input::touches();
  auto holds = [](const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
  // A finger whose press began on a widget belongs to the UI until it lifts.
  std::erase_if(uiFingers_, [&](int id) {
    return std::none_of(touches.begin(), touches.end(), [id](const engine::Touch& t) { return t.fingerId == id; });
  });
  sceneTouches_.clear();
  for (const engine::Touch& t : touches) {
    const bool ended = t.phase == engine::TouchPhase::Ended || t.phase == engine::TouchPhase::Canceled;
    const bool began = t.phase == engine::TouchPhase::Began || !holds(liveFingers_, t.fingerId);
    if (began) {
      std::erase(uiFingers_, t.fingerId);
      if (!ended && toolkit::UIEventCamera::RaycastAll(t.position)) uiFingers_.push_back(t.fingerId);
    }
    if (!holds(uiFingers_, t.fingerId)) sceneTouches_.push_back(t);
    else if (ended) std::erase(uiFingers_, t.fingerId);
  }
  liveFingers_.clear();
  for (const engine::Touch& t : touches)
    if (t.phase != engine::TouchPhase::Ended && t.phase != engine::TouchPhase::Canceled) liveFingers_.push_back(t.fingerId);

  touch_ = SceneTouch{};
  deltaScale_ = 0;
  if (sceneTouches_.size() >= 2) {
    const float d = (sceneTouches_[0].position - sceneTouches_[1].position).magnitude();
    if (pinchDistance_ >= 0) deltaScale_ = d - pinchDistance_;
    pinchDistance_ = d;
    // A pinch hides the press; its end is a release.
    touch_.IsRaise = wasPressed_;
    wasPressed_ = false;
    return;
  }
  pinchDistance_ = -1;
  if (sceneTouches_.empty()) {
    touch_.IsRaise = wasPressed_;
    wasPressed_ = false;
    return;
  }
  const engine::Touch& t = sceneTouches_[0];
  const bool ended = t.phase == engine::TouchPhase::Ended || t.phase == engine::TouchPhase::Canceled;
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

IMainPlayerControl::IMainPlayerControl() = default;
IMainPlayerControl::~IMainPlayerControl() = default;

void IMainPlayerControl::UpdateListener() {
  RoleObject* role = Role();
  engine::Component* controller = role ? role->MainPlayerController.get() : nullptr;
  if (controller != listenerOwner_.get()) {
    if (listener_) listener_->Release();
    listener_.reset();
    listenerOwner_ = controller;
    listenerEnabled_ = true;
    if (!controller) return;
    listener_ = std::make_unique<PlayerAudioListener>(*role->gameObject());
    listener_->UpdateDir();
  }
  if (!listener_) return;
  const auto* behaviour = dynamic_cast<const engine::Behaviour*>(controller);
  const bool enabled = !behaviour || behaviour->enabled();
  if (enabled != listenerEnabled_) {
    listener_->Enable(enabled);
    listenerEnabled_ = enabled;
  }
  if (!role->Dead) listener_->UpdateDir();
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
void PresentationPending::SetInput(IPresentationInput* s) { Pending().input.set(s); }
void PresentationPending::SetMainPlayerControl(IMainPlayerControl* s) { Pending().mainPlayerControl.set(s); }
