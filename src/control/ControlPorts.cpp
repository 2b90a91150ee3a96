#include "control/ControlPorts.h"

#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"

namespace {

struct Slots {
  engine::ServiceSlot<IControlCamera> camera;
  engine::ServiceSlot<IBirdFlyRecorder> birdFly;
  engine::ServiceSlot<IControlSkillActions> skillActions;
};

Slots& Ports() { return engine::Services::Current().Get<Slots>(); }

}  // namespace

IControlCamera& ControlPorts::Camera() { return Ports().camera.get(); }
void ControlPorts::SetCamera(IControlCamera* s) { Ports().camera.set(s); }
IBirdFlyRecorder& ControlPorts::BirdFly() { return Ports().birdFly.get(); }
void ControlPorts::SetBirdFly(IBirdFlyRecorder* s) { Ports().birdFly.set(s); }
IControlSkillActions& ControlPorts::SkillActions() { return Ports().skillActions.get(); }
void ControlPorts::SetSkillActions(IControlSkillActions* s) { Ports().skillActions.set(s); }
