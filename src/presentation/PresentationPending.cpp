/*
 * Answers the scene's touch queries from the control module's input singleton and hands out, per
 * current engine, the slot through which that source can be replaced.
 */
#include "presentation/PresentationPending.h"

#include "control/QZUIInput.h"
#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"
#include "engine/core/Time.h"
#include "roles/RoleObject.h"
#include "scene/SceneManager.h"

namespace {

struct Slots {
  engine::ServiceSlot<IPresentationInput> input;
};

Slots& Pending() { return engine::Services::Current().Get<Slots>(); }

}  // namespace

IPresentationInput::SceneTouch IPresentationInput::SceneData() {
  const ClickData& d = *QZUIInput::Instance()->SceneData();
  // The values are matched by position, so their order must follow the field order of SceneTouch.
  return SceneTouch{d.IsClick, d.IsPressed, d.IsRaise, d.Position, d.ClickPosition};
}

IPresentationInput::SceneTouch IPresentationInput::InputData() {
  const std::shared_ptr<ClickData>& record = QZUIInput::Instance()->InputData;
  // Without a record the caller gets all flags false and both positions zero.
  if (!record) return SceneTouch{};
  const ClickData& d = *record;
  return SceneTouch{d.IsClick, d.IsPressed, d.IsRaise, d.Position, d.ClickPosition};
}

float IPresentationInput::DeltaScale() { return QZUIInput::Instance()->DeltaScale; }

IPresentationInput& PresentationPending::Input() { return Pending().input.get(); }
void PresentationPending::SetInput(IPresentationInput* s) { Pending().input.set(s); }
