#include "presentation/PresentationPending.h"

#include "control/QZUIInput.h"
#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"
#include "engine/core/Time.h"
#include "presentation/PlayerAudioListener.h"
#include "roles/RoleObject.h"
#include "scene/SceneManager.h"

namespace {

struct Slots {
  engine::ServiceSlot<IPresentationInput> input;
  engine::ServiceSlot<IMainPlayerControl> mainPlayerControl;
  engine::ServiceSlot<IVehicleCameraRows> vehicleRows;
};

Slots& Pending() { return engine::Services::Current().Get<Slots>(); }

}  // namespace

IPresentationInput::SceneTouch IPresentationInput::SceneData() {
  const ClickData& d = *QZUIInput::Instance()->SceneData();
  return SceneTouch{d.IsClick, d.IsPressed, d.IsRaise, d.Position, d.ClickPosition};
}

IPresentationInput::SceneTouch IPresentationInput::InputData() {
  const std::shared_ptr<ClickData>& record = QZUIInput::Instance()->InputData;
  if (!record) return SceneTouch{};
  const ClickData& d = *record;
  return SceneTouch{d.IsClick, d.IsPressed, d.IsRaise, d.Position, d.ClickPosition};
}

float IPresentationInput::DeltaScale() { return QZUIInput::Instance()->DeltaScale; }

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

