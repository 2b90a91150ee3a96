#include "walkmap/WalkMapPorts.h"

#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"

namespace {

struct Slots {
  engine::ServiceSlot<IMainPlayerLookup> mainPlayer;
};

Slots& Ports() { return engine::Services::Current().Get<Slots>(); }

}  // namespace

IMainPlayerLookup& WalkMapPorts::MainPlayer() { return Ports().mainPlayer.get(); }
void WalkMapPorts::SetMainPlayer(IMainPlayerLookup* s) { Ports().mainPlayer.set(s); }
