#include "control/ControlPorts.h"

#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"

namespace {

struct Slots {
  engine::ServiceSlot<IControlCamera> camera;
};

Slots& Ports() { return engine::Services::Current().Get<Slots>(); }

}  // namespace

IControlCamera& ControlPorts::Camera() { return Ports().camera.get(); }
void ControlPorts::SetCamera(IControlCamera* s) { Ports().camera.set(s); }
