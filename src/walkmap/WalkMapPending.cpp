#include "walkmap/WalkMapPending.h"

#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"

namespace {

struct Slots {
  engine::ServiceSlot<IMainPlayerLookup> mainPlayer;
  engine::ServiceSlot<IFishingDataReader> fishing;
  engine::ServiceSlot<IAutoMoveState> autoMove;
};

Slots& Pending() { return engine::Services::Current().Get<Slots>(); }

}  // namespace

IMainPlayerLookup& WalkMapPending::MainPlayer() { return Pending().mainPlayer.get(); }
IFishingDataReader& WalkMapPending::FishingData() { return Pending().fishing.get(); }
IAutoMoveState& WalkMapPending::AutoMove() { return Pending().autoMove.get(); }

void WalkMapPending::SetMainPlayer(IMainPlayerLookup* s) { Pending().mainPlayer.set(s); }
void WalkMapPending::SetFishingData(IFishingDataReader* s) { Pending().fishing.set(s); }
void WalkMapPending::SetAutoMove(IAutoMoveState* s) { Pending().autoMove.set(s); }
