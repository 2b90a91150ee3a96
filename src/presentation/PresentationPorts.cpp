/*
 * Keeps the presentation's ports in slots that belong to the current engine, so getters and
 * setters act on whichever engine is current at the call.
 */
#include "presentation/PresentationPorts.h"

#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"

namespace {

// The unnamed namespace makes this type, and so its service entry, private to this file.
struct Slots {
  engine::ServiceSlot<IHeadNameFov> headNameFov;
  engine::ServiceSlot<ICutsceneDisplays> cutsceneDisplays;
};

Slots& Ports() { return engine::Services::Current().Get<Slots>(); }

}  // namespace

IHeadNameFov& PresentationPorts::HeadNameFov() { return Ports().headNameFov.get(); }
void PresentationPorts::SetHeadNameFov(IHeadNameFov* s) { Ports().headNameFov.set(s); }
ICutsceneDisplays& PresentationPorts::CutsceneDisplays() { return Ports().cutsceneDisplays.get(); }
void PresentationPorts::SetCutsceneDisplays(ICutsceneDisplays* s) { Ports().cutsceneDisplays.set(s); }
