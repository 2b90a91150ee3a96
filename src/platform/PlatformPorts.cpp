/*
 * Keeps the installed master volume in a slot belonging to the current engine's services, so
 * engines do not share one another's setting.
 */
#include "platform/PlatformPorts.h"

#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"

namespace {

struct Slots {
  engine::ServiceSlot<IMasterVolume> masterVolume;
};

Slots& Ports() { return engine::Services::Current().Get<Slots>(); }

}  // namespace

IMasterVolume& PlatformPorts::MasterVolume() { return Ports().masterVolume.get(); }
void PlatformPorts::SetMasterVolume(IMasterVolume* s) { Ports().masterVolume.set(s); }
