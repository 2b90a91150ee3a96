#include "walkmap/WalkMapPorts.h"

#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"

namespace {

struct Slots {
  engine::ServiceSlot<IMainPlayerLookup> mainPlayer;
  engine::ServiceSlot<IFishingDataReader> fishing;
  engine::ServiceSlot<IAutoMovePresentation> presentation;
};

Slots& Ports() { return engine::Services::Current().Get<Slots>(); }

}  // namespace

IMainPlayerLookup& WalkMapPorts::MainPlayer() { return Ports().mainPlayer.get(); }
void WalkMapPorts::SetMainPlayer(IMainPlayerLookup* s) { Ports().mainPlayer.set(s); }
IFishingDataReader& WalkMapPorts::FishingData() { return Ports().fishing.get(); }
void WalkMapPorts::SetFishingData(IFishingDataReader* s) { Ports().fishing.set(s); }
IAutoMovePresentation& WalkMapPorts::Presentation() { return Ports().presentation.get(); }
void WalkMapPorts::SetPresentation(IAutoMovePresentation* s) { Ports().presentation.set(s); }
