#include "presentation/PresentationPorts.h"

#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"

namespace {

struct Slots {
  engine::ServiceSlot<IHeadNameFov> headNameFov;
};

Slots& Ports() { return engine::Services::Current().Get<Slots>(); }

}  // namespace

IHeadNameFov& PresentationPorts::HeadNameFov() { return Ports().headNameFov.get(); }
void PresentationPorts::SetHeadNameFov(IHeadNameFov* s) { Ports().headNameFov.set(s); }
