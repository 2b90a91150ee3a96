#include "control/ControlPending.h"

#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"

namespace {

struct Slots {
  engine::ServiceSlot<IBirdFlyRecorder> birdFly;
};

Slots& Pending() { return engine::Services::Current().Get<Slots>(); }

}  // namespace

IBirdFlyRecorder& ControlPending::BirdFly() { return Pending().birdFly.get(); }
void ControlPending::SetBirdFly(IBirdFlyRecorder* s) { Pending().birdFly.set(s); }
